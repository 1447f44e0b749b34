// CRGui.cpp: the widget base: bubbling of events to the parent, geometry helpers, property
// loading from object text, invalidation through the root, and text drags.
#include "widgets/CRGui.h"

#include "widgets/CRGuiCont.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVisitor.h"

#include "foundation/CRFont.h"
#include "foundation/CRKeyword.h"
#include "foundation/CRStrmIn.h"
#include "foundation/SysClipboard.h"
#include "platform/mfc/afxole.h"

namespace {

// Supplies the behaviour widgets inherit. Unhandled commands and keys climb through m_parent,
// while painting, focus and fonts go through m_root; SetParent sets both links, and the methods
// check them for null so that a detached widget can still be called. Rectangles stay in the root's
// client coordinates at every depth, so they pass from child to parent without conversion. Load
// fills the properties by offering each item to LoadProperty, which derived classes extend.
const CRKeyword kProperties[] = {{0, "Color"}, {1, "Font"}, {2, "Justify"}, {3, "ReadOnly"}, {0, nullptr}};

// The metric and colour tables a root starts with.
const int kMetrics[RGM_METRIC_COUNT] = {0, 18, 20, 20, 1, 1, 4, 4, 17, 4, 14, 14, 8, 17, 2};
const COLORREF kColours[RGC_CLR_COUNT] = {0xF0F0F0, 0xFFFFFF, 0xF0F0F0, 0x808080, 0x000000, 0xFFF0F0, 0x000000,
                                         0xFFFFFF, 0xFFFFFF, 0x000000, 0x808080, 0x50313D, 0xB2ACA5};

} // namespace

CRGui::CRGui() = default;

CRGui::~CRGui()
{
    delete m_font;
}

void CRGui::GetBkColor(CRGui* who, COLORREF* colour)
{
    // `who` is passed on unchanged, so an ancestor that overrides this knows which descendant is
    // asking.
    if (m_parent)
        m_parent->GetBkColor(who, colour);
}

BOOL CRGui::IsCloneable() { return FALSE; }
CRGui* CRGui::Clone() { return nullptr; }
void CRGui::ExchangeCnfg(const char*, CRGuiCnfg*, BOOL) {}

void CRGui::SetParent(CRGuiCont* parent, int index)
{
    m_index = index;
    m_parent = parent;
    // SetLevel refreshes m_root only when there is a parent, so detaching depends on the null
    // being set here.
    m_root = parent ? parent->m_root : nullptr;
    SetLevel(parent ? parent->m_level + 1 : 0);
}

void CRGui::GetText(CString& text) { text.Empty(); }
void CRGui::Draw(const RECT*) {}
BOOL CRGui::IsTabStop() { return m_tabStop; }
BOOL CRGui::CanLoseFocus() { return TRUE; }
BOOL CRGui::CancelEdit() { return FALSE; }

BOOL CRGui::SetFocus(int, int)
{
    // FALSE covers both a refused focus and one already held, so callers that need to know whether
    // the widget has the focus compare GetFocusWidget first.
    if (!m_root || m_root->GetFocusWidget() == this)
        return FALSE;
    return m_root->SetFocusWidget(this, FALSE);
}

BOOL CRGui::IsRectVisible(const RECT* rect)
{
    RECT r;
    if (rect)
        r = *rect;
    else
        GetRect(&r);
    // With m_x 10 and m_cx 100, a rectangle from 10 to 110 passes and one from 10 to 111 fails.
    // One that passes still has to fit every ancestor.
    if (r.left < m_x || r.top < m_y || r.right > m_x + m_cx || r.bottom > m_y + m_cy)
        return FALSE;
    return m_parent ? m_parent->IsRectVisible(&r) : TRUE;
}

void CRGui::EnsureVisible(const RECT* rect)
{
    if (!m_parent)
        return;
    RECT r;
    if (rect)
        r = *rect;
    else
        GetRect(&r);
    m_parent->EnsureVisible(&r);
}

BOOL CRGui::IsContainer() { return FALSE; }

void CRGui::SetPos(int x, int y)
{
    m_x = x;
    m_y = y;
}

UINT CRGui::GetDrawState()
{
    UINT state = 0;
    if (m_root && m_root->GetFocusWidget() == this)
        state |= RGS_FOCUS;
    // A widget without a parent counts as framed. CRGuiChkBox and CRGuiCombo add the frame to
    // their height from this flag, so changing m_childrenUnframed calls for a new layout.
    if (!m_parent || !m_parent->m_childrenUnframed)
        state |= RGS_FRAMED;
    if (m_readOnly)
        state |= RGS_READONLY;
    return state;
}

void CRGui::SetLevel(int level)
{
    m_level = level;
    if (m_parent)
        m_root = m_parent->m_root;
}

BOOL CRGui::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_CANCEL && CancelEdit())
        return TRUE;
    return m_parent ? m_parent->OnCommand(code, arg, data) : FALSE;
}

BOOL CRGui::OnDrag(int, int, int) { return FALSE; }
void CRGui::OnFocusChange(const CRGuiPath&, const CRGuiPath&) {}

BOOL CRGui::OnChar(UINT ch)
{
    return m_parent ? m_parent->OnChar(ch) : FALSE;
}

BOOL CRGui::OnKeyDown(UINT vk)
{
    return m_parent ? m_parent->OnKeyDown(vk) : FALSE;
}

CRGui* CRGui::ForwardToTop(int a, int b)
{
    return m_parent ? m_parent->ForwardToTop(a, b) : this;
}

BOOL CRGui::OnMouse(int, UINT, int, int) { return FALSE; }
BOOL CRGui::Refresh(int) { return FALSE; }

void CRGui::GetFormat(CRGuiColFormat* format)
{
    if (format)
        format->justify = m_justify;
}

BOOL CRGui::GetReadOnly() { return m_readOnly; }
void CRGui::SetReadOnly(BOOL readOnly) { m_readOnly = readOnly; }

void CRGui::Invalidate()
{
    if (!m_root)
        return;
    RECT r;
    GetRect(&r);
    if (m_parent && m_parent->m_childrenUnframed) {
        // The focus frame of an unframed cell lies outside the cell.
        const int fw = m_root->m_metrics[RGM_FRAMEWIDTH] == 1 ? 2 : m_root->m_metrics[RGM_FRAMEWIDTH];
        const int fh = m_root->m_metrics[RGM_FRAMEHEIGHT] == 1 ? 2 : m_root->m_metrics[RGM_FRAMEHEIGHT];
        ::InflateRect(&r, fw, fh);
    }
    m_root->InvalidateArea(&r);
}

void CRGui::Relayout()
{
    // The space offered is the size the widget last took, not what the parent first offered, so a
    // widget that limits itself to cy cannot grow through this call.
    CalcSize(m_cx, m_cy);
    SetPos(m_x, m_y);
}

void CRGui::Load(CRStrmIn* in)
{
    if (!in)
        return;
    while (in->NextItem()) {
        // A nested object nobody claimed must be skipped as a whole, or its inner items would be
        // read as properties of this widget.
        if (!LoadProperty(in) && in->IsObject())
            in->SkipObject(-1);
    }
}

BOOL CRGui::LoadProperty(CRStrmIn* in)
{
    // The case numbers are those paired with the names in kProperties, so the table and the switch
    // have to change together.
    switch (in->MatchName(kProperties)) {
    case 0:
        m_color = static_cast<COLORREF>(in->GetInt());
        return TRUE;
    case 1:
        delete m_font;
        m_font = new CRFont;
        m_font->Load(*in);
        return TRUE;
    case 2: {
        const CString& text = in->GetString();
        // Only the first letter counts, in either case. An empty or unknown word keeps the current
        // alignment but is still reported as handled.
        switch (text.IsEmpty() ? 0 : text[0]) {
        case 'C': case 'c': m_justify = 1; break;
        case 'L': case 'l': m_justify = 0; break;
        case 'R': case 'r': m_justify = 2; break;
        default: break;
        }
        return TRUE;
    }
    case 3:
        m_readOnly = in->GetBool() ? TRUE : FALSE;
        return TRUE;
    default:
        return FALSE;
    }
}

void CRGui::Accept(CRGuiVisitor* v)
{
    if (v)
        v->VisitGui(this);
}

void CRGui::GetRect(RECT* out) const
{
    ::SetRect(out, m_x, m_y, m_x + m_cx, m_y + m_cy);
}

void CRGui::MapRect(RECT* out, const RECT* rel) const
{
    ::SetRect(out, rel->left + m_x, rel->top + m_y, rel->right + m_x, rel->bottom + m_y);
}

void CRGui::ToLocal(POINT* out, int x, int y) const
{
    out->x = x - m_x;
    out->y = y - m_y;
}

void CRGui::GetScreenRect(RECT* out) const
{
    GetRect(out);
    // Without a root window the rectangle stays in client coordinates.
    if (m_root && m_root->m_hWnd)
        m_root->ClientToScreen(out);
}

// The result is an offset from the rectangle's top left corner, not a position in the root.
// Content of 30 by 10 in a rectangle of 100 by 20 leaves 70 and 10 spare: centred gives (35, 5),
// right-aligned (70, 5). Content too large for the rectangle gets 0 and starts at the edge.
void CRGui::GetAlignedOrigin(POINT* out, int cx, int cy, const RECT* rect) const
{
    RECT r;
    if (rect)
        r = *rect;
    else
        GetRect(&r);
    const int spareX = (r.right - r.left) - cx, spareY = (r.bottom - r.top) - cy;
    out->x = 0;
    if (spareX > 0)
        out->x = m_justify == 1 ? spareX / 2 : m_justify == 2 ? spareX : 0;
    out->y = spareY > 0 ? spareY / 2 : 0;
}

int CRGui::GetFontIndex()
{
    if (!m_font)
        return -1;
    // Without a root the index stays -1, so the lookup is tried again on a later call.
    if (m_fontIndex < 0 && m_root)
        m_fontIndex = m_root->AddFont(m_font);
    return m_fontIndex;
}

// A widget is within itself. A null `other` gives FALSE, because the loop ends before comparing a
// null.
BOOL CRGui::IsWithin(const CRGui* other) const
{
    for (const CRGui* w = this; w; w = w->m_parent)
        if (w == other)
            return TRUE;
    return FALSE;
}

void CRGui::DrawText(const RECT* rect, int justify, const char* text, BOOL wordBreak)
{
    if (!m_root)
        return;
    // Preset because GetBkColor leaves the colour untouched when no ancestor sets one.
    COLORREF back = RGB(255, 255, 255);
    GetBkColor(this, &back);
    m_root->DrawText(rect, justify, GetFontIndex(), m_color, back, text, wordBreak);
}

COleDataSource* CRGui::GetDragSource()
{
    static COleDataSource source;
    return &source;
}

BOOL CRGui::StartTextDrag()
{
    CString text;
    GetText(text);
    if (text.IsEmpty() || !m_root)
        return FALSE;
    COleDataSource* source = GetDragSource();
    // The source is shared, so data cached by an earlier drag would otherwise be offered along
    // with this text.
    source->Empty();
    HGLOBAL mem = AllocGlobalText(text);
    if (!mem)
        return FALSE;
    // From here the data source owns the memory, so it is not freed in this method.
    source->CacheGlobalData(CF_TEXT, mem);
    RECT r;
    GetScreenRect(&r);
    // The rectangle delays the start: the drag begins only once the mouse leaves it, which is why
    // it must be in screen coordinates.
    return source->DoDragDrop(DROPEFFECT_COPY, &r) != DROPEFFECT_NONE;
}

int CRGui::Metric(int index) const
{
    // An index outside the table, negative ones included, gives 0 instead of reading past the
    // array.
    if (index < 0 || index >= RGM_METRIC_COUNT)
        return 0;
    return m_root ? m_root->m_metrics[index] : kMetrics[index];
}

COLORREF CRGui::Colour(int index) const
{
    if (index < 0 || index >= RGC_CLR_COUNT)
        return 0;
    return m_root ? m_root->m_colors[index] : kColours[index];
}

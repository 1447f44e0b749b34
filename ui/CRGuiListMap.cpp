// CRGuiListMap.cpp: the mapping list's columns, headings and edge drags, and the mapping row:
// its editors, drawing, dropped CAD ids and the value-map button.
#include "ui/CRGuiListMap.h"

#include "ui/CQrvDlgEntMapVal.h"
#include "ui/CRGuiBtnTxtCmd.h"
#include "ui/CRGuiChkBoxMap.h"
#include "ui/CRGuiComboMap.h"
#include "ui/CRGuiEdDropMap.h"
#include "ui/CRGuiEditMap.h"
#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiYesNoMap.h"

#include "coordination/CCadEntity.h"
#include "datastore/CQrvEntMapEdit.h"
#include "foundation/SysClipboard.h"
#include "portal/CQrvMemNode.h"
#include "widgets/CRGuiDropTarget.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"

#include "platform/mfc/COleDataObject.h"
#include "platform/win32/ui.h"

namespace {

// Lays property mappings out in draggable columns and turns what the user does in a row into
// changes of that row's working copy. Inner column edges are kept as fractions in `m_cols`;
// `ColOffset` and `ColEdge` turn them into pixels for the heading, the editors and the drawn
// lines, so one changed fraction moves them together. An edge drag starts in `OnHeaderMouse`,
// which notes the edge, and ends in `OnCommand`, which rewrites its fraction. Row edits change
// `m_prop` and then go through `Store`, which passes the mapping on and places the children again.
enum { CLR_TEXT = 24, CLR_ROW_EVEN = 26, CLR_ROW_ODD = 27 };
// These are child indexes for `GetMem` and must match the order of the `Add` calls in the row's
// constructor. The editor comes last because some definitions have none, and its absence then
// shifts no other index.
enum { CHILD_RDONLY = 0, CHILD_VALUEMAP = 1, CHILD_EDITOR = 2 };

const char* const kHeadings[5] = {"QRV Property", "QRV Value", "R/O", "CAD Property", "VMap"};

int Round(double v) { return static_cast<int>(v + 0.5); }

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The editor of the fixed value for the definition's list code.
CRGui* FixedValueEditor(const CQrvPropDefn& defn)
{
    // Codes 0 and 1 share a plain editor unless the data type is boolean. A null answer leaves the
    // row without a third child, which `PlaceChildren` tolerates.
    switch (defn.KindCodeGet()) {
    case 0:
    case 1:
        if (defn.DataType == QRV_DT_BOOLEAN)
            return new CRGuiYesNoMap;
        return new CRGuiEditMap;
    case 2:
    case 3:
        return new CRGuiEdDropMap;
    case 5:
        return new CRGuiComboMap;
    default:
        return nullptr;
    }
}

} // namespace

BOOL QrvEntMapDragText(CRGui* w, CString* out)
{
    CRGuiRoot* root = w ? w->GetRoot() : nullptr;
    COleDataObject* data = root && root->m_dropTarget ? root->m_dropTarget->m_dataObject : nullptr;
    const UINT format = EntMapCadPropClipFormat();
    if (!data || !data->IsDataAvailable(static_cast<CLIPFORMAT>(format)))
        return FALSE;
    // A null `out` only tests the format, which is all that enter and over need. Otherwise the
    // text is emptied first, so a failed fetch still answers TRUE but with empty text.
    if (out) {
        out->Empty();
        // `GetGlobalData` hands the memory block to the caller, so it is freed here once the text
        // is copied.
        if (HGLOBAL mem = data->GetGlobalData(static_cast<CLIPFORMAT>(format))) {
            GetGlobalText(mem, *out);
            ::GlobalFree(mem);
        }
    }
    return TRUE;
}

BOOL QrvEntMapDragEvent(CRGui* w, int event, CString* dropped, BOOL* isDrop)
{
    *isDrop = FALSE;
    CRGuiDropTarget* target = w->GetRoot() ? w->GetRoot()->m_dropTarget : nullptr;
    switch (event) {
    case RGD_ENTER:
    case RGD_OVER:
        if (!target || !QrvEntMapDragText(w, nullptr))
            return FALSE;
        target->SetResult(DROPEFFECT_COPY | DROPEFFECT_MOVE, w);
        return TRUE;
    case RGD_LEAVE:
    case RGD_GONE:
        return TRUE;
    case RGD_DROP:
        // Data of another format changes nothing.
        if (!target || !QrvEntMapDragText(w, dropped))
            return FALSE;
        target->SetResult(DROPEFFECT_COPY, w);
        *isDrop = TRUE;
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL QrvHeaderEdgeDrag(CRGui* list, const RECT& header, int edge, int x)
{
    CRGuiRoot* root = list->GetRoot();
    // With a gap of 8 and an edge at 100, x from 96 to 104 catches the edge. The strip then runs
    // from 96 to 105, because the right side of a RECT is exclusive.
    const int half = list->Metric(RGM_GAP) / 2;
    if (!root || x < edge - half || x > edge + half)
        return FALSE;
    RECT strip = {edge - half, header.top, edge + half + 1, header.bottom};
    CRGuiMsHndlrHDrag* h = new CRGuiMsHndlrHDrag(list, &strip, RGC_HDRAG);
    // The drag starts from the edge itself, not from the mouse position, which may lie up to half
    // a gap away.
    h->m_start = edge;
    root->SetMouseHandler(h);
    return TRUE;
}

// The list.

CRGuiListMap::CRGuiListMap(CQrvEntMapEdit* edit) : m_edit(edit)
{
    m_typeName = "ListMap";
}

int CRGuiListMap::InnerWidth()
{
    // A very narrow list makes this zero or negative, so code that divides by it or sizes children
    // with it has to check.
    return m_cx - 2 * GetMarginX() - Metric(RGM_SCROLLWIDTH) - 2;
}

int CRGuiListMap::ColEdge(int i)
{
    return m_x + GetMarginX() + ColOffset(i);
}

int CRGuiListMap::ColOffset(int i)
{
    if (i < 1)
        return 0;
    if (i > 4)
        return InnerWidth();
    // With an inner width of 400, the initial fractions put edges 1 to 4 at 112, 224, 256 and 368;
    // edge 5 is the full 400.
    return Round(InnerWidth() * m_cols[i]);
}

void CRGuiListMap::CalcSize(int cx, int cy)
{
    // The rows place their editors by the column edges, which follow the width.
    m_cx = cx;
    CRGuiList::CalcSize(cx, cy);
}

int CRGuiListMap::GetRowHeight()
{
    const int h = Metric(RGM_TEXTHEIGHT);
    return h + h / 2;
}

int CRGuiListMap::GetHeaderHeight()
{
    return GetRowHeight();
}

void CRGuiListMap::DrawHeader(const RECT*)
{
    if (!m_root || m_header.bottom <= m_header.top)
        return;
    for (int i = 0; i < 5; ++i) {
        RECT cell = {ColEdge(i), m_header.top, ColEdge(i + 1), m_header.bottom};
        // The first cell reaches back over the left margin, and the blank cell after the loop
        // fills the space to the right of edge 5, so the band has no gaps.
        if (i == 0)
            cell.left = m_header.left;
        m_root->DrawHeaderCell(&cell, kHeadings[i], GetFontIndex(), FALSE);
    }
    RECT rest = {ColEdge(5), m_header.top, m_header.right, m_header.bottom};
    if (rest.right > rest.left)
        m_root->DrawHeaderCell(&rest, "", GetFontIndex(), FALSE);
}

BOOL CRGuiListMap::OnHeaderMouse(int event, UINT flags, int x, int y)
{
    // Edges are tried from left to right, so where two catch zones overlap the lower-numbered edge
    // is dragged.
    for (int i = 1; i <= 4; ++i) {
        if (QrvHeaderEdgeDrag(this, m_header, ColEdge(i), x)) {
            m_dragEdge = i;
            return TRUE;
        }
    }
    return CRGuiList::OnHeaderMouse(event, flags, x, y);
}

BOOL CRGuiListMap::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code != RGC_HDRAG || m_dragEdge < 1 || m_dragEdge > 4)
        return CRGuiList::OnCommand(code, arg, data);
    const int i = m_dragEdge;
    // The noted edge is used up here, so a further RGC_HDRAG without a new drag goes to the base
    // class.
    m_dragEdge = -1;
    const int width = InnerWidth();
    if (width <= 0)
        return TRUE;
    const double f = (static_cast<double>(arg) - (m_x + GetMarginX())) / width;
    // With the initial fractions, an inner left edge at 10 and a width of 400, dropping edge 1 at
    // x 330 gives 0.8, which is cut to 0.56 - 0.05 = 0.51.
    const double hi = i == 4 ? 0.95 : m_cols[i + 1] - 0.05;
    m_cols[i] = Clamp(f, m_cols[i - 1], hi);
    // The rows place their editors from the column fractions, so a repaint without a new layout
    // would leave the editors in the old columns.
    Relayout();
    Invalidate();
    if (m_root)
        m_root->ShowFocus(FALSE);
    return TRUE;
}

// The row.

CRGuiLRowMap::CRGuiLRowMap(const CQrvMemPropDefn* defn, const CQrvEntMapProp* mapping, CQrvEntMapEdit* edit)
    : m_edit(edit)
{
    m_typeName = "LRowMap";
    m_clickable = TRUE;
    // The definition is filled in first because both the name of a new mapping and the choice of
    // editor are read from it.
    if (defn)
        m_defn.FromMem(defn);
    if (mapping)
        m_prop = *mapping;
    else
        m_prop.QrvID = m_defn.Name;
    Add(new CRGuiChkBoxMap);
    Add(new CRGuiBtnTxtCmd(QRV_CMD_VALUEMAP, "      ", 0));
    if (CRGui* editor = FixedValueEditor(m_defn))
        Add(editor);
}

CRGuiListMap* CRGuiLRowMap::ListGet() const
{
    return dynamic_cast<CRGuiListMap*>(m_parent);
}

BOOL CRGuiLRowMap::ValueMapOffered()
{
    if (m_prop.SourceGet() != QRV_MAPSRC_CAD)
        return FALSE;
    const int code = m_defn.KindCodeGet();
    if (code != 2 && code != 5)
        return FALSE;
    // Passing null asks only whether there is a value list; `ValueMapEdit` makes the same call
    // with an array to get the values.
    return m_edit && m_edit->entity && m_edit->entity->Reserved(m_prop.CadID, nullptr);
}

BOOL CRGuiLRowMap::HasFixedValue()
{
    return m_prop.SourceGet() == QRV_MAPSRC_FIXED;
}

CString CRGuiLRowMap::GetFixedValue()
{
    return HasFixedValue() ? m_prop.QrvValue : CString();
}

void CRGuiLRowMap::SetFixedValue(const char* text)
{
    m_prop.QrvValueSet(text);
    Store();
}

void CRGuiLRowMap::RdOnlySet(BOOL rdOnly)
{
    // Both sides are reduced to TRUE or FALSE, so different nonzero values count as equal, and an
    // unchanged mark does not reach `Store` and flag the mapping as changed.
    const BOOL on = rdOnly ? TRUE : FALSE;
    if (on == (m_prop.RdOnly ? TRUE : FALSE))
        return;
    m_prop.RdOnly = on;
    Store();
}

// The common end of every edit in the row. An edit can change the source and with it the value-map
// button, so the children are placed again; that sets only sizes and offsets, hence the `SetPos`
// with the row's own position afterwards.
void CRGuiLRowMap::Store()
{
    if (m_edit)
        m_edit->PropSet(m_prop);
    Refresh(0);
    PlaceChildren();
    SetPos(m_x, m_y);
    Invalidate();
}

void CRGuiLRowMap::CalcSize(int cx, int)
{
    m_cx = cx;
    m_cy = Metric(RGM_LINEHEIGHT);
    PlaceChildren();
}

void CRGuiLRowMap::PlaceChildren()
{
    // The columns belong to the list, so a row outside one has nothing to align to and leaves its
    // children as they are.
    CRGuiListMap* list = ListGet();
    if (!list)
        return;
    // Offsets from the row's left edge, which is the list's inner left edge.
    auto place = [&](int child, int from, int to, BOOL centre) {
        CRGuiMem* mem = GetMem(child);
        if (!mem)
            return;
        const int w = to - from;
        // The child is sized before it is centred because centring reads its resulting height: a
        // child 14 high in a row of 24 gets y 5.
        mem->child->CalcSize(w > 0 ? w : 0, m_cy);
        mem->x = from;
        mem->y = centre ? (m_cy - mem->child->m_cy) / 2 : 0;
    };
    // The extra 1 keeps the editor off the column line, which `Draw` paints exactly on the edge.
    place(CHILD_EDITOR, list->ColOffset(1) + 1, list->ColOffset(2), FALSE);
    place(CHILD_RDONLY, list->ColOffset(2) + 1, list->ColOffset(3), TRUE);
    // Remembered so that `Draw` can tell when the entity's answer no longer matches the layout.
    m_buttonShown = ValueMapOffered();
    if (m_buttonShown) {
        place(CHILD_VALUEMAP, list->ColOffset(4) + 1, list->ColOffset(5), FALSE);
    } else if (CRGuiMem* mem = GetMem(CHILD_VALUEMAP)) {
        // Hidden: no size, so that it is neither drawn nor hit.
        mem->child->CalcSize(0, 0);
        mem->x = 0;
        mem->y = 0;
    }
}

void CRGuiLRowMap::GetBkColor(CRGui*, COLORREF* colour)
{
    *colour = CRGuiImgStore::Get()->m_colors[m_index % 2 == 0 ? CLR_ROW_EVEN : CLR_ROW_ODD];
}

void CRGuiLRowMap::Draw(const RECT* clip)
{
    CRGuiListMap* list = ListGet();
    if (!m_root || !list)
        return;
    // The entity is asked on every draw: the button follows what it reports.
    if (ValueMapOffered() != m_buttonShown) {
        PlaceChildren();
        SetPos(m_x, m_y);
    }
    CRGuiImgStore* store = CRGuiImgStore::Get();
    COLORREF back = 0;
    GetBkColor(this, &back);
    const COLORREF text = store->m_colors[CLR_TEXT];
    RECT r;
    GetRect(&r);
    m_root->FillRect(&r, back);
    const int gap = Metric(RGM_GAP);
    RECT name = {r.left, r.top, list->ColEdge(1) - gap, r.bottom};
    if (name.right > name.left)
        m_root->DrawText(&name, 2, GetFontIndex(), text, back, m_defn.Name, FALSE);
    // The CAD column has no child widget, so its id is painted by the row itself.
    if (m_prop.SourceGet() == QRV_MAPSRC_CAD) {
        RECT cad = {list->ColEdge(3) + gap, r.top, list->ColEdge(4) - 1, r.bottom};
        if (cad.right > cad.left)
            m_root->DrawText(&cad, 0, GetFontIndex(), text, back, m_prop.CadID, FALSE);
    }
    // The children are drawn after the row's background, which would otherwise cover them, and the
    // column lines come last.
    CRGuiCont::Draw(clip);
    for (int i = 1; i <= 5; ++i) {
        const int x = list->ColEdge(i);
        m_root->DrawLineColor(x, r.top, x, r.bottom, m_root->m_colors[RGC_CLR_LINE]);
    }
}

BOOL CRGuiLRowMap::OnDrag(int event, int x, int y)
{
    CString id;
    BOOL isDrop = FALSE;
    if (!QrvEntMapDragEvent(this, event, &id, &isDrop))
        return CRGuiLRow::OnDrag(event, x, y);
    if (isDrop && id != m_prop.CadID) {
        // A changed id drops the value pairs; an id clears the fixed value; "(none)" carries
        // an empty id and so removes the CAD source.
        m_prop.CadIDSet(id);
        Store();
    }
    return TRUE;
}

BOOL CRGuiLRowMap::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_COMMAND && arg == QRV_CMD_VALUEMAP) {
        ValueMapEdit();
        return TRUE;
    }
    return CRGuiLRow::OnCommand(code, arg, data);
}

void CRGuiLRowMap::ValueMapEdit()
{
    if (!m_edit || !m_edit->entity)
        return;
    CStringArray values;
    // The values are fetched afresh each time; if the entity no longer reports a list, no dialog
    // opens.
    if (!m_edit->entity->Reserved(m_prop.CadID, &values))
        return;
    CWnd* parent = m_root && m_root->m_hWnd ? m_root->GetParent() : nullptr;
    CQrvDlgEntMapVal dlg(&m_defn, &m_prop, values, parent);
    if (dlg.DoModal() != IDOK)
        return;
    // The dialog's `m_work` is taken over only after OK, so any other ending skips both the copy
    // and `Store`.
    m_prop = dlg.m_work;
    Store();
}

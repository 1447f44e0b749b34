// CRGuiCatContProp.cpp: the search form's bands: title, column header, rows, footer.
#include "ui/CRGuiCatContProp.h"

#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiCatListProp.h"
#include "ui/CRGuiImgStore.h"
#include "ui/QrvCatalogLook.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiRoot.h"

#include "datastore/CQrvSheet.h"

using namespace QrvCatalogLook;

namespace {

// Arranges and paints the search form as stacked bands with the row list between header and
// footer. CalcSize and Draw take the band heights from the same three helpers, so the children
// line up with the painted bands. SetSheet and the clear command are passed on to the list, which
// owns the rows and their values. DrawHeader places its captions by the same column shares that
// the rows use, so the two must change together.
int Round(double v)
{
    return static_cast<int>(v + 0.5);
}

// The band heights: title (the header height), column header and footer.
int TitleHeight() { return SizeOf(SIZE_HEADER); }
int ColumnsHeight() { return CRGuiImgStore::Get()->m_sizes[18]; }
int FooterHeight() { return CRGuiImgStore::Get()->m_sizes[17]; }

} // namespace

CRGuiCatContProp::CRGuiCatContProp(CQrvProject* project) : m_project(project)
{
    m_typeName = "CatContProp";
    m_font = new CRGuiFont("Tahoma", 8.0, TRUE);
    // The list goes in before the button, to match CHILD_LIST and CHILD_CLEAR.
    Add(new CRGuiCatListProp(project));
    Add(new CRGuiBtnQrv(CMD_CLEAR, "Clear All Fields", -1));
}

CRGuiCatListProp* CRGuiCatContProp::ListGet() const
{
    return static_cast<CRGuiCatListProp*>(GetChild(CHILD_LIST));
}

void CRGuiCatContProp::SetSheet(CQrvSheet* sheet)
{
    // A null worksheet empties the title and is still passed on, so that the list drops its rows.
    m_title = sheet ? sheet->Name : CString();
    ListGet()->SetSheet(sheet);
}

BOOL CRGuiCatContProp::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_COMMAND && arg == CMD_CLEAR) {
        ListGet()->ValuesClear();
        return TRUE;
    }
    return CRGuiCont::OnCommand(code, arg, data);
}

void CRGuiCatContProp::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
    const int T = TitleHeight(), H = ColumnsHeight(), B = FooterHeight();
    // With bands of 20, 36 and 30 and a height of 400, the list gets 314 and starts at 56. A form
    // lower than its three bands gives the list height 0.
    const int listH = cy - T - H - B;
    GetChild(CHILD_LIST)->CalcSize(cx, listH > 0 ? listH : 0);
    GetMem(CHILD_LIST)->x = 0;
    GetMem(CHILD_LIST)->y = T + H;
    CRGui* clear = GetChild(CHILD_CLEAR);
    clear->CalcSize(0, 0);
    GetMem(CHILD_CLEAR)->x = (cx - clear->m_cx) / 2;
    // Centres the button in the footer: with a height of 400, a footer of 30 and a button of 22 it
    // sits at 370 + 4 = 374.
    GetMem(CHILD_CLEAR)->y = cy - B + (B - clear->m_cy) / 2;
}

void CRGuiCatContProp::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    const int T = TitleHeight(), H = ColumnsHeight(), B = FooterHeight();
    RECT r;
    GetRect(&r);
    RECT title = {r.left, r.top, r.right, r.top + T};
    m_root->FillRect(&title, ColourOf(COLOR_TITLE));
    RECT text = title;
    text.left += Metric(RGM_MARGINH) + 2;
    m_root->DrawText(&text, 0, GetFontIndex(), ColourOf(COLOR_TITLE_TEXT), ColourOf(COLOR_TITLE), m_title, FALSE);
    // Column header and footer: the field colour inside two frames.
    auto framedBand = [&](int top, int height) {
        RECT b = {r.left, top, r.right, top + height};
        m_root->FillRect(&b, ColourOf(COLOR_FIELD));
        RECT f = b;
        ::InflateRect(&f, -2, -2);
        m_root->DrawFrame(&f, ColourOf(COLOR_BAND_FRAME));
        ::InflateRect(&f, -1, -1);
        m_root->DrawFrame(&f, ColourOf(COLOR_BAND_FRAME));
        ::InflateRect(&f, -2, -2);
        // The rectangle has shrunk by 2 + 1 + 2 = 5 on each side; DrawHeader clips to it and takes
        // its vertical middle from it.
        return f;
    };
    DrawHeader(framedBand(r.top + T, H));
    framedBand(r.bottom - B, B);
    CRGuiCont::Draw(clip);
}

void CRGuiCatContProp::DrawHeader(const RECT& inner)
{
    CRGuiCatListProp* list = ListGet();
    const COLORREF field = ColourOf(COLOR_FIELD), black = ColourOf(COLOR_CAPTION);
    const int h = m_root->GetTextHeight(this);
    const int mid = (inner.top + inner.bottom) / 2;
    auto width = [&](const char* s) {
        SIZE size{};
        m_root->GetTextExtent(&size, s, this);
        return static_cast<int>(size.cx);
    };
    auto text = [&](int left, int right, bool upper, int justify, const char* s) {
        // The two caption lines meet at the middle of the band: the upper one ends there and the
        // lower one starts there.
        RECT rr = {left, upper ? mid - h : mid, right, upper ? mid : mid + h};
        m_root->DrawText(&rr, justify, GetFontIndex(), black, field, s, FALSE);
    };
    int saved[2];
    // Keeps the captions off the frames. The saved values must go back through PopClip at the end
    // of the method.
    m_root->PushClip(&inner, saved);
    int X = 0;
    // The column shares apply to the list's content width and offset, not to the width of the
    // band, so that the captions stay over the row columns.
    const int W = list->ContentWidth(&X, -1);
    // A row makes its help button 8 wider than the sprite, so the centre is half the sprite plus
    // 4: a sprite of 16 gives a button of 24 with its centre at 12.
    const int helpCentre = X + Round(W * PropOf(PROP_HELP_COLUMN)) + CRGuiImgStore::Get()->SpriteWidth(26) / 2 + 4;
    const int infoW = width("Info.");
    // Adding the full width to the left edge keeps the odd pixel: a width of 25 runs from 12 left
    // of the centre to 13 right of it.
    text(helpCentre - infoW / 2, helpCentre - infoW / 2 + infoW, false, 1, "Info.");
    const int nameRight = X + Round(W * PropOf(PROP_NAME_COLUMN));
    // Starting a full caption width from the centre leaves half a caption of space after "Info.".
    const int nameLeft = helpCentre + infoW;
    text(nameLeft, nameRight, true, 2, "Worksheet");
    text(nameLeft, nameRight, false, 2, "Item");
    const int editorLeft = X + Round(W * PropOf(PROP_EDITOR_COLUMN)), paramW = width("Parameter");
    text(editorLeft, editorLeft + paramW, true, 0, "Setting -");
    text(editorLeft, editorLeft + paramW, false, 0, "Parameter");
    m_root->PopClip(saved);
}

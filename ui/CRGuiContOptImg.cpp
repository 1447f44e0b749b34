// CRGuiContOptImg.cpp: the option picture chooser: the header band with its two buttons, the
// framed list of items, and each item's picture, label and "Select".
#include "ui/CRGuiContOptImg.h"

#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiBtnQrvNF.h"
#include "ui/CRGuiImgQrv.h"
#include "ui/QrvCatalogLook.h"
#include "widgets/CRGuiContVSB.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiRoot.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvList.h"

using namespace QrvCatalogLook;

namespace {

// Builds a picture chooser: a band with two buttons above a scrolling list that holds one row per
// list item. A row places its picture and button around the measured height of its label, and
// drawing reuses that height, so layout must come before drawing. A press on a row's button
// travels up through the containers: the row puts its own index into the command's data, and the
// outer container posts it to the host window instead of passing it on.
int Round(double v)
{
    return static_cast<int>(v + 0.5);
}

} // namespace

CRGuiItemOptImg::CRGuiItemOptImg(CQrvProject* project, CQrvListItem* item) : m_item(item)
{
    m_typeName = "ItemOptImg";
    m_font = new CRGuiFont("Tahoma", 8.0, TRUE);
    const CString sysCode = project ? project->GetActvSys() : CString();
    // Children are fetched by position, so the picture must be added before the button to match
    // CHILD_PICTURE and CHILD_SELECT.
    Add(new CRGuiImgQrv(item ? item->Image.GetString() : "", sysCode));
    Add(new CRGuiBtnQrv(CRGuiContOptImg::CMD_SELECT, "Select", -1));
}

CRGuiImgQrv* CRGuiItemOptImg::PictureGet() const
{
    return static_cast<CRGuiImgQrv*>(GetChild(CHILD_PICTURE));
}

void CRGuiItemOptImg::CalcSize(int cx, int)
{
    const int R = SizeOf(SIZE_TEXT_ROW), G = SizeOf(SIZE_SMALL_GAP), gap = Metric(RGM_GAP);
    // Round adds a half and truncates, which suits widths of zero or more: 120.4 gives 120 and
    // 120.5 gives 121.
    const int column = Round(cx * PropOf(PROP_OPTION_PICTURE));
    const int textLeft = cx / 2 + gap;
    const int textWidth = cx - textLeft > 0 ? cx - textLeft : 0;
    m_labelHeight = m_root && m_item ? m_root->CalcTextHeight(m_item->Label, textWidth, this) : 0;

    CRGui* select = GetChild(CHILD_SELECT);
    const int offered = cx - column - 2 * gap;
    select->CalcSize(offered > 0 ? offered : 0, 2 * R);
    GetMem(CHILD_SELECT)->x = textLeft;
    GetMem(CHILD_SELECT)->y = R + m_labelHeight;

    CRGuiImgQrv* picture = PictureGet();
    // The picture is sized with 0 first and again with the column's width only if it came out
    // wider than the column, so a small picture keeps its first size.
    picture->CalcSize(0, 0);
    if (picture->m_cx > column)
        picture->CalcSize(column, 0);
    // The row takes the taller of the text side and the picture with a gap above and below. With R
    // 20, a label of 30, a button of 24 and G 4 the text side is 78; a picture 90 high raises the
    // row to 98.
    int height = R + m_labelHeight + select->m_cy + G;
    if (height < picture->m_cy + 2 * G)
        height = picture->m_cy + 2 * G;
    GetMem(CHILD_PICTURE)->x = picture->m_cx < column ? (column - picture->m_cx) / 2 : 0;
    GetMem(CHILD_PICTURE)->y = (height - picture->m_cy) / 2;
    m_cx = cx;
    m_cy = height;
}

void CRGuiItemOptImg::GetBkColor(CRGui*, COLORREF* colour)
{
    *colour = ColourOf(m_index % 2 ? COLOR_ROW_ODD : COLOR_ROW_EVEN);
}

void CRGuiItemOptImg::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    RECT r;
    GetRect(&r);
    COLORREF back;
    GetBkColor(this, &back);
    m_root->FillRect(&r, back);
    if (m_item) {
        const int R = SizeOf(SIZE_TEXT_ROW);
        // The left edge and the label height must agree with CalcSize. The label starts at R / 2
        // and the button at R plus the label's height, which leaves R / 2 between them.
        RECT text = {r.left + m_cx / 2 + Metric(RGM_GAP), r.top + R / 2, r.right, r.top + R / 2 + m_labelHeight};
        m_root->DrawText(&text, 0, GetFontIndex(), ColourOf(COLOR_ROW_TEXT), back, m_item->Label, TRUE);
    }
    CRGuiCont::Draw(clip);
}

BOOL CRGuiItemOptImg::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_COMMAND && arg == CRGuiContOptImg::CMD_SELECT)
        return CRGuiCont::OnCommand(code, arg, m_index);
    return CRGuiCont::OnCommand(code, arg, data);
}

CRGuiContOptImg::CRGuiContOptImg(CQrvProject* project, CQrvList* list) : m_project(project), m_list(list)
{
    m_typeName = "ContOptImg";
    m_font = new CRGuiFont("Tahoma", 8.0, TRUE);
    auto* print = new CRGuiBtnQrvNF(CMD_PRINT, "Print", 17);
    print->SetEnabled(FALSE);
    // The order of the Add calls must match CHILD_PRINT, CHILD_HELP and CHILD_LIST.
    Add(print);
    Add(new CRGuiBtnQrvNF(CMD_HELP, "Help", 16));
    auto* items = new CRGuiContVSB;
    // A null list gives a chooser with no rows; the scrolling list is still added, because ListGet
    // and the layout rely on it.
    for (int i = 0; list && i < list->GetCount(); ++i)
        items->Add(new CRGuiItemOptImg(project, list->GetAt(i)));
    Add(items);
}

CRGuiContVSB* CRGuiContOptImg::ListGet() const
{
    return static_cast<CRGuiContVSB*>(GetChild(CHILD_LIST));
}

CRGuiItemOptImg* CRGuiContOptImg::ItemGet(int i) const
{
    return dynamic_cast<CRGuiItemOptImg*>(ListGet()->GetChild(i));
}

void CRGuiContOptImg::CalcSize(int cx, int cy)
{
    const int H = SizeOf(SIZE_HEADER);
    PlaceBandButtons(this, CHILD_PRINT, CHILD_HELP, cx);
    // One pixel is kept free on each side for the frame: a width of 400 gives a list 398 wide at x
    // 1. In a window too small for the band and frame the size is held at 0.
    const int w = cx - 2, h = cy - H - 2;
    ListGet()->CalcSize(w > 0 ? w : 0, h > 0 ? h : 0);
    GetMem(CHILD_LIST)->x = 1;
    GetMem(CHILD_LIST)->y = H + 1;
    m_cx = cx;
    m_cy = cy;
}

void CRGuiContOptImg::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    const int H = SizeOf(SIZE_HEADER);
    RECT r;
    GetRect(&r);
    DrawHeaderBand(this, "QRV Option Images", r.left + GetMem(CHILD_PRINT)->x);
    RECT area = {r.left, r.top + H, r.right, r.bottom};
    // The fill and the frame come before the base class draws the children, or the white area
    // would cover the rows.
    m_root->FillRect(&area, RGB(255, 255, 255));
    m_root->DrawFrame(&area, ColourOf(COLOR_ACCENT));
    CRGuiCont::Draw(clip);
}

BOOL CRGuiContOptImg::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_COMMAND && arg == CMD_SELECT) {
        if (m_root)
            m_root->PostToParent(CMD_SELECT, data);
        return TRUE;
    }
    return CRGuiCont::OnCommand(code, arg, data);
}

// CRGuiCatProd.cpp: a product card: its lines in label order, its layout (kept while width and
// picture stay), its drawing and its "Select".
#include "ui/CRGuiCatProd.h"

#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiCatAttr.h"
#include "ui/CRGuiImgQrv.h"
#include "ui/QrvCatalogLook.h"
#include "widgets/CRGuiContV.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiRoot.h"

#include "coordination/CQrvProject.h"
#include "portal/CQrvMemMfg.h"

using namespace QrvCatalogLook;

// Builds a card from three children added in the order of the CHILD_ indices, because PictureGet,
// LinesGet and CalcSize fetch them by position. CalcSize stacks title, picture and button in a
// left column and sets the property lines beside it. Draw paints the background and the title
// itself and leaves the children to the container. A press on the button comes up through
// OnCommand, which attaches the product node.
CRGuiCatProd::CRGuiCatProd(CQrvMemPmNode* product, CQrvMemCont* shared, CQrvProject* project)
    : m_product(product), m_project(project)
{
    m_typeName = "CatProd";
    m_font = new CRGuiFont("Tahoma", 8.0, TRUE);
    m_title = product ? product->model : CString();
    const CString sysCode = project ? project->GetActvSys() : CString();
    Add(new CRGuiImgQrv(product ? product->img.GetString() : "", sysCode));
    Add(new CRGuiBtnQrv(CMD_SELECT, "Select", -1));
    Add(new CRGuiContV);
    // Either source may be null and then adds no lines. Children that are not property values are
    // skipped.
    for (const CQrvMemCont* source : {static_cast<const CQrvMemCont*>(product), static_cast<const CQrvMemCont*>(shared)}) {
        for (int i = 0; source && i < source->GetChildCount(); ++i)
            if (auto* value = dynamic_cast<CQrvMemPropVal*>(source->GetChild(i)))
                AddLine(new CRGuiCatAttr(value));
    }
}

// Linear insertion: the line goes in front of the first label that sorts after its own, so the
// list stays sorted after each call. With "Depth" and "Width" present, a second "depth" passes the
// first, stops at "Width" and lands at index 1. The casts are unchecked, so every line must be a
// CRGuiCatAttr.
void CRGuiCatProd::AddLine(CRGui* line)
{
    CRGuiContV* lines = LinesGet();
    const CString label = static_cast<CRGuiCatAttr*>(line)->GetLabel();
    int at = 0;
    while (at < lines->GetCount() &&
           static_cast<CRGuiCatAttr*>(lines->GetChild(at))->GetLabel().CompareNoCase(label) <= 0)
        ++at;
    lines->InsertAt(at, line);
}

CRGuiImgQrv* CRGuiCatProd::PictureGet() const
{
    return static_cast<CRGuiImgQrv*>(GetChild(CHILD_PICTURE));
}

CRGuiContV* CRGuiCatProd::LinesGet() const
{
    return static_cast<CRGuiContV*>(GetChild(CHILD_LINES));
}

void CRGuiCatProd::CalcSize(int cx, int)
{
    CRGuiImgQrv* picture = PictureGet();
    const BOOL hasImage = picture->ImageGet() != nullptr;
    // A picture that arrives after the first layout changes hasImage and so forces a new layout at
    // the same width. On the early return m_cx and m_cy keep their earlier values.
    if (cx == m_laidWidth && hasImage == m_imageTaken)
        return; // nothing that decides the layout changed
    m_laidWidth = cx;
    m_imageTaken = hasImage;
    ++m_layouts;
    const int R = SizeOf(SIZE_TEXT_ROW), G = SizeOf(SIZE_SMALL_GAP);
    // Rounded to the nearest pixel. Draw repeats this formula with m_cx, so the title is drawn in
    // the width it was measured for; change both together.
    const int column = static_cast<int>(cx * PropOf(PROP_PRODUCT_IMAGE) + 0.5);
    // An empty title is measured as one blank.
    m_titleHeight = m_root ? m_root->CalcTextHeight(m_title.IsEmpty() ? " " : m_title.GetString(), column, this) : R;

    picture->CalcSize(0, 0);
    CRGuiMem* pic = GetMem(CHILD_PICTURE);
    // A picture 60 wide in a column of 100 starts at x = 20; one that fills or exceeds the column
    // starts at 0, never at a negative offset.
    pic->x = picture->m_cx < column ? (column - picture->m_cx) / 2 : 0;
    pic->y = R / 2 + m_titleHeight + G;

    CRGui* select = GetChild(CHILD_SELECT);
    select->CalcSize(column, 2 * R);
    CRGuiMem* sel = GetMem(CHILD_SELECT);
    sel->x = (column - select->m_cx) / 2;
    sel->y = pic->y + picture->m_cy + G;

    CRGui* lines = LinesGet();
    lines->CalcSize(cx - column > 0 ? cx - column : 0, 0);
    GetMem(CHILD_LINES)->x = column;
    GetMem(CHILD_LINES)->y = R / 2;

    // The taller side decides the height, plus half a text row above and below: with R = 20, a
    // stack of 150 and lines of 90 give 170.
    const int stack = m_titleHeight + picture->m_cy + select->m_cy + 2 * G;
    m_cx = cx;
    m_cy = R + (stack > lines->m_cy ? stack : lines->m_cy);
}

void CRGuiCatProd::GetBkColor(CRGui*, COLORREF* colour)
{
    *colour = ColourOf(m_index % 2 ? COLOR_ROW_ODD : COLOR_ROW_EVEN);
}

void CRGuiCatProd::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    RECT r;
    GetRect(&r);
    COLORREF back;
    GetBkColor(this, &back);
    m_root->FillRect(&r, back);
    const int R = SizeOf(SIZE_TEXT_ROW);
    const int column = static_cast<int>(m_cx * PropOf(PROP_PRODUCT_IMAGE) + 0.5);
    RECT title = {r.left, r.top + R / 2, r.left + column, r.top + R / 2 + m_titleHeight};
    m_root->DrawText(&title, 1, GetFontIndex(), ColourOf(COLOR_ROW_TEXT), back, m_title, TRUE);
    CRGuiCont::Draw(clip);
}

BOOL CRGuiCatProd::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_COMMAND && arg == CMD_SELECT)
        return CRGuiCont::OnCommand(code, arg, reinterpret_cast<INT_PTR>(m_product));
    return CRGuiCont::OnCommand(code, arg, data);
}

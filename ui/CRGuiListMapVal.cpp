// CRGuiListMapVal.cpp: the value pairing list: its rows from the definition's list, the split
// between its two columns, and the pairing by a dropped CAD value.
#include "ui/CRGuiListMapVal.h"

#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiListMap.h"

#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvPropDefn.h"
#include "widgets/CRGuiRoot.h"

namespace {

// Pairs each label of a property's value list with a CAD value that the user drops on its row. The
// rows are built once, in the list's constructor, from the definition and the working mapping. A
// single fraction, `m_split`, sets the border between the two columns; `SplitX` turns it into
// pixels for heading, rows and edge drag alike. A drop changes the row's own text and writes the
// pair into the mapping given to the list.
enum { CLR_TEXT = 24, CLR_ROW_EVEN = 26, CLR_ROW_ODD = 27 };

int Round(double v) { return static_cast<int>(v + 0.5); }

} // namespace

CRGuiListMapVal::CRGuiListMapVal(const CQrvPropDefn* defn, CQrvEntMapProp* work) : m_work(work)
{
    m_typeName = "ListMapVal";
    const CQrvList* list = defn ? defn->List : nullptr;
    // Without a definition or a value list, the list simply stays empty.
    if (!list)
        return;
    for (int i = 0; i < list->GetCount(); ++i) {
        const CString label = list->GetAt(i)->Label;
        // The label is the key of the pair, here and in the later `ValMapSet`. Without a working
        // mapping the rows start unpaired.
        Add(new CRGuiLRowMapVal(label, work ? work->CadValueOf(label) : CString()));
    }
}

// The right end leaves out the scroll bar, so in a very narrow list it can fall at or below the
// left end.
void CRGuiListMapVal::BandGet(int* left, int* right)
{
    *left = m_x + GetMarginX();
    *right = m_x + m_cx - Metric(RGM_SCROLLWIDTH);
}

int CRGuiListMapVal::SplitX()
{
    int left = 0, right = 0;
    BandGet(&left, &right);
    // A band from 10 to 210 with a split of 0.4 puts the border at 10 + 80 = 90.
    return left + Round((right - left) * m_split);
}

int CRGuiListMapVal::GetRowHeight()
{
    // `CalcSize` of the row uses the same formula; change both together.
    return Metric(RGM_TEXTHEIGHT) + 2;
}

int CRGuiListMapVal::GetHeaderHeight()
{
    return GetRowHeight();
}

void CRGuiListMapVal::DrawHeader(const RECT*)
{
    if (!m_root || m_header.bottom <= m_header.top)
        return;
    int left = 0, right = 0;
    BandGet(&left, &right);
    const int split = SplitX();
    RECT qrv = {m_header.left, m_header.top, split, m_header.bottom};
    RECT cad = {split, m_header.top, right, m_header.bottom};
    RECT bar = {right, m_header.top, m_header.right, m_header.bottom};
    if (qrv.right > qrv.left)
        m_root->DrawHeaderCell(&qrv, "QRV Value", GetFontIndex(), FALSE);
    if (cad.right > cad.left)
        m_root->DrawHeaderCell(&cad, "CAD Value", GetFontIndex(), FALSE);
    if (bar.right > bar.left)
        m_root->DrawHeaderCell(&bar, "", GetFontIndex(), FALSE);
}

BOOL CRGuiListMapVal::OnHeaderMouse(int event, UINT flags, int x, int y)
{
    // There is only one edge, so unlike in the mapping list nothing has to be noted for the later
    // command.
    if (QrvHeaderEdgeDrag(this, m_header, SplitX(), x))
        return TRUE;
    return CRGuiList::OnHeaderMouse(event, flags, x, y);
}

BOOL CRGuiListMapVal::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code != RGC_HDRAG)
        return CRGuiList::OnCommand(code, arg, data);
    int left = 0, right = 0;
    BandGet(&left, &right);
    // An empty band would make the division below divide by zero or turn the fraction round.
    if (right <= left)
        return TRUE;
    double f = (static_cast<double>(arg) - left) / (right - left);
    if (f < 0.1)
        f = 0.1;
    // Both columns keep at least a tenth of the band: in a band from 10 to 210, a release at 200
    // gives 0.95 and is stored as 0.9.
    if (f > 0.9)
        f = 0.9;
    m_split = f;
    Relayout();
    Invalidate();
    return TRUE;
}

CRGuiLRowMapVal::CRGuiLRowMapVal(const char* qrvValue, const char* cadValue)
    : m_qrvValue(qrvValue ? qrvValue : ""), m_cadValue(cadValue ? cadValue : "")
{
    m_typeName = "LRowMapVal";
}

CRGuiListMapVal* CRGuiLRowMapVal::ListGet() const
{
    return dynamic_cast<CRGuiListMapVal*>(m_parent);
}

void CRGuiLRowMapVal::CalcSize(int cx, int)
{
    m_cx = cx;
    m_cy = Metric(RGM_TEXTHEIGHT) + 2;
}

void CRGuiLRowMapVal::Draw(const RECT*)
{
    CRGuiListMapVal* list = ListGet();
    if (!m_root || !list)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const COLORREF back = store->m_colors[m_index % 2 == 0 ? CLR_ROW_EVEN : CLR_ROW_ODD];
    const COLORREF text = store->m_colors[CLR_TEXT];
    RECT r;
    GetRect(&r);
    m_root->FillRect(&r, back);
    const int split = list->SplitX(), gap = Metric(RGM_GAP);
    m_root->DrawLineColor(split, r.top, split, r.bottom, m_root->m_colors[RGC_CLR_LINE]);
    RECT qrv = {r.left, r.top, split - gap, r.bottom};
    if (qrv.right > qrv.left)
        m_root->DrawText(&qrv, 2, GetFontIndex(), text, back, m_qrvValue, FALSE);
    RECT cad = {split + gap, r.top, r.right, r.bottom};
    // An unpaired row shows just its label, stripe and border line.
    if (!m_cadValue.IsEmpty() && cad.right > cad.left)
        m_root->DrawText(&cad, 0, GetFontIndex(), text, back, m_cadValue, FALSE);
}

BOOL CRGuiLRowMapVal::OnDrag(int event, int x, int y)
{
    CString value;
    BOOL isDrop = FALSE;
    if (!QrvEntMapDragEvent(this, event, &value, &isDrop))
        return CRGuiLRow::OnDrag(event, x, y);
    // Dropping the value already shown writes nothing. A drop with empty text on a paired row does
    // count as a change and is passed on as an empty value.
    if (isDrop && value != m_cadValue) {
        m_cadValue = value;
        // The row updates its own text even when it has no list or mapping to write to.
        if (CRGuiListMapVal* list = ListGet(); list && list->m_work)
            list->m_work->ValMapSet(m_qrvValue, m_cadValue);
        Invalidate();
    }
    return TRUE;
}

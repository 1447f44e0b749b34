// QrvValueEditors.cpp: the bound value editors' shared checks, notices and widths.
#include "ui/QrvValueEditors.h"

#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiMapHost.h"
#include "ui/CRGuiPropHost.h"
#include "widgets/CRGuiCont.h"
#include "widgets/CRGuiRoot.h"

#include "datastore/CQrvList.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvValue.h"

#include <vector>

// Supplies the value editors with their host lookup, text check, change notices and drawing
// widths. Editors reach their row or page only through the parent container, by a cast to a host
// interface or by OnCommand, and a widget without a parent simply notifies no one. The width
// helpers each take a width and return it adjusted, so they can be chained.
CRGuiPropHost* QrvPropHostOf(CRGui* w)
{
    return w ? dynamic_cast<CRGuiPropHost*>(w->GetParentCont()) : nullptr;
}

CRGuiMapHost* QrvMapHostOf(CRGui* w)
{
    return w ? dynamic_cast<CRGuiMapHost*>(w->GetParentCont()) : nullptr;
}

BOOL QrvCheckText(const char* text, const CQrvPropDefn* defn, CString& error)
{
    if (!defn || defn->DataType == QRV_DT_REFERENCE)
        return TRUE;
    CQrvValue value;
    // Clears a message left by an earlier check; the early return above leaves error as it was.
    error.Empty();
    return value.Validate(text, *defn, error) ? TRUE : FALSE;
}

int QrvMaxLength(const CQrvPropDefn* defn)
{
    return defn && defn->LenMax > 0 ? defn->LenMax : 100;
}

void QrvValueChanged(CRGui* w, const CQrvPropDefn* defn)
{
    CRGuiCont* parent = w->GetParentCont();
    if (parent)
        parent->OnCommand(RGC_VALUECHANGED, defn && !defn->PmFilter.IsEmpty() ? 1 : 0, 0);
}

void QrvChoiceMade(CRGui* w)
{
    if (CRGuiCont* parent = w->GetParentCont())
        parent->OnCommand(RGC_VALUECHANGED, 0, 0);
}

BOOL QrvLoadReadOnly(CRGui* w, const CQrvPropVal* value)
{
    // A widget that is already read-only answers FALSE, so TRUE means this call made the change.
    if (!value || !value->RdOnly || w->m_readOnly)
        return FALSE;
    w->SetReadOnly(TRUE);
    return TRUE;
}

int QrvEditorWidth()
{
    return CRGuiImgStore::Get()->m_sizes[21];
}

int QrvNarrowToLenMax(CRGui* w, const CQrvPropDefn* defn, int width)
{
    CRGuiRoot* root = w->GetRoot();
    if (!defn || defn->LenMax <= 0 || !root)
        return width;
    // With LenMax 10, characters 7 wide, a frame of 1 and a gap of 4, the limit is 70 + 2 + 4 =
    // 76: a width of 140 becomes 76, and 60 stays.
    const int limit = defn->LenMax * root->GetAveCharWidth(w) + 2 * w->Metric(RGM_FRAMEWIDTH) + w->Metric(RGM_GAP);
    return limit < width ? limit : width;
}

int QrvWidenToList(CRGui* w, const CQrvList* list, int width)
{
    CRGuiRoot* root = w->GetRoot();
    if (!list || !root)
        return width;
    std::vector<CString> labels;
    for (int i = 0; i < list->GetCount(); ++i)
        labels.push_back(list->GetAt(i)->Label);
    // The drop button's allowance is the root's scroll gap metric.
    const int wanted = root->MeasureMaxWidth(labels, w) + w->Metric(RGM_SCROLLWIDTH) + w->Metric(RGM_SCROLLGAP) +
                       2 * w->Metric(RGM_FRAMEWIDTH) + 3 * w->Metric(RGM_GAP);
    // A list with short labels, or none, never shrinks the editor.
    return wanted > width ? wanted : width;
}

// CRGuiComboProp.cpp: the page value's pick-only choice.
#include "ui/CRGuiComboProp.h"

#include "ui/CRGuiPropHost.h"
#include "ui/QrvValueEditors.h"
#include "widgets/CRGuiCont.h"

#include "datastore/CQrvList.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"
#include "portal/CQrvMemNode.h"

// Binds a combo to a page value that is found through the hosting row. The list behind the items
// is chosen again at each count, so the label search during a load sees the list that applies at
// that time. A choice goes into the row's writable value and the row is told afterwards. A
// downloaded list arrives through SetList, which may itself set the value and then reload the
// selection.
CRGuiComboProp::CRGuiComboProp()
{
    m_commitOnChoice = TRUE;
}

CRGuiComboProp::~CRGuiComboProp() = default;

CQrvPropDefn* CRGuiComboProp::PropDefnGet()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropDefnGet() : nullptr;
}

CQrvPropVal* CRGuiComboProp::PropValGet()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropValGet() : nullptr;
}

CQrvPropVal* CRGuiComboProp::PropValWrite()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropValWrite() : nullptr;
}

CQrvList* CRGuiComboProp::ListInUse()
{
    const CQrvPropDefn* defn = PropDefnGet();
    if (!defn)
        return nullptr;
    // Until SetList has run the owned list is null, so a combo of these two types has no items,
    // whatever the definition's List holds.
    if (defn->ListType == QRV_LT_MFG || defn->ListType == QRV_LT_PRODUCT)
        return m_ownedList.get();
    return defn->List;
}

int CRGuiComboProp::GetItemCount()
{
    m_list = ListInUse();
    return CRGuiComboList::GetItemCount();
}

BOOL CRGuiComboProp::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    const int before = m_curSel;
    const BOOL handled = CRGuiComboList::OnCommand(code, arg, data);
    // With m_commitOnChoice set, as the constructor leaves it, this branch is skipped. It serves a
    // combo that stores its choice later and has to show the page changed before that.
    if (code == RGC_DROPSELECT && m_curSel != before && !m_commitOnChoice)
        QrvChoiceMade(this);
    return handled;
}

BOOL CRGuiComboProp::LoadSel(int)
{
    const CQrvPropVal* value = PropValGet();
    const BOOL readOnly = QrvLoadReadOnly(this, value);
    const int found = FindLabel(value ? value->Value.GetString() : "");
    const int before = m_curSel;
    if (found >= 0)
        m_curSel = found;
    m_committedSel = m_curSel;
    return readOnly || m_curSel != before;
}

CString CRGuiComboProp::GetBoundText()
{
    const CQrvPropVal* value = PropValGet();
    return value ? value->Value : CString();
}

void CRGuiComboProp::SetBoundText(const char* text)
{
    CQrvPropVal* value = PropValWrite();
    if (!value)
        return;
    value->Value = text;
    QrvValueChanged(this, PropDefnGet());
}

void CRGuiComboProp::CalcSize(int cx, int cy)
{
    int w = QrvEditorWidth();
    if (const CQrvList* list = ListInUse())
        w = QrvWidenToList(this, list, w);
    // The width is a ceiling, not a demand: with w at 200, an offer of 150 gives 150 and an offer
    // of 300 gives 200.
    CRGuiCombo::CalcSize(cx < w ? cx : w, cy);
}

void CRGuiComboProp::OpenDropList()
{
    if (m_busy)
        return;
    CRGuiComboList::OpenDropList();
}

void CRGuiComboProp::SetList(const CQrvMemList* list)
{
    // The list object is made once and refilled afterwards, so an m_list that points to it stays
    // valid across downloads.
    if (!m_ownedList)
        m_ownedList = std::make_unique<CQrvList>();
    if (list)
        list->ExportTo(*m_ownedList);
    else
        m_ownedList->ItemsClear();
    m_list = ListInUse();
    // A single item leaves nothing to choose, so it is taken as the value below. With none or
    // several the value is not touched.
    if (m_ownedList->GetCount() != 1)
        return;
    const CString label = m_ownedList->GetAt(0)->Label;
    const CQrvPropVal* value = PropValGet();
    if (value && value->Value == label)
        return;
    if (CQrvPropVal* target = PropValWrite()) {
        target->Value = label;
        if (CRGuiCont* parent = GetParentCont())
            parent->OnCommand(RGC_VALUECHANGED, 0, 0);
    }
    LoadSel(0);
    Invalidate();
}

// CRGuiComboRef.cpp: the page value's reference choice.
#include "ui/CRGuiComboRef.h"

#include "ui/CRGuiPropHost.h"
#include "ui/QrvValueEditors.h"
#include "widgets/CRGuiRoot.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"

// Lets a page value take its text from a value held elsewhere in the project and remember where it
// came from. The definition's references are expanded into one flat list of headings and values,
// and the selection, the drop list and the store all use indexes into it. Loading goes the other
// way and searches the items for the stored reference. Opening the list rebuilds the items, so an
// index has meaning only against the list it was taken from.
CRGuiComboRef::CRGuiComboRef(CQrvProject* project) : m_project(project)
{
    m_maxRows = 15;
}

CQrvPropDefn* CRGuiComboRef::PropDefnGet()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropDefnGet() : nullptr;
}

CQrvPropVal* CRGuiComboRef::PropValGet()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropValGet() : nullptr;
}

CQrvPropVal* CRGuiComboRef::PropValWrite()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropValWrite() : nullptr;
}

void CRGuiComboRef::BuildItems()
{
    m_items.clear();
    const CQrvPropDefn* defn = PropDefnGet();
    if (!defn || !m_project)
        return;
    for (INT_PTR r = 0; r < defn->PropRef.GetSize(); ++r) {
        const CQrvPropRef* ref = defn->PropRef[r];
        if (!ref)
            continue;
        CStringArray values;
        m_project->GetPropValues(ref->SysNode, ref->PropDefn, values);
        // A reference without values is left out whole, so no heading stands without items under
        // it.
        if (values.GetSize() == 0)
            continue;
        // A heading has an empty refSysNode and refPage. Two references with 3 and 2 values give
        // the first heading index 0 and its values 1 to 3, then the second heading index 4 and its
        // values 5 and 6.
        m_items.push_back({ref->Desc, CString(), CString()});
        for (INT_PTR i = 0; i < values.GetSize(); ++i)
            m_items.push_back({values[i], ref->SysNode, values[i]});
    }
}

void CRGuiComboRef::OpenDropList()
{
    if (!m_root)
        return;
    BuildItems();
    m_root->BeginDropList();
    // An empty refSysNode is what marks a heading, so the flag passed here is false for it.
    for (const CRGuiPropRefItem& item : m_items)
        m_root->AddDropItem(item.text, !item.refSysNode.IsEmpty());
    m_root->ShowDropList(this, m_curSel, m_maxRows, TRUE);
}

int CRGuiComboRef::GetItemCount()
{
    return static_cast<int>(m_items.size());
}

void CRGuiComboRef::GetItemText(int i, CString& text)
{
    if (i < 0 || i >= GetItemCount())
        text.Empty();
    else
        text = m_items[static_cast<size_t>(i)].text;
}

BOOL CRGuiComboRef::StoreSel(int sel, CString&)
{
    // A store can come before the list was ever opened. Without items each index would be out of
    // range and the value would be cleared.
    if (m_items.empty())
        BuildItems();
    CQrvPropVal* value = PropValWrite();
    if (value) {
        if (sel < 0 || sel >= GetItemCount()) {
            value->RefSysNode = "";
            value->RefPage = "";
            value->Value.Empty();
        } else {
            const CRGuiPropRefItem& item = m_items[static_cast<size_t>(sel)];
            value->RefSysNode = item.refSysNode;
            value->RefPage = item.refPage;
            value->Value = item.text;
        }
    }
    m_curSel = sel >= 0 && sel < GetItemCount() ? sel : -1;
    QrvValueChanged(this, PropDefnGet());
    return TRUE;
}

BOOL CRGuiComboRef::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    const int before = m_curSel;
    const BOOL handled = CRGuiCombo::OnCommand(code, arg, data);
    if (code == RGC_DROPSELECT && m_curSel != before && !m_commitOnChoice)
        QrvChoiceMade(this);
    return handled;
}

BOOL CRGuiComboRef::LoadSel(int)
{
    if (m_items.empty())
        BuildItems();
    const CQrvPropVal* value = PropValGet();
    const BOOL readOnly = QrvLoadReadOnly(this, value);
    int sel = -1;
    // The same text can occur under several references, so the SysNode is compared as well as the
    // page. When two items agree in both, the first one wins.
    if (value && !value->RefSysNode.IsEmpty()) {
        for (size_t i = 0; i < m_items.size() && sel < 0; ++i)
            if (m_items[i].refSysNode == value->RefSysNode.GetString() &&
                m_items[i].refPage == value->RefPage.GetString())
                sel = static_cast<int>(i);
    } else if (value && !value->Value.IsEmpty()) {
        // A value without a reference is matched by its text. Comparing with refPage rather than
        // the item's text passes over headings, whose refPage is empty, even when a heading reads
        // the same as the value.
        for (size_t i = 0; i < m_items.size() && sel < 0; ++i)
            if (m_items[i].refPage == value->Value)
                sel = static_cast<int>(i);
    }
    const int before = m_curSel;
    // No match clears the selection to -1, unlike in the combos that search by label, which keep
    // the old one.
    m_curSel = sel;
    m_committedSel = sel;
    return readOnly || sel != before;
}

CString CRGuiComboRef::GetBoundText()
{
    return CString();
}

void CRGuiComboRef::SetBoundText(const char*) {}

void CRGuiComboRef::CalcSize(int cx, int cy)
{
    const int n = QrvEditorWidth();
    CRGuiCombo::CalcSize(cx < n ? cx : n, cy);
}

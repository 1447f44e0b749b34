// CRGuiEdDropProp.cpp: the page value's text field with suggestions.
#include "ui/CRGuiEdDropProp.h"

#include "ui/CRGuiPropHost.h"
#include "ui/QrvValueEditors.h"
#include "widgets/CRGuiCont.h"
#include "widgets/CRGuiRoot.h"

#include "datastore/CQrvList.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"
#include "portal/CQrvMemNode.h"

#include <cstring>

// Shows a page value as text with a list of suggestions. The host found from the widget supplies
// the definition, the value to show and the value to write, and is looked up again for each
// request, so without a host these are null. LoadText copies the value into m_text; StoreText goes
// the other way, checking the text before ValueStore writes it and sends the notice. The list is
// chosen again on each count and after SetList, and m_list only points at the one in use.
CRGuiEdDropProp::CRGuiEdDropProp() = default;
CRGuiEdDropProp::~CRGuiEdDropProp() = default;

CQrvPropDefn* CRGuiEdDropProp::PropDefnGet()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropDefnGet() : nullptr;
}

CQrvPropVal* CRGuiEdDropProp::PropValGet()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropValGet() : nullptr;
}

CQrvPropVal* CRGuiEdDropProp::PropValWrite()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropValWrite() : nullptr;
}

CQrvList* CRGuiEdDropProp::ListInUse()
{
    const CQrvPropDefn* defn = PropDefnGet();
    if (defn && defn->List)
        return defn->List;
    return m_ownedList.get();
}

int CRGuiEdDropProp::GetItemCount()
{
    // The base class works on m_list, so it is set first; the definition's list may have arrived
    // since the last call.
    m_list = ListInUse();
    return CRGuiEdDropList::GetItemCount();
}

void CRGuiEdDropProp::ValueStore(const char* text)
{
    CQrvPropVal* value = PropValWrite();
    if (!value)
        return;
    value->Value = text;
    QrvValueChanged(this, PropDefnGet());
}

BOOL CRGuiEdDropProp::StoreText(const char* text, CString& error)
{
    const char* t = text ? text : "";
    // Unchanged text skips the check as well as the write, so no notice is sent. Null counts as
    // empty here.
    if (std::strcmp(t, m_text) == 0)
        return TRUE;
    if (!QrvCheckText(t, PropDefnGet(), error))
        return FALSE;
    // Set before the notice goes out, so a LoadText run in answer to it finds the same text.
    m_text = t;
    ValueStore(t);
    return TRUE;
}

int CRGuiEdDropProp::GetMaxLength()
{
    return QrvMaxLength(PropDefnGet());
}

BOOL CRGuiEdDropProp::LoadText(int)
{
    const CQrvPropVal* value = PropValGet();
    // Done before the text comparison, so the read-only state is brought up to date even when the
    // text is the same; its result is then the answer.
    const BOOL readOnly = QrvLoadReadOnly(this, value);
    const CString text = value ? value->Value : CString();
    if (text == m_text)
        return readOnly;
    m_text = text;
    return TRUE;
}

BOOL CRGuiEdDropProp::Refresh(int flags)
{
    // The editor starts again on the reloaded text (its drop button follows the list that
    // may have arrived), unless it holds typing not committed yet: that stays for the commit.
    const BOOL changed = LoadText(flags);
    if (m_root && m_root->GetFocusWidget() == this && !HoldsTyping())
        RestartEdit();
    return changed;
}

void CRGuiEdDropProp::CalcSize(int cx, int cy)
{
    int w = QrvEditorWidth();
    if (const CQrvList* list = ListInUse())
        w = QrvWidenToList(this, list, w);
    // The smaller width wins: with w at 120, an offer of 300 gives 120 and an offer of 80 gives
    // 80.
    CRGuiEdDrop::CalcSize(cx < w ? cx : w, cy);
}

void CRGuiEdDropProp::SetList(const CQrvMemList* list)
{
    if (!m_ownedList)
        m_ownedList = std::make_unique<CQrvList>();
    if (list)
        list->ExportTo(*m_ownedList);
    else
        m_ownedList->ItemsClear();
    // The definition's list still comes first here, while the single-item rule below looks only at
    // the owned list.
    m_list = ListInUse();
    if (m_ownedList->GetCount() != 1)
        return;
    const CString label = m_ownedList->GetAt(0)->Label;
    const CQrvPropVal* value = PropValGet();
    // An equal value needs no write, so downloading the same list again does not report a change.
    if (value && value->Value == label)
        return;
    if (CQrvPropVal* target = PropValWrite()) {
        target->Value = label;
        if (CRGuiCont* parent = GetParentCont())
            parent->OnCommand(RGC_VALUECHANGED, 0, 0);
    }
    // Brings the new value into m_text, which the write above did not touch.
    LoadText(0);
    Invalidate();
}

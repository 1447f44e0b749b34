// QrvCatalogRows.cpp: the value editors of the property rows and their catalogue lists.
#include "ui/QrvCatalogRows.h"

#include "ui/CQrvDlgOptImg.h"
#include "ui/CRGuiComboProp.h"
#include "ui/CRGuiComboRef.h"
#include "ui/CRGuiEdDropProp.h"
#include "ui/CRGuiEditProp.h"
#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiYesNoProp.h"
#include "widgets/CRGuiRoot.h"

#include "coordination/CQrvResourceGuard.h"
#include "datastore/CQrvList.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"
#include "portal/CQrvWebQue.h"
#include "platform/win32/ui.h"

// Creates the editor for a property row, tracks the loading of its catalogue list, marks the row's
// focus and cancels queued web requests. QrvEditorSetLoading marks an editor busy;
// QrvEditorSetDynList ends that and hands over the list, and until then QrvEditorOptionList gives
// none. These pick the widget class by the definition's kind code and leave an editor of another
// class alone. QrvOptionImageChoose lets the user pick from a list and writes the chosen label
// into the value.
CRGui* QrvPropEditorMake(const CQrvPropDefn* defn, CQrvProject* project)
{
    // A null definition counts as kind 0, which like 5 and every other unlisted kind gives no
    // editor.
    switch (defn ? defn->EditorKindGet() : 0) {
    case 1: return new CRGuiComboProp;
    case 2: return new CRGuiComboRef(project);
    case 3: return new CRGuiEditProp;
    case 4: return new CRGuiEdDropProp;
    case 6: return new CRGuiYesNoProp;
    default: return nullptr;
    }
}

BOOL QrvIsCatalogueList(const CQrvPropDefn* defn)
{
    return defn && (defn->ListType == QRV_LT_MFG || defn->ListType == QRV_LT_PRODUCT);
}

void QrvEditorSetLoading(const CQrvPropDefn* defn, CRGui* editor)
{
    if (!QrvIsCatalogueList(defn))
        return;
    const int kind = defn->KindCodeGet();
    if (kind == 2 || kind == 3) {
        if (auto* drop = dynamic_cast<CRGuiEdDropProp*>(editor)) {
            drop->m_busy = TRUE;
            drop->Invalidate();
        }
    } else if (kind == 5) {
        if (auto* combo = dynamic_cast<CRGuiComboProp*>(editor)) {
            combo->m_busy = TRUE;
            combo->Invalidate();
        }
    }
}

// Unlike QrvEditorSetLoading, this does not ask for a catalogue list type, so lists of other types
// can be delivered too.
void QrvEditorSetDynList(const CQrvPropDefn* defn, CRGui* editor, const CQrvMemList* list)
{
    if (!defn)
        return;
    const int kind = defn->KindCodeGet();
    if (kind == 2 || kind == 3) {
        if (auto* drop = dynamic_cast<CRGuiEdDropProp*>(editor)) {
            drop->m_busy = FALSE;
            drop->SetList(list);
            drop->Invalidate();
        }
    } else if (kind == 5) {
        if (auto* combo = dynamic_cast<CRGuiComboProp*>(editor)) {
            combo->m_busy = FALSE;
            combo->SetList(list);
            combo->Invalidate();
        }
    }
}

CQrvList* QrvEditorOptionList(const CQrvPropDefn* defn, CRGui* editor)
{
    if (!defn)
        return nullptr;
    const int kind = defn->KindCodeGet();
    if (kind == 2 || kind == 3) {
        if (auto* drop = dynamic_cast<CRGuiEdDropProp*>(editor))
            return drop->m_busy ? nullptr : drop->ListInUse();
    } else if (kind == 5) {
        if (auto* combo = dynamic_cast<CRGuiComboProp*>(editor))
            return combo->m_busy ? nullptr : combo->ListInUse();
    }
    return nullptr;
}

// Goes by the editor's class alone, so it needs no definition; a null or other editor counts as
// not loading.
BOOL QrvEditorLoading(CRGui* editor)
{
    if (auto* drop = dynamic_cast<CRGuiEdDropProp*>(editor))
        return drop->m_busy;
    if (auto* combo = dynamic_cast<CRGuiComboProp*>(editor))
        return combo->m_busy;
    return FALSE;
}

BOOL QrvOptionImageChoose(CQrvProject* project, CQrvList* list, CWnd* parent, CQrvPropVal* value)
{
    if (!list || list->GetCount() < 1 || !value)
        return FALSE;
    int chosen = -1;
    {
        // The guard is declared first, so it outlives the dialog; both are gone before the value
        // is written.
        CQrvResourceGuard guard(GetResourceModule());
        CQrvDlgOptImg dlg(project, list, parent);
        if (dlg.DoModal() != IDOK)
            return FALSE;
        chosen = dlg.m_chosen;
    }
    const CQrvListItem* item = chosen >= 0 ? list->GetAt(chosen) : nullptr;
    if (!item)
        return FALSE;
    value->Value = item->Label;
    return TRUE;
}

void QrvRowDrawFocus(CRGuiCont* row)
{
    CRGuiRoot* root = row->GetRoot();
    CRGui* focus = root ? root->GetFocusWidget() : nullptr;
    if (!focus || focus == row || !focus->IsWithin(row))
        return;
    CRGui* child = focus;
    // Climbs to the row's direct child, so focus in an edit field inside a combo frames the whole
    // combo.
    while (child->m_parent && child->m_parent != row)
        child = child->m_parent;
    RECT r;
    child->GetRect(&r);
    ::InflateRect(&r, 2, 2);
    root->DrawFrame(&r, CRGuiImgStore::Get()->m_colors[19]);
}

// Invalidates 3 beyond the row, since QrvRowDrawFocus draws its frame 2 outside a child that may
// touch the row's edge.
void QrvRowFocusChanged(CRGuiCont* row)
{
    CRGuiRoot* root = row->GetRoot();
    if (!root)
        return;
    RECT r;
    row->GetRect(&r);
    ::InflateRect(&r, 3, 3);
    root->InvalidateArea(&r);
}

// Zero means no request is pending, so a second call does nothing; the ticket is cleared even when
// there is no queue.
void QrvTicketCancel(long long& ticket)
{
    if (!ticket)
        return;
    if (CQrvWebQue* que = WebQuePeek())
        que->Cancel(ticket);
    ticket = 0;
}

// CQRVButtonList.cpp: a document's plug-in panes: making them, the lookups, taking them off.
#include "cad/CQRVButtonList.h"

#include "platform/host/AcApDocManager.h"

namespace {

// Builds one document's row of status-bar panes from a table and keeps the pointers in a list for
// lookup by id. CreatePanes makes and dresses each pane, adds it to the bar and then to the list;
// statusBarReady blocks a second run until RemovePanes clears it. Table order matters, because
// MasterButton looks for the master pane in element 0 and the master pane finds its followers by
// position in the bar.
struct PaneRow {
    int id;
    const char* tooltip;
    const char* text;
    const char* widthText;
    bool visible;
};

// The panes in their order in the bar.
const PaneRow kPanes[] = {
    {CTessaplanButton::kMasterId, "Toggle QRV", "QRV off", "QRV", true},
    {CTessaplanButton::kCatalogueId, "Catalogue", "Catalogue", "Catalogue", false},
    {CTessaplanButton::kWorkSheetId, "WorkSheet", "WorkSheet", "WorkSheet", false},
    {CTessaplanButton::kScheduleId, "Schedule", "Schedule", "Schedule", false},
    {CTessaplanButton::kSpecsId, "Specifications", "Specifications", "Specifications", false},
    {CTessaplanButton::kTreeId, "Toggle QRV Keynotes", "QRVNotes", "QRVNotes", false},
};

// An id without a case of its own gives a tree pane, which is how the table's last row gets its
// button; a row with a new id needs a new case here.
CTessaplanButton* MakePane(int id)
{
    switch (id) {
    case CTessaplanButton::kMasterId: return new CQRVButton();
    case CTessaplanButton::kCatalogueId: return new CCatalogueButton(id);
    case CTessaplanButton::kWorkSheetId: return new CWorkSheetButton(id);
    case CTessaplanButton::kScheduleId: return new CScheduleButton(id);
    case CTessaplanButton::kSpecsId: return new CSpecsButton(id);
    default: return new CTreeButton(id);
    }
}

} // namespace

CQRVButtonList::~CQRVButtonList() = default;

CTessaplanButton* CQRVButtonList::FindButton(int paneId) const
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        if (GetAt(i) && GetAt(i)->paneId == paneId) return GetAt(i);
    return nullptr;
}

int CQRVButtonList::SetButton(int paneId, bool state)
{
    CTessaplanButton* pane = FindButton(paneId);
    if (!pane) return 0;
    // Flag and style change together because they have different readers: IsButtonOn goes by the
    // flag, a click on the tree pane by the style.
    pane->on = state ? 1 : 0;
    pane->SetStyle(state ? CTessaplanButton::kStyleOn : CTessaplanButton::kStyleOff);
    return RefreshStatusBar();
}

int CQRVButtonList::SetButtonOn(int paneId)
{
    return SetButton(paneId, true);
}

int CQRVButtonList::SetButtonOff(int paneId)
{
    return SetButton(paneId, false);
}

int CQRVButtonList::IsButtonOn(int paneId) const
{
    CTessaplanButton* pane = FindButton(paneId);
    if (!pane) return -1;
    return pane->on ? 1 : 0;
}

CQRVButton* CQRVButtonList::MasterButton() const
{
    return GetSize() > 0 ? dynamic_cast<CQRVButton*>(GetAt(0)) : nullptr;
}

bool CQRVButtonList::CreatePanes()
{
    AcApStatusBar* bar = document ? document->drawingStatusBar() : nullptr;
    // A missing bar leaves the flag unset, so a later call can still make the panes.
    if (statusBarReady || !bar) return false;
    statusBarReady = 1;
    treeShown = 0;
    for (const PaneRow& row : kPanes) {
        CTessaplanButton* pane = MakePane(row.id);
        pane->SetToolTipText(row.tooltip);
        pane->SetText(row.text);
        pane->SetMinWidth(bar->GetTextWidth(row.widthText));
        pane->Enable(TRUE);
        pane->SetVisible(row.visible ? TRUE : FALSE);
        pane->SetStyle(CTessaplanButton::kStyleOff);
        const int at = bar->Add(pane, TRUE);
        // SetState needs the bar to reach the panes behind the master; the index is what
        // CurrentIndex falls back on when its search fails.
        if (auto* master = dynamic_cast<CQRVButton*>(pane)) {
            master->statusBar = bar;
            master->index = at;
        }
        Add(pane);
    }
    return true;
}

void CQRVButtonList::RemovePanes()
{
    AcApStatusBar* bar = document ? document->drawingStatusBar() : nullptr;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        // Off the bar before the delete, so that the bar does not keep a pointer to a freed pane.
        if (bar) bar->Remove(GetAt(i), FALSE);
        delete GetAt(i);
    }
    if (bar && GetSize() > 0) bar->Update();
    RemoveAll();
    statusBarReady = 0;
}

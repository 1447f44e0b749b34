// CTessaplanButton.cpp: the plug-in's status-bar panes and what a click on each does.
#include "cad/CTessaplanButton.h"

#include "cad/CQrvAcadMenu.h"
#include "cad/CadAppServices.h"
#include "cad/DocLock.h"
#include "cad/TraceToDbWin.h"
#include "platform/host/AcApDocManager.h"

namespace {
// The plug-in's panes that follow the master pane in its bar.
constexpr int kFollowers = 5;
} // namespace

// Making a pane hides the keynote tree when the services exist, so CreatePanes hides it once for
// each pane it makes, in step with its clearing of treeShown.
CTessaplanButton::CTessaplanButton(int id, int paneKind) : paneId(id), kind(paneKind)
{
    if (CadAppServices* s = CadAppServicesGet())
        s->ShowKeynoteTree(FALSE);
}

CTessaplanButton::~CTessaplanButton() = default;

void CTessaplanButton::OnLButtonDown(UINT, CPoint)
{
    // Declared first, so that it lives until the method returns and spans the tree switch, the
    // command and the refresh.
    DocLock lock;
    CadAppServices* services = CadAppServicesGet();
    if (paneId == kTreeId) {
        // The tree pane goes by its style, not by its flag. A style that is neither on nor off
        // changes nothing, but the bar is still refreshed.
        const int style = GetStyle();
        if (style == kStyleOn) {
            if (services) services->ShowKeynoteTree(FALSE);
            SetStyle(kStyleOff);
            on = 0;
        } else if (style == kStyleOff) {
            if (services) services->ShowKeynoteTree(TRUE);
            SetStyle(kStyleOn);
            on = 1;
        }
        RefreshStatusBar();
        return;
    }
    if (services) services->RunInterfaceCommand(paneId);
}

CQRVButton::CQRVButton() : CTessaplanButton(kMasterId, 1) {}

void CQRVButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    on = on ? 0 : 1;
    SetState(on != 0);
    // The base call comes last, so the command for the master id starts with menu and panes
    // already switched.
    CTessaplanButton::OnLButtonDown(nFlags, point);
}

// Searches the bar each time, because panes added or removed by others can shift the position that
// Add returned.
int CQRVButton::CurrentIndex() const
{
    if (!statusBar) return index;
    for (int i = 0; i < statusBar->GetPaneCount(); ++i)
        if (statusBar->GetPane(i) == this) return i;
    return index;
}

// Sets the flag itself, so it can be called directly as well as from a click, where the flag has
// already been flipped.
void CQRVButton::SetState(bool state)
{
    CQrvAcadMenu menu;
    const int at = CurrentIndex();
    if (state) {
        TraceToDbWin("QRVState ON");
        menu.AddPopup();
        menu.FillPopup();
        menu.Refresh();
        on = 1;
        if (!SetText("QRV ON")) TraceToDbWin("SetText FAILED");
        if (!SetStyle(kStyleOn)) TraceToDbWin("SetStyle FAILED");
        // Relies on CreatePanes having added the five followers right behind the master: with the
        // master at 4, the loop visits 5 to 9. Without a bar it ends at once.
        for (int i = at + 1; statusBar && i <= at + kFollowers; ++i) {
            // Only the plug-in's own panes: another application's pane may follow ours.
            auto* pane = dynamic_cast<CTessaplanButton*>(statusBar->GetPane(i));
            if (pane)
                pane->SetVisible(TRUE);
            else
                TraceToDbWin("no pPane for %d", i);
        }
    } else {
        menu.RemovePopup();
        menu.DeleteToolbar();
        TraceToDbWin("QRVState OFF");
        on = 0;
        if (!SetText("QRV off")) TraceToDbWin("SetText Fails at CQRVButton");
        if (!SetStyle(kStyleOff)) TraceToDbWin("SetStyle fails at CQRVButton");
        for (int i = at + 1; statusBar && i <= at + kFollowers; ++i) {
            auto* pane = dynamic_cast<CTessaplanButton*>(statusBar->GetPane(i));
            if (!pane) continue;
            TraceToDbWin(" Have pane");
            pane->SetVisible(FALSE);
        }
    }
    RefreshStatusBar();
}

// Works on the current document's bar and passes on that bar's answer, which SetButton returns in
// turn; 0 means no current document or no bar.
int RefreshStatusBar()
{
    AcApDocManager* mgr = acDocManagerPtr();
    AcApDocument* doc = mgr ? mgr->curDocument() : nullptr;
    if (!doc) return 0;
    if (AcApStatusBar* bar = doc->drawingStatusBar()) return bar->Update();
    TraceToDbWin("Failed to retrieve pbar at UpdateBar");
    return 0;
}

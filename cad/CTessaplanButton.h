// CTessaplanButton.h: the plug-in's panes in a drawing's status bar: the master pane that
// switches the data manager of the drawing on and off (and with it the menu-bar pop-up and the
// visibility of the other panes), the four panes that open the data manager's panels, and the
// pane that shows or hides the keynote tree.
//
// How the application uses it: it never makes these panes itself; CQRVButtonList::CreatePanes
// makes a document's six panes and adds them to its status bar. A click reaches the
// application through CadAppServices (RunInterfaceCommand, ShowKeynoteTree). Making a pane
// hides the keynote tree (ShowKeynoteTree(FALSE)), as a new document starts with the tree
// hidden.
//
// Styles: a pane shown as on has style 8, one shown as off style 2. Status-bar failures are
// only traced to the debug window; the pane's own `on` is set regardless.
#pragma once

#include "platform/host/AcApStatusBar.h"
#include "platform/win32/types.h"

class CTessaplanButton : public AcPane {
public:
    enum { kStyleOn = 8, kStyleOff = 2 };
    // The pane ids: the master pane, the four panels' data-manager commands, the keynote tree.
    enum { kMasterId = 0, kCatalogueId = 8, kScheduleId = 9, kSpecsId = 10, kWorkSheetId = 11, kTreeId = 123 };

    CTessaplanButton(int paneId, int kind);
    ~CTessaplanButton() override;
    // The keynote-tree pane shows or hides the tree by its style; any other pane runs the
    // data-manager command of its id on the current drawing.
    void OnLButtonDown(UINT nFlags, CPoint point) override;

    BYTE on = 0;
    int paneId;
    int kind; // 1 for the master pane, 0 for the others
};

// The master pane: knows the status bar it was added to and its index there.
class CQRVButton : public CTessaplanButton {
public:
    CQRVButton();
    // Switches the state, then runs data-manager command 0 (on/off) as any pane would.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    // On: the menu-bar pop-up is added and filled, the text "QRV ON", style 8 and the
    // plug-in's five panes after this one shown. Off: the pop-up taken off the menu bar and the
    // toolbar deleted, "QRV off", style 2 and those panes hidden. Panes of other applications
    // are never touched. The status bar is refreshed in both cases.
    void SetState(bool on);

    AcApStatusBar* statusBar = nullptr;
    int index = -1;

private:
    // This pane's index in its bar now (the stored one when it is not found there).
    int CurrentIndex() const;
};

class CCatalogueButton : public CTessaplanButton {
public:
    explicit CCatalogueButton(int paneId = kCatalogueId) : CTessaplanButton(paneId, 0) {}
};

class CScheduleButton : public CTessaplanButton {
public:
    explicit CScheduleButton(int paneId = kScheduleId) : CTessaplanButton(paneId, 0) {}
};

class CSpecsButton : public CTessaplanButton {
public:
    explicit CSpecsButton(int paneId = kSpecsId) : CTessaplanButton(paneId, 0) {}
};

class CWorkSheetButton : public CTessaplanButton {
public:
    explicit CWorkSheetButton(int paneId = kWorkSheetId) : CTessaplanButton(paneId, 0) {}
};

class CTreeButton : public CTessaplanButton {
public:
    explicit CTreeButton(int paneId = kTreeId) : CTessaplanButton(paneId, 0) {}
};

// Asks the current document's status bar to update; its answer, or 0 without a current
// document or status bar (traced).
int RefreshStatusBar();

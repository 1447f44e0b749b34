// CQRVButtonList.h: one open document's plug-in state on the drawing side: its six status-bar
// panes in creation order, the keynote tree's shown flag, the link to the next document's list,
// the database reactor the shell attached to the document's drawing, and whether the panes
// have been made.
//
// How the application uses it: one list per open document, chained through `next` (the
// application derives from it to keep the document's change queue beside the panes). When a
// document is created or activated it calls CreatePanes (which does nothing once the panes are
// made); when the document is about to be destroyed, and for every list at unload, it calls
// RemovePanes before deleting the list, so that no pane of the plug-in stays in a bar. The
// lookups FindButton, SetButtonOn, SetButtonOff and IsButtonOn serve the shell's pane-state
// services (setTreeButtonOn/Off for pane 123, SetStatusButtonState); MasterButton gives the
// pane that takes the data manager's on/off state (CQRVButton::SetState).
//
// The list owns neither its panes (they belong to the status bar until RemovePanes deletes
// them) nor its database reactor (the shell removes it from the drawing and deletes it).
#pragma once

#include "cad/CTessaplanButton.h"
#include "platform/mfc/CArray.h"

class AcApDocument;
class AcDbDatabaseReactor;

class CQRVButtonList : public CTypedPtrArray<CPtrArray, CTessaplanButton*> {
public:
    explicit CQRVButtonList(AcApDocument* doc = nullptr) : document(doc) {}
    ~CQRVButtonList() override;
    CQRVButtonList(const CQRVButtonList&) = delete;
    CQRVButtonList& operator=(const CQRVButtonList&) = delete;

    // The pane with that id, or null.
    CTessaplanButton* FindButton(int paneId) const;
    // Sets the pane on (style 8) or off (style 2) and refreshes the status bar: the refresh's
    // answer, or 0 when no pane has the id (nothing changes then).
    int SetButtonOn(int paneId);
    int SetButtonOff(int paneId);
    // 1 or 0; -1 when no pane has the id.
    int IsButtonOn(int paneId) const;
    // The master pane (the first one), or null before the panes are made.
    CQRVButton* MasterButton() const;

    // Makes the document's six panes and adds them to its drawing status bar, in this order:
    // master (0, shown, "QRV off"), Catalogue (8), WorkSheet (11), Schedule (9),
    // Specifications (10), keynote tree (123), the last five hidden until the master pane is
    // switched on, every one with style 2 and a minimum width of its width text. Clears the
    // tree-shown flag. False when the panes are made already or the document has no bar.
    bool CreatePanes();
    // Takes the panes off the document's status bar (one update at the end), deletes them and
    // empties the list; the panes can then be made again.
    void RemovePanes();

    BYTE treeShown = 0;
    AcApDocument* document;
    CQRVButtonList* next = nullptr;
    AcDbDatabaseReactor* dbReactor = nullptr;
    BYTE statusBarReady = 0;

private:
    int SetButton(int paneId, bool state);
};

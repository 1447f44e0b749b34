// CRGuiContProp.h: the worksheet page editor: the page's property list under a title band
// (worksheet name, "Latest" / "History" tabs, the page commands New, Copy, Delete, Attach and
// Help), a caption band (the column captions, the schedule and specification commands, the
// version arrows in history mode) and a command band (save, clear, restore).
//
// The editor never opens a page itself: pages reach its list through the application
// visitors. Edits stay in the list's private copy until Save hands it to the project, which
// stores it (or keeps it as a pending transaction while a drawing of the page is open) and
// writes it into the assigned drawing entities; every change the editor makes to the project
// is broadcast back to the project's panels by a visitor.
#pragma once

#include "ui/CRGuiAskSave.h"
#include "ui/CRGuiListPropHost.h"
#include "widgets/CRGuiCont.h"

class CQrvProject;
class CQrvSheetPage;
class CRGuiBtn;
class CRGuiListProp;
class CRGuiTabSet;

// The editor's button and tab commands.
enum {
    RGC_PROP_SAVE = 200,
    RGC_PROP_CLEAR = 201,
    RGC_PROP_RESTORE = 202,
    RGC_PROP_SCHEDULE = 203,
    RGC_PROP_SPEC = 204,
    RGC_PROP_NEW = 205,
    RGC_PROP_COPY = 206,
    RGC_PROP_DELETE = 207,
    RGC_PROP_ATTACH = 208,
    RGC_PROP_HELP = 209,
    RGC_PROP_VERSPREV = 210,
    RGC_PROP_VERSNEXT = 211,
};

class CRGuiContProp : public CRGuiCont, public CRGuiAskSave, public CRGuiListPropHost {
public:
    // Children by index.
    enum {
        CHILD_LIST = 0, CHILD_SAVE, CHILD_CLEAR, CHILD_RESTORE, CHILD_SCHEDULE, CHILD_SPEC, CHILD_NEW, CHILD_COPY,
        CHILD_DELETE, CHILD_ATTACH, CHILD_HELP, CHILD_TABS, CHILD_VERSPREV, CHILD_VERSNEXT, CHILD_COUNT
    };

    // The fourteen children, empty (no page, not modified); `project` may be null.
    explicit CRGuiContProp(CQrvProject* project);

    void Draw(const RECT* clip) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    // "Restore Deleted Page" lies over the inner halves of "Save Changes" and "Clear All
    // Fields" and is shown only instead of them: a press there goes to the button shown,
    // never to a hidden one above it.
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    void CalcSize(int cx, int cy) override;
    void Accept(CRGuiVisitor* v) override;

    // Enables and shows the buttons from the list's state.
    void UpdateButtons();
    // Stores the flag; UpdateButtons when it changed.
    void SetModified(BOOL modified);
    // The list took a page (or none): not modified, buttons updated, repainted.
    void PageLoaded() override;
    // Whether the caller may go on: an invalid pending edit refuses; unsaved edits ask
    // "Save changes?" (Yes saves, No keeps them in the list, Cancel refuses).
    BOOL AskSave() override;
    BOOL AskSaveLeaving() override;
    BOOL KeepUnasked() override;
    // Hands the edited copy to the project and takes back the stored page; FALSE when the
    // pending edit is invalid or the project refused the page (the edits are kept then).
    BOOL Save();
    void GenerateSchedule();
    void PreviewSpec();

    CRGuiListProp* GetList() const;
    CRGuiTabSet* GetTabs() const;
    // The button of a command id 200 to 211; null for another id.
    CRGuiBtn* GetButton(int command) const;

    BOOL m_modified = FALSE;
    CQrvProject* m_project; // not owned; may be null

private:
    // Whether the root's focus widget may give up its pending edit (TRUE without a root).
    BOOL FocusMayLeave();
    // The edits dropped: the stored page shown again.
    void DropEdits();
    // Whether the list shows a page; deleted is set for a page in deletion state 1.
    BOOL PageShown(BOOL* deleted) const;
    // The number of stored versions of the page shown (0 without one).
    int VersionCount() const;
    void DeletePage();
    void RestorePage();
    void Attach();
    // The tab switch: history mode on or off once the pending edit is given up.
    void SwitchMode(BOOL history);
    // The column captions inside the caption band's inner rectangle.
    void DrawCaptions(const RECT& inner);
    // Text in the panel's font over a background.
    void Text(const RECT& r, int justify, const char* s, COLORREF text, COLORREF back);
    int TextWidth(const char* s);
};

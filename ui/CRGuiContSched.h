// CRGuiContSched.h: the schedule panel: every live page of one worksheet as a grid row under
// a command band ("Edit Schedule" / "Save Changes", "View Worksheet", "Consolidate",
// "Generate Schedule", "Preview Spec"). One page at a time is edited in place: "Edit Schedule"
// makes a working copy of the focused row's page, whose cells then edit that copy;
// "Save Changes" hands it to the project and broadcasts the change.
//
// The page under edit is known by its worksheet and page number, never by its row: its
// record is found again after every rebuild of the grid and every removal, and when the page
// is gone (deleted elsewhere) the edit ends without saving. The panel is the sink of its
// catalogue list request and keeps only the request's ticket.
#pragma once

#include "ui/CRGuiAskSave.h"
#include "ui/CRGuiGridCellCtx.h"
#include "widgets/CRGuiCont.h"

#include "portal/CQrvWebItem.h"

#include <memory>

class CQrvProject;
class CQrvSheet;
class CQrvSheetPage;
class CRGuiBtn;
class CRGuiGRecMgrWks;
class CRGuiGridQrv;

// The panel's button commands.
enum {
    RGC_SCHED_EDIT = 200,
    RGC_SCHED_VIEW = 201,
    RGC_SCHED_CONSOLIDATE = 202,
    RGC_SCHED_GENERATE = 203,
    RGC_SCHED_PREVIEW = 204,
};

class CRGuiContSched : public CRGuiCont, public CRGuiAskSave, public CRGuiGridEditHost, public CQrvDynListSink {
public:
    // Children by index; the grid is there only while a worksheet is shown.
    enum { CHILD_EDIT = 0, CHILD_VIEW, CHILD_CONSOLIDATE, CHILD_GENERATE, CHILD_PREVIEW, CHILD_GRID };

    // The five buttons, no worksheet; `project` may be null.
    explicit CRGuiContSched(CQrvProject* project);
    // Saves the grid's column layout and cancels a pending list request.
    ~CRGuiContSched() override;

    void Draw(const RECT* clip) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    // Leaving the row under edit ends the edit (asking Yes / No first when it was changed).
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    // A press on a button is reported handled, so that the focus (the row) stays in the grid
    // for the button's command.
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    void CalcSize(int cx, int cy) override;
    void Accept(CRGuiVisitor* v) override;

    // CRGuiGridEditHost.
    int GetEditedRecord() override { return m_editRecord; }
    CQrvSheetPage* GetEditedPage() override { return m_editPage.get(); }

    // Shows the worksheet (or none). Another worksheet ends an edit (the caller asked first)
    // and replaces the grid, each worksheet's column layout saved and restored by its SheetID.
    void SetSheet(CQrvSheet* sheet);
    // Builds the grid of the worksheet shown again (pages added or restored), keeping an
    // edit whose page is still there.
    void RebuildGrid();
    // The SheetID of the worksheet shown; empty without one.
    CString GetSheetId() const;
    // The page of the grid row holding the focus (its record in *record); null without one.
    CQrvSheetPage* GetSelectedPage(int* record = nullptr);
    void UpdateButtons();
    // Whether the caller may go on: an invalid pending cell edit refuses; a changed copy asks
    // "Save changes?" (Yes saves, No drops the edits, Cancel refuses).
    BOOL AskSave() override;
    BOOL KeepUnasked() override;
    // Hands the working copy to the project; stored, the panels hear of the change. A page
    // the project refuses keeps the copy and its unsaved mark, and nobody is told.
    void Save();
    // Cancels the list request and drops the working copy.
    void EndEdit();
    // The page of that number leaves the grid (deleted elsewhere): an edit of it ends without
    // saving; nothing when the grid has no such page.
    void RemovePageRow(int pageNumber);
    // Marks the list cells of the row under edit busy and asks the portal for their lists.
    void RequestLists();
    void OnDynListLoaded(CQrvMemRoot* reply) override;

    CRGuiGridQrv* GetGrid() const;
    CRGuiGRecMgrWks* GetRecords() const;
    // The button of a command id 200 to 204; null for another id.
    CRGuiBtn* GetButton(int command) const;
    // The ticket of the pending list request, 0 when none.
    long long RequestGet() const { return m_ticket; }
    BOOL IsEditing() const { return m_editPage != nullptr; }

    int m_editRecord = -1;
    BOOL m_modified = FALSE;
    BOOL m_inLayout = FALSE;
    CQrvProject* m_project; // not owned
    CQrvSheet* m_sheet = nullptr; // not owned
    std::unique_ptr<CQrvSheetPage> m_editPage;
    // The page under edit by identity: its worksheet and page number.
    CString m_editSheetId;
    int m_editPageNum = 0;

private:
    void RequestCancel();
    // Finds the record of the page under edit again; the edit ends when it is gone.
    void EditRecordFind();
    // Ends the edit and shows the stored pages again.
    void DropEdit();
    void RemoveGrid();
    void AddGrid();
    BOOL FocusMayLeave();
    // The list cells (catalogue lists) of the row under edit.
    template <typename F> int ForEachListCell(F f);
    void Redraw();

    CString m_shownId;      // the SheetID of the worksheet shown, for its column layout
    long long m_ticket = 0; // the pending list request; never a pointer to it
    BOOL m_quiet = FALSE;   // focus changes made by the panel itself
};

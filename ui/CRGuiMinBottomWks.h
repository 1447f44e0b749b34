// CRGuiMinBottomWks.h: the "Schedule Preview" pane: a foldable lower pane showing the pages of
// the selected worksheet as a read-only worksheet grid. It follows the window's selection and
// the project's page events through the application visitors. It holds no page under edit, so
// every cell of its grid is read-only. Each worksheet's column layout is saved under its SheetID
// when the pane drops its grid and restored when it shows that worksheet again.
#pragma once

#include "ui/CRGuiMinBottom.h"

class CQrvProject;
class CQrvSheet;
class CQrvSheetPage;
class CRGuiGRecMgrWks;
class CRGuiGridQrv;

class CRGuiMinBottomWks : public CRGuiMinBottom {
public:
    // `project` may be null (the pane then never shows a grid).
    CRGuiMinBottomWks(CQrvProject* project, const char* caption, int barColour, int frameColour, int textColour);
    // Saves the column layout of the worksheet shown.
    ~CRGuiMinBottomWks() override;

    // Shows the worksheet's pages (or, with null, a white area). The worksheet shown already
    // changes nothing; otherwise the old grid goes with its layout saved and a new one comes
    // with the new worksheet's layout restored.
    void SetSheet(CQrvSheet* sheet);
    // The SheetID of the worksheet shown; empty without one.
    CString GetSheetId() const;
    // The page of that number leaves the grid; nothing when the grid has no such page.
    void RemovePageRow(int pageNumber);
    // A page was added to the project or restored: the pane shows the page's worksheet
    // afresh (its grid rebuilt) when it shows that worksheet already, or when it shows none
    // and the page came from its own window; otherwise nothing changes.
    void PageAdded(CQrvSheetPage* page, BOOL fromThisWindow);
    // Writes the grid's column layout under the SheetID shown (nothing without a grid).
    void SaveColumns();

    CRGuiGridQrv* GetGrid() const;
    CRGuiGRecMgrWks* GetRecords() const;

    void Accept(CRGuiVisitor* v) override;

    CQrvProject* m_project; // not owned
    CQrvSheet* m_sheet = nullptr; // not owned

private:
    // Takes the focus out of the pane, so that no focus path names a cell that goes.
    void DropFocus();

    CString m_shownId; // the SheetID of the worksheet shown, kept as text for its layout
};

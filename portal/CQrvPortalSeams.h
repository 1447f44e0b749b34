// CQrvPortalSeams.h: what the catalogue client needs of the open project and of two dialogs
// that other parts of the data manager own, as small interfaces.
//
// CQrvPortalProject is the open project as the template download and the dataset upload use
// it; its operations carry the open project's own names, so that the project class can take
// the interface's place. CQrvDlgUserRunner runs the user information dialog (which stores the
// user id and password in the project database) and CQrvDlgProjectRunner the project dialog
// on a copy of the project record; each answers the dialog's end code. The runners are
// installed once per process; with none installed a dialog counts as cancelled.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CQrvMemInst;
class CQrvMemNode;
class CQrvMenuNode;
class CQrvProjInfo;
class CQrvSheet;

class CQrvPortalProject {
public:
    virtual ~CQrvPortalProject() = default;

    // The project's active system code and database id.
    virtual CString GetActvSys() = 0;
    virtual CString GetProjDBID() = 0;
    // The project record (owned by the project).
    virtual CQrvProjInfo* GetProjInfo() = 0;
    // TRUE when active system, name and number are set; SetProjInfo copies the record into
    // the project and stores it.
    virtual BOOL IsProjInfoComplete() = 0;
    virtual void SetProjInfo(const CQrvProjInfo& info) = 0;

    // The menu tree root, loaded from the project database.
    virtual CQrvMenuNode* LoadMenuTree() = 0;
    // The project's worksheet of that id (owned by the project), or null.
    virtual CQrvSheet* GetSheet(const char* sheetId) = 0;
    // Builds, registers and stores a worksheet from a downloaded catalogue node.
    virtual CQrvSheet* SheetFromNode(CQrvMemNode* node) = 0;
    // Takes a downloaded page instance into the project (merge: into an existing page).
    virtual void PageUpdate(CQrvMemInst* inst, BOOL merge) = 0;

    // The ids of the worksheets whose SpecDirty is set (appended), and clearing one.
    virtual void GetDirtySheets(CStringArray& ids) = 0;
    virtual void ClearSheetDirty(const char* sheetId) = 0;

    // The page version: the number later page changes belong to; raised after a template
    // merge and after a successful worksheet upload.
    virtual int GetPageVersion() = 0;
    virtual void PageVersionAdd() = 0;
};

class CQrvDlgUserRunner {
public:
    virtual ~CQrvDlgUserRunner() = default;
    virtual INT_PTR RunUserDialog() = 0;
};

class CQrvDlgProjectRunner {
public:
    virtual ~CQrvDlgProjectRunner() = default;
    // Edits the copy; IDOK keeps the edits.
    virtual INT_PTR RunProjectDialog(CQrvProjInfo& copy) = 0;
};

// Installs the runners (null: none); not owned.
void QrvDlgUserRunnerSet(CQrvDlgUserRunner* runner);
void QrvDlgProjectRunnerSet(CQrvDlgProjectRunner* runner);
// Runs the dialogs through the installed runners; IDCANCEL when none is installed.
INT_PTR QrvRunDlgUser();
INT_PTR QrvRunDlgProject(CQrvProjInfo& copy);

// Tells, once per process, in the trace and on standard error, that a dialog was counted as
// cancelled because the program installed no user interface (QrvDlgRunnersInstall): called
// by every dialog runner that has none installed.
void QrvDlgRunnersMissing();

// Fills in the records' reader of the catalogue model (CQrvMemSeam, datastore/; defined in
// CQrvMemRecords.cpp).
void QrvMemSeamInstall();

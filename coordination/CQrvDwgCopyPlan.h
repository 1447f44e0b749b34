// CQrvDwgCopyPlan.h: the copy of a drawing's worksheet data made when the drawing is saved
// under a new name and its data is to be in both files: every stored page of the source
// project that lists the drawing is copied, with the drawing's assignments on it, under a
// new drawing id in the same or another project; copying into another project also writes
// the worksheets the target lacks and decides each attachment with the user. The pending
// transactions of the drawing then find where their pages went through the plan.
#pragma once

#include "datastore/CQrvEntityAsn.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CQrvCopyPage;
class CQrvCopySheet;
class CQrvProject;
class CQrvSheet;
class CQrvSheetPage;

// Attachment actions.
enum { QRV_ATT_NONE = -1, QRV_ATT_DROP = 0, QRV_ATT_NAME = 1, QRV_ATT_FILE = 2 };

class CQrvDwgCopyPlan {
public:
    CQrvDwgCopyPlan() = default;
    // Deletes the copy worksheets (with their worksheets, pages and assignments) and the
    // deposited page copies.
    ~CQrvDwgCopyPlan();
    CQrvDwgCopyPlan(const CQrvDwgCopyPlan&) = delete;
    CQrvDwgCopyPlan& operator=(const CQrvDwgCopyPlan&) = delete;

    // Collects the source project's stored pages that list the drawing, by worksheet;
    // returns the number of copy worksheets.
    int Build(const char* srcProjDBID, const char* tgtProjDBID, const char* dwgDBID);
    // Allocates the new drawing id (and the ids of the worksheets the target lacks) in the
    // target project, writes the new drawing record for the path and applies every copy
    // worksheet. Without a target project record nothing happens (the new id stays empty).
    void Apply(const char* newPath);
    // Decides one attachment of a worksheet copied into another project, asking the user
    // unless a choice was made for all; out is the attachment's path for the copy, empty
    // when it is dropped.
    void AttachmentCopy(CQrvSheet* sheet, const char* path, CString& out);

    CQrvCopySheet* FindSheet(const char* sheetID) const;
    CQrvCopyPage* FindCopyPage(const char* sheetID, const char* pageDBID) const;
    // The copy of a page (its new identity once applied), else the page deposited under that
    // page id, else null.
    CQrvSheetPage* FindPage(const char* sheetID, const char* pageDBID) const;
    // Keeps a deep copy of the page under the page id.
    void AddPage(const char* pageDBID, const CQrvSheetPage* page);
    int GetSheetCount() const { return static_cast<int>(m_sheets.GetCount()); }

    int m_attAction = QRV_ATT_NONE;
    int m_missing = 0;        // worksheets the target project lacks
    BOOL m_attAll = FALSE;    // the action holds for every remaining attachment
    BOOL m_same = FALSE;      // the copy stays in the source project
    CString m_attFolder;      // folder of the last attachment copy chosen in the file dialog
    CString m_newDwgDBID;
    CString m_dwgDBID;
    CString m_newPath;
    CString m_tgtProjDBID;
    CString m_srcProjDBID;
    CQrvProject* m_targetProject = nullptr; // set by the save handling; not owned
    CTypedPtrMap<CMapStringToPtr, CString, CQrvCopySheet*> m_sheets;  // by SheetID; owned
    CTypedPtrMap<CMapStringToPtr, CString, CQrvSheetPage*> m_deposits; // by page id; owned

private:
    // The copy worksheet of the SheetID, made (with the target's worksheet) when first met;
    // null when the source worksheet cannot be read.
    CQrvCopySheet* SheetFor(const char* sheetID);
};

class CQrvCopySheet {
public:
    // Takes the source worksheet (owned).
    CQrvCopySheet(CQrvDwgCopyPlan* plan, CQrvSheet* source);
    ~CQrvCopySheet();
    CQrvCopySheet(const CQrvCopySheet&) = delete;
    CQrvCopySheet& operator=(const CQrvCopySheet&) = delete;

    // Takes the page (owned) with the drawing's stored assignments on it.
    void AddPage(CQrvSheetPage* page);
    CQrvCopyPage* FindPage(const char* pageDBID) const;
    // Writes the receiving worksheet and the page copies numbered after its PageLast; at
    // most once. An empty sheet id (or the source's own) keeps the source worksheet.
    void Apply(const char* newSheetDBID, const char* newDwgDBID);

    int m_issueTotal = 0;
    BOOL m_done = FALSE;
    CString m_sheetDBID;   // the source worksheet's
    CString m_namingDefID; // DefID of its page-name definition, or empty
    CQrvDwgCopyPlan* m_plan;
    CQrvSheet* m_source;          // owned
    CQrvSheet* m_target = nullptr; // owned; the target project's worksheet of the same SheetID
    CTypedPtrArray<CPtrArray, CQrvCopyPage*> m_pages;                // owned, in order met
    CTypedPtrMap<CMapStringToPtr, CString, CQrvCopyPage*> m_byPageID; // not owning
};

class CQrvCopyPage {
public:
    CQrvCopyPage(CQrvCopySheet* sheet, CQrvSheetPage* page);
    ~CQrvCopyPage();
    CQrvCopyPage(const CQrvCopyPage&) = delete;
    CQrvCopyPage& operator=(const CQrvCopyPage&) = delete;

    // Gives the page the new drawing, id and number (and the number as its name when the
    // worksheet names pages) and writes it with its assignments re-keyed to the new drawing.
    void Apply(const char* newPageDBID, const char* newDwgDBID, const char* namingDefID);

    int m_number;
    CString m_pageDBID; // the page's id before the copy
    CQrvCopySheet* m_sheet;
    CQrvSheetPage* m_page; // owned
    CQrvEntityAsnArray m_asns; // owned
};

// Whether a file name stays in the folder it is joined to (not empty, not "." or "..").
BOOL IsPlainFileName(const char* name);

// CQrvEntityDlt.h: what one erased entity took with it: copies of its assignments and of the
// pages deleted because it was their last entity; restoring them in memory, and writing the
// erase or its undoing to the project database when the drawing is saved.
#pragma once

#include "datastore/CQrvEntityAsn.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CQrvDwgCopyPlan;
class CQrvProject;
class CQrvSheetPage;

class CQrvEntityDlt {
public:
    CQrvEntityDlt(const char* dwgDBID, const char* entInstId, CQrvProject* project);
    // Deletes the saved pages (last first) and the saved assignments.
    ~CQrvEntityDlt();
    CQrvEntityDlt(const CQrvEntityDlt&) = delete;
    CQrvEntityDlt& operator=(const CQrvEntityDlt&) = delete;

    void Load();
    void Restore();
    // Writes the erase (or, Undo, its undoing) to the project database; FALSE when a write
    // was refused (the writes that went through are harmless to repeat).
    BOOL Apply();
    void ApplySaveAs(CQrvDwgCopyPlan* plan);
    BOOL Undo();
    void UndoSaveAs(CQrvDwgCopyPlan* plan);
    void OnPageDelete(const char* sheetID, int page);
    BOOL RefersToPage(const char* sheetID, int page) const;
    void CollectAsns(CQrvEntityAsnArray& out, const char* dwgDBID, const char* entInstId, const char* pageDBID) const;
    void SubtractAsns(CQrvEntityAsnArray& asns) const;

    CString m_dwgDBID;
    CString m_entInstId;
    CQrvProject* m_project; // not owned
    CQrvEntityAsnArray m_asns;                          // owned
    CTypedPtrArray<CPtrArray, CQrvSheetPage*> m_pages;  // owned
};

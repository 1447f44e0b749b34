// CQrvDBaseVrell.h: the specification-edit database ("VrellDBase.vrdb", version "0001"): an
// id allocator, specification files (key1 FileDBID, key2 the file-name key), editing rules
// (key1 "ProjDBID-RuleDBID", key2 "FileDBID-TextID-ProjDBID-RuleDBID") and the links of
// worksheets to their files.
#pragma once

#include "datastore/CQrvDCvtBase.h"
#include "datastore/CQrvSpecRule.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CQrvDBase;
class CQrvDTbl;

// The table set of the specification-edit database.
class CQrvDCvtBaseVrell : public CQrvDCvtBase {
public:
    CQrvDBase* DBaseMake(const char* version) override;
};

class CQrvDBaseVrell {
public:
    CQrvDBaseVrell() = default;
    CQrvDBaseVrell(const CQrvDBaseVrell&) = delete;
    CQrvDBaseVrell& operator=(const CQrvDBaseVrell&) = delete;
    // Deletes the database, which closes the file.
    ~CQrvDBaseVrell();

    // Opens the file (asking before a missing file is created); 0 when it is not open.
    BOOL Open(const char* path);
    BOOL IsOpen() const { return m_db != nullptr; }

    // The next id ("1" first), allocated under the counter's record lock.
    BOOL DBIDAlloc(CString& out);

    BOOL SpecFileGet(const char* fileDBID, CQrvSpecFile& out);
    BOOL SpecFilePut(const CQrvSpecFile& file);
    // The first file of the path's file name whose path equals the path ignoring case.
    BOOL SpecFileFindByPath(const char* path, CQrvSpecFile& out);
    // Deletes the file's rules, then the file; 1.
    int SpecFileDelete(const char* fileDBID);

    BOOL SpecSheetGet(const char* sheetID, CQrvSpecSheet& out);
    BOOL SpecSheetPut(const CQrvSpecSheet& sheet);
    // The files the worksheet is linked to, in order (ids without a file record are skipped);
    // the number found.
    int SheetSpecFilesGet(const char* sheetID, CQrvSpecFileArray& out);

    BOOL RulePut(const CQrvSpecRule& rule);
    // Every rule of the text, project rules first, then type rules, then general rules.
    int RulesGet(const CQrvSpecText& text, CQrvSpecRuleArray& out);
    // The rules of the text that apply to a project of the type (empty: none) and id (empty:
    // none), in the same order.
    int RulesCollect(const CQrvSpecText& text, CQrvSpecRuleArray& out, const char* projType, const char* projDBID);
    // Deletes the text's general rules, its rules of the type and those of the project;
    // TRUE when any was deleted.
    BOOL RulesDelete(const CQrvSpecText& text, const char* projType, const char* projDBID);
    BOOL RulesDeleteByRule(const CQrvSpecText& text);
    BOOL RulesDeleteByText(const char* fileDBID);
    BOOL RulesDeleteByKey1(const char* prefix);

private:
    // Walks the rules under a key2 prefix, in key order.
    template <class F>
    void RulesWalk(const CString& prefix, F visit);
    int RulesDeletePrefix(const char* prefix, int index);

    CQrvDBase* m_db = nullptr;
    CQrvDTbl* m_alloc = nullptr;
    CQrvDTbl* m_files = nullptr;
    CQrvDTbl* m_rules = nullptr;
    CQrvDTbl* m_sheets = nullptr;
};

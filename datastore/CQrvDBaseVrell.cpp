// CQrvDBaseVrell.cpp: the specification-edit database: opening, ids, files, worksheet links
// and rules.
#include "datastore/CQrvDBaseVrell.h"

#include <cstdlib>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDCursor.h"
#include "datastore/CQrvDTbl.h"
#include "datastore/RecItems.h"
#include "platform/win32/files.h"
#include "platform/win32/path_map.h"
#include "platform/win32/ui.h"

namespace {

// Keeps specification files, their editing rules and the worksheet links in one keyed database,
// turning records to and from text on the way. Open has to succeed first: it sets the table
// pointers that the other methods share, and without them nothing is read or written. Single
// records are reached by their first key. Rules are mostly reached by a prefix of their second
// key: RulesWalk visits them one at a time, while RulesDeletePrefix removes a whole range at once.
const char kVersion[] = "0001";
// DBaseMake and Open both address these names by position, so a change of order has to be made
// there too.
const char* const kTables[] = {"DBIDAlloc", "SpecFile", "Rule", "Sheet"};

const char* Txt(const char* s) { return s ? s : ""; }

} // namespace

// Builds the same four tables whatever the version text says; the caller owns the unopened
// database.
CQrvDBase* CQrvDCvtBaseVrell::DBaseMake(const char* version)
{
    auto* db = new CQrvDBase;
    db->VersionWantedSet(version);
    db->TblAdd(kTables[0], TRUE, 5, FALSE, 0, FALSE);
    db->TblAdd(kTables[1], FALSE, 10, FALSE, 50, FALSE);
    db->TblAdd(kTables[2], FALSE, 20, FALSE, 40, FALSE);
    db->TblAdd(kTables[3], FALSE, 60, FALSE, 0, FALSE);
    return db;
}

CQrvDBaseVrell::~CQrvDBaseVrell()
{
    // The table pointers are borrowed from the database and are not deleted on their own.
    delete m_db;
}

BOOL CQrvDBaseVrell::Open(const char* path)
{
    // A second call answers TRUE without looking at its path; the database already open stays.
    if (m_db)
        return TRUE;
    // DBaseOpen creates a missing file without asking, so the question has to come before it.
    if (GetFileAttributes(Txt(path)) == INVALID_FILE_ATTRIBUTES) {
        CString question;
        question.Format("File \"%s\"\n does not exist.  Do you want to create it?",
                        vt::win32::PathForUser(Txt(path)).c_str());
        if (AfxMessageBox(question, MB_YESNO) != IDYES)
            return FALSE;
    }
    CQrvDCvtBaseVrell converter;
    m_db = converter.DBaseOpen(Txt(path), kVersion);
    if (!m_db)
        return FALSE;
    m_alloc = m_db->TblFind(kTables[0]);
    m_files = m_db->TblFind(kTables[1]);
    m_rules = m_db->TblFind(kTables[2]);
    m_sheets = m_db->TblFind(kTables[3]);
    return TRUE;
}

BOOL CQrvDBaseVrell::DBIDAlloc(CString& out)
{
    if (!m_alloc)
        return FALSE;
    // The locked read holds the counter until it is written back, so that two processes
    // never hand out the same number.
    CString text;
    // The search sets the blocking lock mode before it looks, so a failed read has to release it
    // as well.
    if (!m_alloc->Read("", &text, 0, TRUE)) {
        m_alloc->Unlock();
        return FALSE;
    }
    CString id;
    // Text without a number reads as 0, so a new counter gives "1", and a stored "41" gives "42".
    id.Format("%d", std::atoi(text) + 1);
    BOOL ok = m_alloc->Write("", "", id);
    m_alloc->Unlock();
    // The caller's text changes only once the new count is stored, so a failed write hands out no
    // id.
    if (ok)
        out = id;
    return ok;
}

BOOL CQrvDBaseVrell::SpecFileGet(const char* fileDBID, CQrvSpecFile& out)
{
    CString payload;
    if (!m_files || !m_files->Read(Txt(fileDBID), &payload, 0, FALSE))
        return FALSE;
    RecReadText(out, payload);
    return TRUE;
}

// Adds or updates: the table's Write inserts the record or, when the FileDBID is already stored,
// rewrites that record with the new key2 and payload.
BOOL CQrvDBaseVrell::SpecFilePut(const CQrvSpecFile& file)
{
    if (!m_files)
        return FALSE;
    CString key2;
    file.Key2Get(key2);
    return m_files->Write(file.FileDBID, key2, RecWriteText(file));
}

BOOL CQrvDBaseVrell::SpecFileFindByPath(const char* path, CQrvSpecFile& out)
{
    // The cursor's constructor uses the table at once, so a null table has to be caught here.
    if (!m_files)
        return FALSE;
    CString prefix;
    SpecFileNamePad(path, prefix);
    // A key field of 50 holds at most 49 bytes of text; a longer prefix would match no record.
    m_files->KeyTrim(prefix, 1);
    CQrvDCursor cursor(m_files, 1, TRUE);
    CString payload;
    for (BOOL more = cursor.First(prefix, &payload, FALSE); more; more = cursor.Next(&payload, FALSE)) {
        CQrvSpecFile file;
        RecReadText(file, payload);
        // Files of the same name in different folders share the prefix, so the full path decides.
        if (file.Pathname.CompareNoCase(Txt(path)) == 0) {
            out = file;
            return TRUE;
        }
    }
    return FALSE;
}

// The result is a constant 1 and does not tell whether either delete found a record.
int CQrvDBaseVrell::SpecFileDelete(const char* fileDBID)
{
    RulesDeleteByText(fileDBID);
    if (m_files)
        m_files->Delete(Txt(fileDBID), 0);
    return 1;
}

BOOL CQrvDBaseVrell::SpecSheetGet(const char* sheetID, CQrvSpecSheet& out)
{
    CString payload;
    if (!m_sheets || !m_sheets->Read(Txt(sheetID), &payload, 0, FALSE))
        return FALSE;
    RecReadText(out, payload);
    return TRUE;
}

BOOL CQrvDBaseVrell::SpecSheetPut(const CQrvSpecSheet& sheet)
{
    return m_sheets && m_sheets->Write(sheet.SheetID, "", RecWriteText(sheet));
}

int CQrvDBaseVrell::SheetSpecFilesGet(const char* sheetID, CQrvSpecFileArray& out)
{
    // The array is emptied first, so an unknown worksheet leaves it empty and gives 0.
    SpecFileArrayFree(out);
    CQrvSpecSheet sheet;
    if (!SpecSheetGet(sheetID, sheet))
        return 0;
    for (INT_PTR i = 0; i < sheet.Files.GetSize(); ++i) {
        auto* file = new CQrvSpecFile;
        // Links to ids 4, 5 and 6 with no record for 5 give the files 4 and 6 and the result 2.
        if (SpecFileGet(sheet.Files[i], *file))
            out.Add(file);
        else
            delete file;
    }
    return static_cast<int>(out.GetSize());
}

BOOL CQrvDBaseVrell::RulePut(const CQrvSpecRule& rule)
{
    if (!m_rules)
        return FALSE;
    CString key1, key2, payload;
    rule.Key1Get(key1);
    rule.Key2Get(key2);
    rule.WriteText(payload);
    return m_rules->Write(key1, key2, payload);
}

// Passes the cursor along with each payload so that visit can delete the current rule. The cursor
// is keyed and searches for the next key above the last one, so such a delete does not disturb the
// walk.
template <class F>
void CQrvDBaseVrell::RulesWalk(const CString& prefix, F visit)
{
    if (!m_rules)
        return;
    CString trimmed = prefix;
    m_rules->KeyTrim(trimmed, 1);
    CQrvDCursor cursor(m_rules, 1, TRUE);
    CString payload;
    for (BOOL more = cursor.First(trimmed, &payload, FALSE); more; more = cursor.Next(&payload, FALSE))
        visit(cursor, payload);
}

int CQrvDBaseVrell::RulesGet(const CQrvSpecText& text, CQrvSpecRuleArray& out)
{
    SpecRuleArrayFree(out);
    CString prefix;
    SpecRuleKeyPrefix2(text, prefix);
    // The walk runs in key2 order; the order of the result comes from InsertSorted.
    RulesWalk(prefix, [&](CQrvDCursor&, const CString& payload) {
        if (CQrvSpecRule* rule = SpecRuleFromText(payload))
            rule->InsertSorted(out);
    });
    return static_cast<int>(out.GetSize());
}

int CQrvDBaseVrell::RulesCollect(const CQrvSpecText& text, CQrvSpecRuleArray& out, const char* projType,
                                 const char* projDBID)
{
    SpecRuleArrayFree(out);
    const CString type(Txt(projType));
    CString prefix;
    SpecRuleKeyPrefix3(text, "", prefix);
    RulesWalk(prefix, [&](CQrvDCursor&, const CString& payload) {
        CQrvSpecRule* rule = SpecRuleFromText(payload);
        if (!rule)
            return;
        // For type "A", rules with no type or with type "A" are kept and one of type "B" is freed.
        // With an empty type only the general rules stay.
        if (rule->ProjType.IsEmpty() || (!type.IsEmpty() && rule->ProjType.Compare(type) == 0))
            rule->InsertSorted(out);
        else
            delete rule;
    });
    // An empty id would repeat the prefix of the first walk and add its rules again.
    if (projDBID && *projDBID) {
        SpecRuleKeyPrefix3(text, projDBID, prefix);
        RulesWalk(prefix, [&](CQrvDCursor&, const CString& payload) {
            if (CQrvSpecRule* rule = SpecRuleFromText(payload))
                rule->InsertSorted(out);
        });
    }
    return static_cast<int>(out.GetSize());
}

BOOL CQrvDBaseVrell::RulesDelete(const CQrvSpecText& text, const char* projType, const char* projDBID)
{
    const CString type(Txt(projType));
    BOOL any = FALSE;
    CString prefix;
    SpecRuleKeyPrefix3(text, "", prefix);
    // These go one by one, as the prefix also covers rules of other types, which have to stay.
    RulesWalk(prefix, [&](CQrvDCursor& cursor, const CString& payload) {
        CQrvSpecRule* rule = SpecRuleFromText(payload);
        if (!rule)
            return; // not a rule of either kind: passed over, as the searches do
        // The type is copied because the rule that holds it is freed next.
        const CString ruleType = rule->ProjType;
        delete rule;
        if (ruleType.IsEmpty() || (!type.IsEmpty() && ruleType.Compare(type) == 0)) {
            cursor.Delete(FALSE);
            any = TRUE;
        }
    });
    if (projDBID && *projDBID) {
        SpecRuleKeyPrefix3(text, projDBID, prefix);
        // One project's rules share a prefix of their own, so they can go in one bulk delete.
        if (RulesDeletePrefix(prefix, 1) > 0)
            any = TRUE;
    }
    return any;
}

// Gives the number deleted; 0 stands for no table, no match or a failure alike. The index picks
// key1 (0) or key2 (1), and with it the length the prefix is cut to. A null or empty prefix
// matches every key and so clears the table.
int CQrvDBaseVrell::RulesDeletePrefix(const char* prefix, int index)
{
    if (!m_rules)
        return 0;
    CString trimmed(Txt(prefix));
    m_rules->KeyTrim(trimmed, index);
    CQrvDCursor cursor(m_rules, index, TRUE);
    return cursor.DeleteAll(trimmed);
}

BOOL CQrvDBaseVrell::RulesDeleteByRule(const CQrvSpecText& text)
{
    CString prefix;
    SpecRuleKeyPrefix2(text, prefix);
    return RulesDeletePrefix(prefix, 1) > 0;
}

BOOL CQrvDBaseVrell::RulesDeleteByText(const char* fileDBID)
{
    CString prefix;
    SpecKeyPrefixMake(fileDBID, prefix);
    return RulesDeletePrefix(prefix, 1) > 0;
}

// The prefix is used as given: "7" also takes "70-1", while "7-" takes only the rules of project
// 7.
BOOL CQrvDBaseVrell::RulesDeleteByKey1(const char* prefix)
{
    return RulesDeletePrefix(prefix, 0) > 0;
}

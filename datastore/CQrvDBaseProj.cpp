// CQrvDBaseProj.cpp: the project database object: opening the file, record ids, the project
// id allocator, deletes by key prefix, site preferences and the portal user.
#include "datastore/CQrvDBaseProj.h"

#include <cstdlib>
#include <string>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDCursor.h"
#include "datastore/CQrvDCvtBaseProj.h"
#include "datastore/CQrvDTbl.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/PrefKeys.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/path_map.h"
#include "platform/win32/ui.h"

const char kProjDBaseVersion[] = "0002";
const char kProjDBaseExt[] = ".qrvprj";

namespace {

const char* const kTblNames[CQrvDBaseProj::TBL_COUNT] = {"ProjAlloc", "Project", "Drawing",   "MenuTree",
                                                         "Sheet",     "Page",    "EntityAsn", "SitePref"};

CQrvDBaseProj* g_projDBase = nullptr;

// The current user id for page values set without a user: the kept portal user id.
const char* CurrentUserID()
{
    static thread_local CString id;
    id = g_projDBase ? g_projDBase->UserIDGet() : CString();
    return id.GetString();
}

const char* Txt(const char* s) { return s ? s : ""; }

} // namespace

void DBIDNumMake(CString& out, const char* prefix, int n)
{
    out.Format("%s%c%d", Txt(prefix), DBID_SEP, n);
}

BOOL DBIDFreeRunFind(const char* prefix, int start, int count,
                     const std::function<BOOL(const CString& id, BOOL& failed)>& taken, int& first)
{
    int n = start;
    for (int i = 0; i < count;) {
        CString id;
        DBIDNumMake(id, prefix, n + i);
        BOOL failed = FALSE;
        const BOOL isTaken = taken(id, failed);
        if (failed)
            return FALSE;
        if (isTaken) {
            n += i + 1;
            i = 0;
        } else {
            ++i;
        }
    }
    first = n;
    return TRUE;
}

CQrvDBaseProj* ProjDBaseGet()
{
    if (!g_projDBase) {
        g_projDBase = new CQrvDBaseProj;
        QrvUserIDSourceSet(CurrentUserID);
        g_projDBase->Open();
    }
    return g_projDBase;
}

void ProjDBaseFree()
{
    delete g_projDBase;
    g_projDBase = nullptr;
}

CQrvDBase* ProjDBaseFileIfOpen()
{
    return g_projDBase ? g_projDBase->DBaseGet() : nullptr;
}

CQrvPageNumbersBatch::CQrvPageNumbersBatch(int expected)
{
    if (g_projDBase)
        g_projDBase->PageNumbersBatchBegin(expected);
}

CQrvPageNumbersBatch::~CQrvPageNumbersBatch()
{
    if (g_projDBase)
        g_projDBase->PageNumbersBatchEnd();
}

CQrvDBaseProj::CQrvDBaseProj() = default;

CQrvDBaseProj::~CQrvDBaseProj()
{
    delete m_db;
}

BOOL CQrvDBaseProj::Open()
{
    if (m_db)
        return TRUE;
    CRPrefs* prefs = PrefsGet();
    CString path;
    BOOL stored = prefs->Read(kPrefDBaseProject, path);
    BOOL asked = FALSE;
    CString missing; // the named file, when it is not there
    m_failPath.Empty();
    m_failWhy.Empty();
    m_standsInFor.Empty();
    if (!stored || path.IsEmpty() || GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
        if (stored && !path.IsEmpty()) {
            missing = path;
            // Kept for the messages of those who needed the file, should no other be chosen.
            m_failPath = path;
            m_failWhy = vt::win32::LastErrorReason().c_str();
        }
        vt::win32::FileDialogRequest request;
        request.title = "Open/Create a project information file";
        request.filter = "Project Information File (*.qrvprj)|*.qrvprj||";
        request.defaultExt = kProjDBaseExt + 1;
        request.initialFile = path.str();
        request.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT;
        std::string chosen;
        // A cancel is the user's answer: no file is opened or created.
        if (!vt::win32::FileDialog(request, chosen))
            return FALSE;
        path = chosen.c_str();
        asked = TRUE;
    }
    if (path.IsEmpty())
        return FALSE;
    CQrvDCvtBaseProj converter;
    m_db = converter.DBaseOpen(path, kProjDBaseVersion);
    if (!m_db) {
        m_failPath = path;
        m_failWhy = converter.ErrorGet();
        return FALSE;
    }
    m_failPath.Empty();
    m_failWhy.Empty();
    if (asked && missing.IsEmpty()) {
        prefs->Write(kPrefDBaseProject, path);
    } else if (asked) {
        // In place of a missing file: the named one stays named unless the user says otherwise,
        // so that it is used again once it is back.
        m_standsInFor = missing;
        if (path.Compare(missing) != 0) {
            CString question;
            // For this session only unless the user says otherwise: the missing file is usually
            // one whose folder is away for a while, and it holds the drawings' records.
            question.Format("The project database\n%s\nis missing.\n\nUse\n%s\nas the project database from now on?\n"
                            "(No, the default: it is used for this session only, and the missing one is looked for "
                            "at the next start.)",
                            vt::win32::PathForUser(missing.str()).c_str(), vt::win32::PathForUser(path.str()).c_str());
            if (AfxMessageBox(question, MB_YESNO | MB_DEFBUTTON2) == IDYES)
                prefs->Write(kPrefDBaseProject, path);
        }
    }
    for (int i = 0; i < TBL_COUNT; ++i)
        m_tbl[i] = m_db->TblFind(kTblNames[i]);
    return TRUE;
}

BOOL CQrvDBaseProj::ProjDBIDAlloc(CString& out)
{
    CQrvDTbl* tbl = m_tbl[TBL_PROJALLOC];
    CQrvDTbl* projects = m_tbl[TBL_PROJECT];
    if (!tbl || !projects)
        return FALSE;
    // The counter is read under its lock, after the lock is taken, and written back in the same
    // work, so that two processes never hand out the same number.
    CQrvDBaseWork work(m_db, TRUE);
    if (!work.Began())
        return FALSE;
    CString text;
    if (!tbl->Read("", &text, 0, TRUE)) {
        tbl->Unlock();
        return FALSE;
    }
    CString id;
    for (int n = std::atoi(text) + 1;; ++n) {
        id.Format("%d", n);
        BOOL failed = FALSE;
        if (!projects->Read(id, nullptr, 0, TRUE, &failed) && !failed)
            break; // no project holds the number
        if (failed) {
            tbl->Unlock();
            return FALSE;
        }
    }
    BOOL ok = tbl->Write("", "", id);
    tbl->Unlock();
    const BOOL stored = work.Commit();
    if (!ok || !stored)
        return FALSE;
    out = id;
    return TRUE;
}

void CQrvDBaseProj::FailureGet(CString& path, CString& why) const
{
    path = m_failPath;
    why = m_failWhy;
}

void CQrvDBaseProj::FailureNote(CQrvDTbl* tbl)
{
    if (!m_db || !tbl)
        return; // the open's failure stays
    m_failPath = m_db->PathGet();
    m_failWhy = QrvDBaseReason(tbl->LastFailureGet());
    if (m_failWhy.IsEmpty())
        m_failWhy.Format("error %d of the record engine reading table \"%s\"", tbl->LastFailureGet(),
                         tbl->NameGet().GetString());
}

BOOL CQrvDBaseProj::ProjAny()
{
    CQrvDTbl* tbl = m_tbl[TBL_PROJECT];
    return tbl && tbl->First(nullptr, 0, FALSE);
}

int CQrvDBaseProj::TblPrefixDelete(const char* id, int table)
{
    CQrvDTbl* tbl = TblGet(table);
    if (!tbl)
        return 0;
    CString prefix;
    prefix.Format("%s%c", Txt(id), DBID_SEP);
    tbl->KeyTrim(prefix, 0);
    CQrvDCursor cursor(tbl, 0, TRUE);
    return cursor.DeleteAll(prefix);
}

BOOL CQrvDBaseProj::ProjDelete(const char* projDBID)
{
    if (!m_db)
        return TRUE;
    static const int kOrder[] = {TBL_ENTITYASN, TBL_PAGE, TBL_SHEET, TBL_DRAWING, TBL_MENUTREE};
    CQrvDBaseWork work(m_db);
    for (int table : kOrder)
        TblPrefixDelete(projDBID, table);
    if (m_tbl[TBL_MENUTREE])
        m_tbl[TBL_MENUTREE]->Delete(Txt(projDBID), 0);
    if (m_tbl[TBL_PROJECT])
        m_tbl[TBL_PROJECT]->Delete(Txt(projDBID), 0);
    return work.Commit();
}

void CQrvDBaseProj::MenuTreeDelete(const char* menuDBID)
{
    if (!m_tbl[TBL_MENUTREE])
        return;
    CQrvDBaseWork work(m_db);
    TblPrefixDelete(menuDBID, TBL_MENUTREE);
    m_tbl[TBL_MENUTREE]->Delete(Txt(menuDBID), 0);
    work.Commit();
}

CString CQrvDBaseProj::UserIDGet()
{
    std::lock_guard<std::mutex> lock(m_userLock);
    if (m_userID.IsEmpty())
        PrefsGet()->Read(kPrefUserID, m_userID);
    return m_userID;
}

void CQrvDBaseProj::UserIDSet(const char* id)
{
    std::lock_guard<std::mutex> lock(m_userLock);
    m_userID = Txt(id);
    PrefsGet()->Write(kPrefUserID, m_userID);
}

CString CQrvDBaseProj::UserPswdGet()
{
    std::lock_guard<std::mutex> lock(m_userLock);
    if (m_userPswd.IsEmpty())
        UserPswdLoad(m_userPswd);
    return m_userPswd;
}

void CQrvDBaseProj::UserPswdSet(const char* password)
{
    std::lock_guard<std::mutex> lock(m_userLock);
    m_userPswd = Txt(password);
    UserPswdStore(m_userPswd);
}

BOOL CQrvDBaseProj::SitePrefGet(const char* key, CString* text)
{
    CQrvDTbl* tbl = m_tbl[TBL_SITEPREF];
    return tbl && tbl->Read(Txt(key), text, 0, FALSE);
}

BOOL CQrvDBaseProj::SitePrefPut(const char* key, const char* text)
{
    CQrvDTbl* tbl = m_tbl[TBL_SITEPREF];
    return tbl && tbl->Write(Txt(key), "", Txt(text));
}

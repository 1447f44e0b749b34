// CQrvDCvtBase.cpp: version check, creation and conversion of database files; table copier.
#include "datastore/CQrvDCvtBase.h"

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDTbl.h"
#include "foundation/PathUtils.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/path_map.h"
#include "platform/win32/ui.h"

namespace {

// A file named in a message: as the user knows it.
std::string ForUser(const char* path)
{
    return vt::win32::PathForUser(path ? path : "");
}

} // namespace

// With version "0001", "Data.vrdb" becomes "Data0001.vrdb"; a name without an extension gets the
// version at its end.
CString CQrvDCvtBase::SavedNameMake(const char* path, const char* oldVersion)
{
    CString saved = path;
    const char* dot = FindPathExtension(path);
    CString ext = dot ? CString(dot) : CString();
    RemovePathExtension(saved);
    saved += oldVersion;
    saved += ext;
    return saved;
}

// Tries the file at the wanted version first and lets the outcome choose the way: a new file is
// created and reopened, an older one converted and reopened, a newer one refused. The caller owns
// the database returned; on failure it is deleted here.
CQrvDBase* CQrvDCvtBase::DBaseOpen(const char* path, const char* wanted)
{
    // Noted before Open, which creates the file and would hide that it was missing.
    BOOL missing = !FileExists(path);
    CString error;
    BOOL ok = FALSE;
    CQrvDBase* db = DBaseMake(wanted);
    if (!db) {
        error.Format("Couldn't create database for version \"%s\"", wanted);
    } else {
        ok = db->Open(path, missing, error);
        if (!ok && db->VersionMismatchGet()) {
            CString stored = db->VersionStoredGet();
            // Versions compare as text, so they need equal width: "0010" is above "0009", but "10"
            // would be below "9".
            if (stored.Compare(wanted) > 0) {
                error.Format("You need a newer version of the software.\nThis software is version \"%s\" but the "
                             "database file\n(%s) is version \"%s\"",
                             wanted, ForUser(path).c_str(), stored.GetString());
            } else {
                CString notice;
                notice.Format("Converting \"%s\" from version \"%s\" to version \"%s\"", ForUser(path).c_str(),
                              stored.GetString(),
                              wanted);
                AfxMessageBox(notice, MB_OK);
                vt::win32::BeginWaitCursor();
                BOOL converted = Convert(wanted, path, stored);
                vt::win32::EndWaitCursor();
                if (converted)
                    ok = db->Open(path, FALSE, error);
                else
                    error.Empty();  // the conversion has shown its own message
            }
        } else if (ok && missing) {
            db->Close();
            ok = db->Open(path, FALSE, error);
        }
    }
    if (ok)
        return db;
    // The text is empty after a failed Convert, which has already set m_error and shown its
    // message.
    if (!error.IsEmpty()) {
        m_error = error;
        AfxMessageBox(error, MB_OK);
    }
    delete db;
    return nullptr;
}

// Checks what it can before it renames the file, so that an early failure leaves the disk as it
// was. After the rename, ok decides whether the new file stays or the saved one is moved back.
BOOL CQrvDCvtBase::Convert(const char* newVersion, const char* path, const char* oldVersion)
{
    CString error;
    BOOL ok = FALSE;
    BOOL renamed = FALSE;
    CString saved = SavedNameMake(path, oldVersion);
    CQrvDBase* oldDb = nullptr;
    CQrvDBase* newDb = nullptr;

    if (!FileExists(path)) {
        error.Format("Data file \"%s\" doesn't exist", ForUser(path).c_str());
    } else if (FileExists(saved)) {
        error.Format("Saved data file \"%s\" already exists", ForUser(saved).c_str());
    } else if (!(oldDb = DBaseMake(oldVersion))) {
        error.Format("Couldn't create database for version \"%s\"", oldVersion);
    } else if (!(newDb = DBaseMake(newVersion))) {
        error.Format("Couldn't create database for version \"%s\"", newVersion);
    } else if (!MoveFile(path, saved)) {
        // Read at once, before another system call can replace the last error.
        std::string reason = vt::win32::LastErrorReason();
        error.Format("Couldn't rename \"%s\" to \"%s\": %s", ForUser(path).c_str(), ForUser(saved).c_str(),
                     reason.c_str());
    } else {
        renamed = TRUE;
        // The rename has freed the path for the new file, which is not created when the saved one
        // fails to open.
        if (oldDb->Open(saved, FALSE, error) && newDb->Open(path, TRUE, error)) {
            ok = TRUE;
            // The copy is one piece of work: the new file holds every record or none.
            CQrvDBaseWork work(newDb);
            for (int i = 0; i < newDb->TblCount(); ++i) {
                // A table the old version lacks, such as SitePref in "0001", gets no copier and
                // starts empty; one that only the old version has stays behind in the saved file.
                CQrvDCvtTbl* copier = TblCopierMake(oldDb, newDb, i);
                if (!copier)
                    continue;
                // After a failure the remaining tables are still tried, but the message names the
                // first that failed and the work is not committed.
                if (!copier->Copy() && ok) {
                    error.Format("Couldn't copy table \"%s\" of \"%s\"", copier->NewGet()->NameGet().GetString(),
                                 ForUser(saved).c_str());
                    ok = FALSE;
                }
                delete copier;
            }
            if (ok && !work.Commit()) {
                error.Format("Couldn't store the records copied from \"%s\"", ForUser(saved).c_str());
                ok = FALSE;
            }
        }
    }
    // Both files have to be closed before they are moved back, as Windows does not normally delete
    // or rename a file that is held open.
    delete oldDb;
    delete newDb;

    if (!ok && renamed) {
        // Put the user's file back where it was: the partial new file goes, the saved one returns.
        if (FileExists(path))
            DeleteFile(path);
        // If this move fails too, the data stays under the saved name and the message gives both
        // reasons.
        if (!MoveFile(saved, path)) {
            CString again;
            std::string reason = vt::win32::LastErrorReason();
            again.Format("Couldn't rename \"%s\" to \"%s\": %s", ForUser(saved).c_str(), ForUser(path).c_str(),
                         reason.c_str());
            error += "\n";
            error += again;
        }
    }
    if (!ok) {
        m_error = error;
        AfxMessageBox(error, MB_OK);
    }
    return ok;
}

CQrvDCvtTbl* CQrvDCvtBase::TblCopierMake(CQrvDBase* oldDb, CQrvDBase* newDb, int index)
{
    // Tables are paired by name, since the same index can mean another table in the older set.
    CQrvDTbl* newTbl = newDb->TblGet(index);
    CQrvDTbl* oldTbl = oldDb->TblFind(newTbl->NameGet());
    if (!oldTbl)
        return nullptr;
    return new CQrvDCvtTbl(this, oldTbl, newTbl);
}

BOOL CQrvDCvtTbl::Copy()
{
    BOOL all = TRUE;
    CString payload;
    // A read that fails (a damaged file) fails the copy: the records past it are not known.
    int result = m_old->Scan(0, 0, FALSE);
    // Scan gives 0 for a record, above 0 at the end and below 0 on a failure; PayloadGet stops the
    // loop on either of the last two.
    for (; m_old->PayloadGet(result, &payload); result = m_old->Scan(2, 0, FALSE)) {
        // The full key1 text, so that a key cut by its field keeps its identity in the new file.
        CString key1, key2;
        m_old->KeyFullGet(key1);
        if (m_old->FieldLenGet(1) > 0)
            m_old->KeyFieldGet(1, key2);
        // A new table made with a header record already holds that key, so Write rewrites the
        // record and the old id counter carries on.
        if (!m_new->Write(key1, key2, payload))
            all = FALSE;
    }
    return result < 0 ? FALSE : all;
}

// CQrvInterfaceXDwg.cpp: the drawing's open, close and save hooks. Opening binds the drawing
// to its record in the project database (asking the user when the file moved) and to its open
// project; closing drops the drawing's finished transactions; saving writes its pending
// transactions, follows a save under a new name, leaves everything stored in the database file
// itself (not only in the engine's log beside it), and may upload the changed worksheets.
#include "coordination/CQrvInterfaceX.h"

#include <cctype>

#include "coordination/CCadFactory.h"
#include "coordination/CQrvDlgDwgSaveAs.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvProjectPortal.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvTrx.h"
#include "coordination/CQrvUiSeam.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRTraceLog.h"
#include "platform/win32/files.h"
#include "platform/win32/path_map.h"
#include "platform/win32/ui.h"
#include "portal/CQrvSpecMgr.h"
#include "portal/CQrvWebDlgTmplt.h"
#include "portal/CQrvWebQue.h"

namespace {

// A saved drawing's path as the project database keeps it: a name the user typed relative to
// the current folder ("copies\plan.dwg") is resolved from it, as the host resolves it for the
// file it writes; an absolute path is kept as given.
CString AbsoluteDwgPath(const char* path)
{
    const CString given(path ? path : "");
    const char* p = given.GetString();
    const bool absolute = given.IsEmpty() || p[0] == '/' || (p[0] == '\\' && p[1] == '\\') ||
                          (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && (p[2] == '\\' || p[2] == '/'));
    if (absolute)
        return given;
    char full[MAX_PATH * 4];
    const DWORD n = GetFullPathName(p, sizeof full, full, nullptr);
    return n > 0 && n < sizeof full ? CString(full) : given;
}

const char kNotWritten[] = "Some changes could not be written to the project database.\n"
                           "They are kept and written when the drawing is saved again.";

// The project database could not tell whether it holds the drawing (it did not open, or the
// search failed): the drawing keeps its id and the data manager stays off for it; the user
// learns which file could not be read and why. `kept` receives why the id is kept, for the on
// button to say.
void TellUnread(const CString& dwgDBID, CString& kept)
{
    CString path, why;
    ProjDBaseGet()->FailureGet(path, why);
    CString file = path.IsEmpty() ? CString("(none chosen)") : CString(vt::win32::PathForUser(path.str()).c_str());
    if (why.IsEmpty())
        why = path.IsEmpty() ? "no project database was chosen" : "the file could not be opened";
    CString text;
    text.Format("The project database\n%s\ncould not be read: %s\nThe QRV information for this drawing (%s) is kept;\n"
                "the data manager stays off for it until the database can be read.",
                file.GetString(), why.GetString(), dwgDBID.GetString());
    CRTraceLog::Get()->Printf("CQrvInterfaceX::OnDwgOpen - \"%s\" unread, drawing %s kept: %s\n", file.GetString(),
                              dwgDBID.GetString(), why.GetString());
    kept.Format("the project database %s that holds this drawing (%s) could not be read", file.GetString(),
                dwgDBID.GetString());
    AfxMessageBox(text, MB_OK);
}

// The project database open is one chosen in place of the named one, which was missing: that it
// lacks the drawing or its project says nothing about them. The drawing keeps its id and the
// data manager stays off for it; the user learns why (`kept` receives it, for the on button to
// say). FALSE for the database the user named.
BOOL KeptForMissing(const CString& dwgDBID, CString& kept)
{
    CString missing;
    if (!ProjDBaseGet()->StandsInFor(&missing))
        return FALSE;
    const std::string named = vt::win32::PathForUser(missing.str());
    const std::string open = vt::win32::PathForUser(ProjDBaseGet()->DBaseGet()->PathGet().str());
    CString text;
    if (named == open)
        text.Format("The project database\n%s\nwas missing and was made anew: it does not hold this drawing.\n"
                    "The QRV information for this drawing (%s) is kept;\nthe data manager stays off for it "
                    "until the program is started again.",
                    named.c_str(), dwgDBID.GetString());
    else
        text.Format("The project database\n%s\nis missing, and\n%s\nchosen in its place does not hold this drawing.\n"
                    "The QRV information for this drawing (%s) is kept;\nthe data manager stays off for it "
                    "until the missing database is back.",
                    named.c_str(), open.c_str(), dwgDBID.GetString());
    CRTraceLog::Get()->Printf("CQrvInterfaceX::OnDwgOpen - \"%s\" stands in for missing \"%s\", drawing %s kept\n",
                              open.c_str(), named.c_str(), dwgDBID.GetString());
    kept.Format("the project database %s that holds this drawing (%s) is missing", named.c_str(),
                dwgDBID.GetString());
    AfxMessageBox(text, MB_OK);
    return TRUE;
}

// The record of drawing `id` names `other`, and the drawing opened as `name` is to take it
// (moved or renamed). TRUE when `other` is gone, or when the user, told that `other` is still
// there and loses the information, says to take it all the same (No is the default).
BOOL TakenFromExistingFile(const CString& id, const CString& name, const CString& other)
{
    if (GetFileAttributes(other) == INVALID_FILE_ATTRIBUTES)
        return TRUE;
    const std::string from = vt::win32::PathForUser(other.str());
    const std::string to = vt::win32::PathForUser(name.str());
    CString text;
    text.Format("The QRV information for this drawing (%s) is recorded for\n%s\nwhich is still there.\n\n"
                "Moved to\n%s\nit is taken from that file: %s loses its pages and assignments.\n\n"
                "Move the QRV information to this drawing?\n(No, the default: it stays with %s, and the data "
                "manager stays off for this drawing.)",
                id.GetString(), from.c_str(), to.c_str(), from.c_str(), from.c_str());
    const BOOL take = AfxMessageBox(text, MB_YESNO | MB_DEFBUTTON2) == IDYES;
    CRTraceLog::Get()->Printf("CQrvInterfaceX::OnDwgOpen - record %s of existing \"%s\" %s \"%s\"\n",
                              id.GetString(), from.c_str(), take ? "moved to" : "not given to", to.c_str());
    return take;
}

// After a save's writes: the database file itself holds every change stored, so that the file
// alone (a copy, a backup) has them. Some may stay in the engine's log beside it for now: while
// other programs on the same database keep writing or reading (a team in one folder), the copy
// waits a few seconds and then leaves what they hold back for a later save; that is traced, not
// asked about, since the user can do nothing about it and a box in every save of a busy team
// would stop their work. A file that cannot be written (a full disk) is told, unless the save
// already told that the database does not take its changes (`told`), which is the same trouble.
void FileHoldsTheSave(BOOL told)
{
    CQrvDBase* db = ProjDBaseGet()->DBaseGet();
    CString why;
    if (!db || db->Checkpoint(&why))
        return;
    const std::string file = vt::win32::PathForUser(db->PathGet().str());
    const CString trouble = QrvDBaseWriteTrouble(QrvDBaseSystemError());
    if (!trouble.IsEmpty() && why.Compare("busy") != 0)
        why = trouble;
    CRTraceLog::Get()->Printf("CQrvInterfaceX::OnDwgSave - \"%s\" holds changes in its log %s-wal only: %s\n",
                              file.c_str(), file.c_str(), why.GetString());
    if (told || why.Compare("busy") == 0)
        return;
    // A copy into the file that stopped part-way leaves the file readable only with its log:
    // the file and its -wal are one database until the copy is done.
    CString text;
    text.Format("The project database could not be written: %s\n%s\nThe changes saved are in its log\n%s-wal\n"
                "beside it, not yet in the file itself. Until they are, the file is whole only together with "
                "that log: copy, move or back up the two together, never the file alone (alone it may not even "
                "open), and do not delete the -wal file.\n"
                "The changes go into the file at a later save, or when the database is closed, once it can be "
                "written.",
                why.GetString(), file.c_str(), file.c_str());
    AfxMessageBox(text, MB_OK);
}

} // namespace

// A drawing attached to a project gets its id at once, and its record in the project database
// at its first save. One kept in an automatic save before that save, opened again from the copy,
// is that drawing still, not another one's copy: it keeps its id, its pages and its assignments
// still to be stored, and its save writes the record as a first save does.
BOOL CQrvInterfaceX::RecoveredBeforeItsFirstSave(const CString& id)
{
    if (!m_factory || !m_factory->FromAutomaticSave())
        return FALSE;
    CString projId;
    ProjIdFromDbId(id, projId);
    CQrvProject* project = ProjMgrGet()->GetProject(projId);
    if (!project)
        return FALSE;
    CString path;
    m_factory->GetName(path);
    CRTraceLog::Get()->Printf("CQrvInterfaceX::OnDwgOpen - \"%s\" opened from an automatic save before its first "
                              "save: it keeps its id %s\n",
                              path.GetString(), id.GetString());
    m_project = project;
    project->AddInterface(this);
    m_dwgDBID = id; // the drawing holds it already
    m_dwgPath = path;
    m_newDwg = 1;
    project->AddTrx(new CQrvTrxDwgNew(project, id, path));
    return TRUE;
}

BOOL CQrvInterfaceX::OnDwgOpen(const char* dwgDBID)
{
    CQrvResourceGuard guard(GetResourceModule());
    // Once per interface. A drawing attached before its first open (a project chosen with the
    // on button) counts as opened: its record is written only at its first save.
    if (m_opened || m_project) {
        m_opened = TRUE;
        return m_project && !m_dwgDBID.IsEmpty() ? TRUE : FALSE;
    }
    m_opened = TRUE;

    CString id(dwgDBID ? dwgDBID : "");
    if (!dwgDBID && !ReadDwgDBID(id))
        return FALSE; // not a managed drawing
    if (id.IsEmpty())
        return FALSE;
    if (!WebQueGet()->UserDiscover())
        return FALSE;

    // Only a database that was read and does not hold the drawing takes its id away.
    CQrvDwgInfo dwg;
    BOOL unread = FALSE;
    if (!ProjDBaseGet()->DwgGet(id, &dwg, &unread)) {
        if (unread) {
            TellUnread(id, m_keptWhy);
            return FALSE;
        }
        if (KeptForMissing(id, m_keptWhy))
            return FALSE;
        if (RecoveredBeforeItsFirstSave(id))
            return m_project ? TRUE : FALSE;
        // The drawing is named: it may be one of several opened, or a copy being recovered.
        CString name;
        if (m_factory)
            m_factory->GetName(name);
        const std::string shown = name.IsEmpty() ? std::string() : vt::win32::PathForUser(name.GetString());
        CString text;
        text.Format("The QRV information for this drawing\n%s (%s) has been deleted.", shown.c_str(), id.GetString());
        AfxMessageBox(text, MB_OK);
        if (m_factory)
            m_factory->DataDelete(kQrvDwgDBIDKey);
        return FALSE;
    }

    m_newDwg = 0;
    m_dwgDBID = id;
    m_dwgPath = dwg.Pathname;

    CString name;
    if (m_factory)
        m_factory->GetName(name);
    if (m_dwgPath.Compare(name) != 0) {
        if (dwgDBID) {
            if (m_factory)
                m_factory->SetName(m_dwgPath);
        } else {
            int choice = -1;
            {
                CQrvResourceGuard guard(GetResourceModule());
                // Escape (no cancel button) is no answer, whatever was preselected.
                QrvUi()->RunDwgFile(name, m_dwgPath, choice);
            }
            // "Moved" takes the record from the file it names: while that file is still there
            // (a copy made by hand, or another drawing that got the same id), the user learns
            // which file loses its information before it is taken.
            if (choice == 0 && !TakenFromExistingFile(id, name, m_dwgPath)) {
                m_keptWhy.Format("its QRV information (%s) is recorded for %s, which was not given it",
                                 id.GetString(), vt::win32::PathForUser(m_dwgPath.str()).c_str());
                return FALSE;
            }
            switch (choice) {
            case 0: // moved or renamed: the record follows the file
                m_dwgPath = name;
                dwg.Pathname = name;
                ProjDBaseGet()->DwgPut(&dwg);
                break;
            case 1: // a copy: the information stays with the other file
                if (m_factory)
                    m_factory->DataDelete(kQrvDwgDBIDKey);
                return FALSE;
            default:
                m_keptWhy.Format("whether its QRV information (%s), recorded for %s, is its own was not answered",
                                 id.GetString(), vt::win32::PathForUser(m_dwgPath.str()).c_str());
                return FALSE;
            }
        }
    }

    CString projId;
    ProjIdFromDbId(m_dwgDBID, projId);
    BOOL attached = FALSE;
    if (CQrvProject* project = ProjMgrGet()->GetProject(projId)) {
        project->AddInterface(this);
        m_project = project;
        attached = TRUE;
    } else {
        CQrvProjInfo info;
        unread = FALSE;
        if (ProjDBaseGet()->ProjGet(projId, &info, &unread)) {
            // The project is there but could not be loaded: nothing is deleted.
            CRTraceLog::Get()->Printf("CQrvInterfaceX::OnDwgOpen - project \"%s\" not loaded\n", projId.GetString());
            m_keptWhy.Format("the project of this drawing (%s) could not be loaded", m_dwgDBID.GetString());
        } else if (unread) {
            TellUnread(m_dwgDBID, m_keptWhy);
        } else if (KeptForMissing(m_dwgDBID, m_keptWhy)) {
            // nothing is deleted
        } else {
            AfxMessageBox("The project this drawing was\nassociated has been deleted.", MB_OK);
            if (m_factory)
                m_factory->DataDelete(kQrvDwgDBIDKey);
        }
    }
    // A drawing opened from an automatic save: its pages take the values it holds, so that page
    // and drawing agree again once it is saved.
    if (attached && m_factory && m_factory->FromAutomaticSave())
        m_project->PagesFromRecoveredDwg(m_dwgDBID, m_factory);
    if (attached && PrefRefrDwgOpenGet()) {
        CQrvProjectPortal portal(m_project);
        CQrvWebDlgTmplt dlg(&portal, FALSE, nullptr);
        dlg.DoModal();
    }
    return attached;
}

void CQrvInterfaceX::OnDwgClose()
{
    if (m_project)
        m_project->GetTrxMgr()->OnDwgClose(m_dwgDBID);
}

BOOL CQrvInterfaceX::HasPendingChanges()
{
    if (!m_project)
        return FALSE;
    return m_newDwg || m_project->GetTrxMgr()->HasPending(m_dwgDBID) ? TRUE : FALSE;
}

void CQrvInterfaceX::GetPendingEntities(CStringArray& out)
{
    if (m_project)
        m_project->GetTrxMgr()->CollectPendingEntities(m_dwgDBID, out);
}

BOOL CQrvInterfaceX::OnDwgSaveBegin(const char* path)
{
    m_saveBegun.Empty();
    const CString saved = AbsoluteDwgPath(path);
    if (!m_project || saved.IsEmpty() || (!m_newDwg && saved.Compare(m_dwgPath) != 0))
        return FALSE;
    QrvDBaseSystemErrorClear(); // so that a failure's reason is this save's
    m_saveBegunWritten = m_project->GetTrxMgr()->OnDwgSave(m_dwgDBID);
    m_saveBegun = saved;
    return TRUE;
}

void CQrvInterfaceX::OnDwgSaveAbort()
{
    m_saveBegun.Empty();
}

void CQrvInterfaceX::OnDwgSave(const char* path)
{
    const CString saved = AbsoluteDwgPath(path);
    const BOOL begun = !m_saveBegun.IsEmpty() && path && m_saveBegun.Compare(saved) == 0;
    m_saveBegun.Empty();
    if (!m_project)
        return;
    if (!begun)
        QrvDBaseSystemErrorClear(); // so that a failure's reason is this save's
    CQrvTrxMgr* trx = m_project->GetTrxMgr();
    // The changes, unless the save wrote them before the file (OnDwgSaveBegin).
    auto writeChanges = [&]() { return begun ? m_saveBegunWritten : trx->OnDwgSave(m_dwgDBID); };
    BOOL written = TRUE;
    if (m_newDwg) {
        written = writeChanges();
        m_dwgPath = saved;
        CQrvDwgInfo dwg;
        dwg.DwgDBID = m_dwgDBID;
        dwg.Pathname = m_dwgPath;
        // Registered only once the record is really stored: else the next save tries again.
        if (ProjDBaseGet()->DwgPut(&dwg))
            m_newDwg = 0;
        else
            written = FALSE;
    } else if (saved.Compare(m_dwgPath) == 0) {
        written = writeChanges();
    } else {
        CQrvResourceGuard guard(GetResourceModule());
        CQrvDlgDwgSaveAs dlg(m_dwgPath, saved, nullptr);
        const int choice = dlg.DoModal() == IDOK ? dlg.m_choice : -1;
        switch (choice) {
        case 0: { // the information stays with the old file
            trx->OnDwgClose(m_dwgDBID);
            if (m_factory) {
                m_factory->DataDelete(kQrvDwgDBIDKey);
                m_factory->SetButtonState(cmdOnOff, 1, 0);
            }
            CQrvProject* project = m_project;
            project->OnDwgOff(this);
            project->CloseAllAndUnload();
            project->RemoveInterface(this);
            m_project = nullptr;
            break;
        }
        case 1: { // the information moves to the new file
            written = trx->OnDwgSave(m_dwgDBID);
            if (CCadFactory* old = OpenCadFactory(m_dwgPath)) {
                old->DataDelete(kQrvDwgDBIDKey);
                delete old; // stores the old file
            }
            m_dwgPath = saved;
            CQrvDwgInfo dwg;
            dwg.DwgDBID = m_dwgDBID;
            dwg.Pathname = m_dwgPath;
            if (!ProjDBaseGet()->DwgPut(&dwg))
                written = FALSE;
            break;
        }
        case 2:
            if (!SaveAsCopy(saved, dlg.m_otherProject))
                written = FALSE;
            break;
        default:
            break;
        }
    }
    // Why the writes failed, taken before the file's checkpoint below meets errors of its own.
    const CString trouble = written ? CString() : QrvDBaseWriteTrouble(QrvDBaseSystemError());
    FileHoldsTheSave(!written);
    if (!written) {
        CRTraceLog::Get()->Printf("CQrvInterfaceX::OnDwgSave - changes of \"%s\" kept pending: %s\n",
                                  m_dwgDBID.GetString(), trouble.GetString());
        if (trouble.IsEmpty()) {
            AfxMessageBox(kNotWritten, MB_OK);
        } else {
            CQrvDBase* db = ProjDBaseGet()->DBaseGet();
            CString text;
            text.Format("Some changes could not be written to the project database.\n%s:\n%s.\n"
                        "They are kept and written when the drawing is saved again.",
                        db ? vt::win32::PathForUser(db->PathGet().str()).c_str() : "", trouble.GetString());
            AfxMessageBox(text, MB_OK);
        }
    }

    if (!m_project || !PrefUpldDwgSaveGet() || !m_project->IsSaved())
        return;
    CQrvProjectPortal portal(m_project);
    CQrvSpecMgr uploads(&portal);
    if (!uploads.ProjInfoCheck())
        return;
    BOOL uploaded;
    {
        vt::win32::WaitCursor wait;
        uploaded = uploads.WksUpload();
    }
    if (!uploaded)
        AfxMessageBox("Upload to QRV-Online failed", MB_OK);
}

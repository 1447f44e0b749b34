// xqrvEditorReactor.cpp: command-end and save notifications turned into data-manager work.
#include "cad/xqrvEditorReactor.h"

#include <strings.h>

#include <string>
#include <unordered_set>

#include "cad/AcadUtils/ArxDbgAppXdata.h"
#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CFilePath.h"
#include "cad/CadAppServices.h"
#include "cad/DocLock.h"
#include "cad/XdataTags.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvUiSeam.h"
#include "foundation/CRTraceLog.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/host/acdbDbmod.h"
#include "platform/host/aced.h"
#include "platform/win32/sync.h"

namespace {

// The installed services while command events are enabled, or null.
CadAppServices* ActiveServices()
{
    CadAppServices* s = CadAppServicesGet();
    return s && s->commandEventsEnabled ? s : nullptr;
}

void ProcessQueue()
{
    if (CadAppServices* s = ActiveServices()) s->ProcessChangeQueue();
}

// Takes the entity's posted mark back (1 becomes 0) or gives a mark taken back again (0
// becomes 1); an entity without the mark is left alone. True when the mark changed.
bool SetPostedMark(AcDbDatabase* db, const CString& handle, bool posted)
{
    AcDbObjectId id;
    if (ArxDbgUtils::handleTextToObjectId(db, handle, id, false) != Acad::eOk) return false;
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) return false;
    ArxDbgAppXdata xdata(kXdataAppName, db);
    xdata.readFromObject(entity);
    int value = 0;
    bool changed = false;
    if (xdata.getShortByTag(XdataTag::kPosted, value, false) && (value != 0) != posted &&
        entity->upgradeOpen() == Acad::eOk) {
        xdata.setShortByTag(XdataTag::kPosted, posted ? 1 : 0);
        changed = xdata.writeToObject(entity) == Acad::eOk;
    }
    entity->close();
    return changed;
}

// Sets the posted marks to what the project database holds: the entities of `pending` (whose
// assignments are not stored) lose their mark, those of `given` that are not pending get back a
// mark taken earlier. The drawing's change mark is the caller's. True when a mark changed.
bool MarksMatchStore(AcDbDatabase* db, const CStringArray& pending, const CStringArray& given)
{
    CommandEventsOff quiet;
    ChangeTrackingPause pause;
    DocLock lock(db);
    bool marksChanged = false;
    std::unordered_set<std::string> still;
    for (INT_PTR i = 0; i < pending.GetSize(); ++i) {
        still.insert(pending[i].GetString());
        if (SetPostedMark(db, pending[i], false)) marksChanged = true;
    }
    for (INT_PTR i = 0; i < given.GetSize(); ++i)
        if (!still.count(given[i].GetString()) && SetPostedMark(db, given[i], true)) marksChanged = true;
    return marksChanged;
}

// The same, leaving the drawing's change mark as it was (a save is about to write the file).
void MarksMatchStoreBeforeWrite(AcDbDatabase* db, const CStringArray& pending, const CStringArray& given)
{
    const short changedBefore = acdbSetDbmod(db, 0);
    MarksMatchStore(db, pending, given);
    acdbSetDbmod(db, changedBefore);
}

// After a save whose changes were written to the project database only after the file (a save
// under another name, whose question comes after the write): the file went out with no mark
// whose assignments were not stored; the marks of those now stored are given back and the file
// written again (should that write fail, the file lacks marks, never assignments). While
// changes are pending the drawing stays marked changed, so that closing it or quitting asks
// for a save, which writes them.
void KeepPostedMarksTrue(AcDbDatabase* db, const char* file, CQrvInterfaceX* iface, const CString& dwgDBID,
                         const CStringArray& pendingBefore)
{
    const bool same = iface->GetProject() && iface->GetDwgDBID().Compare(dwgDBID) == 0;
    CStringArray pendingAfter;
    if (same) iface->GetPendingEntities(pendingAfter);
    const bool pending = same && iface->HasPendingChanges();
    if (!pending && (!same || pendingBefore.IsEmpty())) return;

    const short changedBefore = acdbSetDbmod(db, 0);
    const bool marksChanged = MarksMatchStore(db, pendingAfter, pendingBefore);
    bool fileTrue = true;
    if (marksChanged && db->saveAs(file) != Acad::eOk) {
        fileTrue = false;
        CRTraceLog::Get()->Printf("xqrvEditorReactor::saveComplete - posted marks not written to %s: %s\n", file,
                                  db->vtLastFileError());
        acutPrintf("\nCannot save %s: %s\n", file, db->vtLastFileError());
    }
    acdbSetDbmod(db, changedBefore || pending || !fileTrue ? 1 : 0);
}

bool IsAutosaveName(const ACHAR* name)
{
    return CFilePath(name).extension.CompareNoCase("sv$") == 0;
}

} // namespace

xqrvEditorReactor::xqrvEditorReactor(bool autoInitAndRelease) : m_autoInitAndRelease(autoInitAndRelease)
{
    if (!m_autoInitAndRelease) return;
    if (AcEditor* ed = editor())
        ed->addReactor(this);
    else
        m_autoInitAndRelease = false;
}

xqrvEditorReactor::~xqrvEditorReactor()
{
    if (!m_autoInitAndRelease) return;
    if (AcEditor* ed = editor()) ed->removeReactor(this);
}

AcEditor* xqrvEditorReactor::editor() const
{
    return acedEditor;
}

bool xqrvEditorReactor::isAttached() const
{
    return m_autoInitAndRelease;
}

void xqrvEditorReactor::dwgFileOpened(AcDbDatabase*, ACHAR*)
{
    if (ActiveServices()) acutPrintf("\ndwgFileOpened");
}

void xqrvEditorReactor::beginSave(AcDbDatabase* db, const ACHAR* pIntendedName)
{
    m_save = SaveUnderWay{};
    CadAppServices* s = ActiveServices();
    if (!s || !db || !pIntendedName) return;
    CQrvInterfaceX* iface = s->getInterface();
    if (IsAutosaveName(pIntendedName)) {
        // An automatic save is a copy, not a save of the drawing: its changes stay pending, and
        // the copy goes out marking only the entities whose assignments are stored, as every
        // file does (a copy recovered later posts the others again, never holds a door posted
        // in it alone). The marks come back once the copy is written.
        m_autosave.db = nullptr;
        m_autosave.takenBack.RemoveAll();
        if (!iface || !iface->GetProject()) return;
        iface->GetPendingEntities(m_autosave.takenBack);
        if (m_autosave.takenBack.IsEmpty()) return;
        m_autosave.db = db;
        MarksMatchStoreBeforeWrite(db, m_autosave.takenBack, CStringArray());
        return;
    }
    if (!iface || !iface->GetProject()) return;
    m_save.db = db;
    m_save.dwgDBID = iface->GetDwgDBID();
    CStringArray pendingBefore;
    iface->GetPendingEntities(pendingBefore);
    if (iface->OnDwgSaveBegin(pIntendedName)) {
        // Written now: the one write of the file marks exactly the entities whose assignments
        // are stored.
        m_save.written = true;
        CStringArray pendingAfter;
        iface->GetPendingEntities(pendingAfter);
        MarksMatchStoreBeforeWrite(db, pendingAfter, pendingBefore);
    } else {
        // Written after the file: no entity goes into it marked before its assignments are.
        MarksMatchStoreBeforeWrite(db, pendingBefore, CStringArray());
        for (INT_PTR i = 0; i < pendingBefore.GetSize(); ++i) m_save.takenBack.push_back(pendingBefore[i]);
    }
}

void xqrvEditorReactor::giveBackAutosaveMarks(AcDbDatabase* db)
{
    if (!db || m_autosave.db != db) return;
    MarksMatchStoreBeforeWrite(db, CStringArray(), m_autosave.takenBack);
    m_autosave.db = nullptr;
    m_autosave.takenBack.RemoveAll();
}

void xqrvEditorReactor::abortSave(AcDbDatabase* db)
{
    giveBackAutosaveMarks(db);
    if (m_save.db != db) return;
    m_save = SaveUnderWay{};
    if (CadAppServices* s = ActiveServices())
        if (CQrvInterfaceX* iface = s->getInterface()) iface->OnDwgSaveAbort();
}

void xqrvEditorReactor::saveComplete(AcDbDatabase* db, const ACHAR* pActualName)
{
    giveBackAutosaveMarks(db);
    SaveUnderWay begun;
    if (m_save.db == db) begun = m_save;
    m_save = SaveUnderWay{};
    CadAppServices* s = ActiveServices();
    if (!s) return;
    const char* original = db ? db->originalFileName() : nullptr;
    // A drawing made without a template and only ever saved under a name was read from no
    // file: the file it was saved to is its file, and its save applies the changes as any other.
    if (db && (!original || !*original) && db->getFilename(original) != Acad::eOk)
        original = nullptr;
    CQrvInterfaceX* iface = s->getInterface();
    if (!iface || !original || !*original || !pActualName) return;
    Sleep(0);
    // The host's automatic saves write ".sv$" files; only a real save applies the changes.
    if (IsAutosaveName(pActualName)) return;
    const CString dwgDBID = iface->GetDwgDBID();
    if (begun.written && begun.dwgDBID.Compare(dwgDBID) == 0) {
        iface->OnDwgSave(pActualName); // the changes are written; the rest of the save's work
        // While changes are pending the drawing counts as changed: closing or quitting asks.
        if (iface->GetProject() && iface->GetDwgDBID().Compare(dwgDBID) == 0 && iface->HasPendingChanges())
            acdbSetDbmod(db, 1);
        return;
    }
    CStringArray pendingBefore;
    iface->GetPendingEntities(pendingBefore);
    if (begun.dwgDBID.Compare(dwgDBID) == 0)
        for (const CString& handle : begun.takenBack) pendingBefore.Add(handle);
    iface->OnDwgSave(pActualName);
    KeepPostedMarksTrue(db, pActualName, iface, dwgDBID, pendingBefore);
}

// A save of the drawing first asks about the data manager's unsaved edits (the page editors'
// typed values), so that those the user keeps go into this save.
void xqrvEditorReactor::commandWillStart(const ACHAR* cmdStr)
{
    if (!cmdStr || (strcasecmp(cmdStr, "QSAVE") != 0 && strcasecmp(cmdStr, "SAVE") != 0 &&
                    strcasecmp(cmdStr, "SAVEAS") != 0))
        return;
    CadAppServices* s = ActiveServices();
    CQrvInterfaceX* iface = s ? s->getInterface() : nullptr;
    if (CQrvProject* project = iface ? iface->GetProject() : nullptr)
        project->SaveWindowEdits(QrvEditsAsk);
}

// Before the host asks whether to save a drawing it closes, the data manager's unsaved edits
// are asked about: Yes stores them as changes of the drawing (which then counts as changed, so
// that the host asks), No drops them, Cancel keeps the drawing open with them.
void xqrvEditorReactor::beginDocClose(AcDbDatabase*)
{
    CadAppServices* s = ActiveServices();
    CQrvInterfaceX* iface = s ? s->getInterface() : nullptr;
    CQrvProject* project = iface ? iface->GetProject() : nullptr;
    if (project && !project->SaveWindowEdits(QrvEditsLeaving))
        veto();
}

// The host ends on a signal: the unsaved edits of every project's windows are stored as Yes
// would store them (as changes of their open drawings, which the automatic saves then keep);
// those that cannot be are said to be lost.
void xqrvEditorReactor::vtEndingOnSignal()
{
    if (!CadAppServicesGet())
        return;
    CQrvProjMgr* mgr = ProjMgrGet();
    for (INT_PTR i = 0; mgr && i < mgr->Projects().GetSize(); ++i) {
        CQrvProject* project = mgr->Projects()[i];
        if (!project->SaveWindowEdits(QrvEditsUnasked))
            acutPrintf("\nUnsaved edits in the data manager's windows of project %s could not be kept: they are "
                       "lost.\n",
                       project->GetProjDBID().GetString());
    }
}

void xqrvEditorReactor::commandEnded(const ACHAR* cmdStr)
{
    if (!ActiveServices()) return;
    if (cmdStr && strcasecmp(cmdStr, "COPY") == 0) ArxDbgUtils::sendCommandToCurrentDocument("_NoteModified", false);
    ProcessQueue();
}

void xqrvEditorReactor::unknownCommand(const ACHAR*, AcDbVoidPtrArray*)
{
    ProcessQueue();
}

void xqrvEditorReactor::commandCancelled(const ACHAR*)
{
    ProcessQueue();
}

void xqrvEditorReactor::commandFailed(const ACHAR*)
{
    ProcessQueue();
}

void xqrvEditorReactor::cmdIUnkModified(const ACHAR*)
{
    ProcessQueue();
}

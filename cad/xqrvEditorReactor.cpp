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

// After the data manager's part of a save: an entity is marked posted in the saved file only
// when its assignments are in the project database. Entities whose assignments the save could
// not write lose their mark; those whose assignments were pending before the save and are
// written now get back a mark taken earlier. When a mark changed, the file is written again.
// While changes are pending the drawing stays marked changed, so that closing it or quitting
// asks for a save, which writes them.
void KeepPostedMarksTrue(AcDbDatabase* db, const char* file, CQrvInterfaceX* iface, const CString& dwgDBID,
                         const CStringArray& pendingBefore)
{
    const bool same = iface->GetProject() && iface->GetDwgDBID().Compare(dwgDBID) == 0;
    CStringArray pendingAfter;
    if (same) iface->GetPendingEntities(pendingAfter);
    const bool pending = same && iface->HasPendingChanges();
    if (!pending && (!same || pendingBefore.IsEmpty())) return;

    const short changedBefore = acdbSetDbmod(db, 0);
    bool marksChanged = false;
    {
        CommandEventsOff quiet;
        ChangeTrackingPause pause;
        DocLock lock(db);
        std::unordered_set<std::string> still;
        for (INT_PTR i = 0; i < pendingAfter.GetSize(); ++i) {
            still.insert(pendingAfter[i].GetString());
            if (SetPostedMark(db, pendingAfter[i], false)) marksChanged = true;
        }
        for (INT_PTR i = 0; i < pendingBefore.GetSize(); ++i)
            if (!still.count(pendingBefore[i].GetString()) && SetPostedMark(db, pendingBefore[i], true))
                marksChanged = true;
    }
    bool fileTrue = true;
    if (marksChanged && db->saveAs(file) != Acad::eOk) {
        fileTrue = false;
        CRTraceLog::Get()->Printf("xqrvEditorReactor::saveComplete - posted marks not written to %s: %s\n", file,
                                  db->vtLastFileError());
        acutPrintf("\nCannot save %s: %s\n", file, db->vtLastFileError());
    }
    acdbSetDbmod(db, changedBefore || pending || !fileTrue ? 1 : 0);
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

void xqrvEditorReactor::saveComplete(AcDbDatabase* db, const ACHAR* pActualName)
{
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
    CFilePath path(pActualName);
    // The host's automatic saves write ".sv$" files; only a real save applies the changes.
    if (path.extension.CompareNoCase("sv$") == 0) return;
    CStringArray pendingBefore;
    iface->GetPendingEntities(pendingBefore);
    const CString dwgDBID = iface->GetDwgDBID();
    iface->OnDwgSave(pActualName);
    KeepPostedMarksTrue(db, pActualName, iface, dwgDBID, pendingBefore);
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

// xqrvEditorReactor.cpp: command-end and save notifications turned into data-manager work.
#include "cad/xqrvEditorReactor.h"

#include <strings.h>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CFilePath.h"
#include "cad/CadAppServices.h"
#include "coordination/CQrvInterfaceX.h"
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
    if (path.extension.CompareNoCase("sv$") != 0) iface->OnDwgSave(pActualName);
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

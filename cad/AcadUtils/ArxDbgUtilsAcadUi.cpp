// ArxDbgUtilsAcadUi.cpp: status reports, message boxes, entity names and handles, picking one
// entity, queuing a command and reading a real system variable.
#include "cad/AcadUtils/ArxDbgUtils.h"

#include "platform/arx/AcDbEntity.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/aced.h"
#include "platform/win32/ui.h"

namespace ArxDbgUtils {

// Puts the host's editor calls behind functions that answer statuses, texts or opened entities.
// Failure texts all come from statusText and go to the command line or into a warning box. Picking
// builds up in steps: the picked name becomes an object id, the id becomes an open entity, and the
// handle variant reads the text and closes the entity again.
const char* statusText(Acad::ErrorStatus es)
{
    return acadErrorStatusText(es);
}

void printStatusError(Acad::ErrorStatus es)
{
    if (es == Acad::eOk) return;
    acutPrintf("\nARX ERROR: %s", statusText(es));
}

void alertStatusError(Acad::ErrorStatus es)
{
    if (es == Acad::eOk) return;
    CString text;
    text.Format("ARX ERROR: %s", statusText(es));
    showWarningBox(text);
}

UINT showWarningBox(const char* text)
{
    return static_cast<UINT>(AfxMessageBox(text ? text : "", MB_OK | MB_ICONWARNING));
}

UINT showErrorBox(const char* text)
{
    return static_cast<UINT>(AfxMessageBox(text ? text : "", MB_OK | MB_ICONERROR));
}

Acad::ErrorStatus enameToObjectId(const ads_name ent, AcDbObjectId& objId)
{
    Acad::ErrorStatus es = acdbGetObjectId(objId, ent);
    if (es != Acad::eOk) printStatusError(es);
    return es;
}

const char* objectHandleText(const AcDbObject* obj, CString& str)
{
    AcDbHandle handle;
    obj->getAcDbHandle(handle);
    // A handle has 64 bits, so at most 16 hexadecimal digits and the end mark have to fit.
    char buf[20];
    handle.getIntoAsciiBuffer(buf, sizeof buf);
    str = buf;
    return str;
}

AcDbEntity* pickEntity(const char* prompt, AcDb::OpenMode openMode)
{
    ads_name ent;
    ads_point pt;
    if (acedEntSel(prompt ? prompt : "\nSelect an entity: ", ent, pt) != RTNORM) {
        acutPrintf("\nNothing selected.");
        return nullptr;
    }
    AcDbObjectId id;
    // enameToObjectId has already printed the reason, so nothing is added here.
    if (enameToObjectId(ent, id) != Acad::eOk) return nullptr;
    AcDbEntity* entity = nullptr;
    Acad::ErrorStatus es = acdbOpenAcDbEntity(entity, id, openMode, false);
    if (es != Acad::eOk) {
        printStatusError(es);
        return nullptr;
    }
    return entity;
}

bool pickEntityHandleText(const char* prompt, CString& out)
{
    AcDbEntity* entity = pickEntity(prompt, AcDb::kForRead);
    if (!entity) return false;
    objectHandleText(entity, out);
    // An entity left open for read would block a later open for write.
    entity->close();
    return true;
}

void sendCommandToCurrentDocument(const CString& cmd, bool wrapUpInactiveDoc)
{
    if (cmd.IsEmpty()) return;
    CString text = cmd;
    // The line end acts as the Enter key; without it the command would wait unfinished on the
    // command line.
    text += "\n";
    AcApDocManager* mgr = acDocManagerPtr();
    // The first flag leaves the activation of documents alone and the last one echoes the text.
    // Without a document manager the status becomes eInvalidInput, which the call below prints; on
    // success that call prints nothing.
    Acad::ErrorStatus es = mgr ? mgr->sendStringToExecute(mgr->curDocument(), text, false, wrapUpInactiveDoc, true)
                               : Acad::eInvalidInput;
    printStatusError(es);
}

Acad::ErrorStatus getRealSysVar(const char* varName, double& val)
{
    resbuf rb;
    if (acedGetVar(varName, &rb) != RTNORM) return Acad::eInvalidInput;
    val = rb.resval.rreal;
    return Acad::eOk;
}

} // namespace ArxDbgUtils

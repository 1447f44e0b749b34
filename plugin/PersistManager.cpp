// PersistManager.cpp: the drawing's persistent reactor found or made, attached to the objects
// it watches, and one recorded label's frame rebuilt for NoteModified.
#include "plugin/PersistManager.h"

#include "cad/AcadUtils/ArxDbgDocLockWrite.h"
#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CDropString.h"
#include "cad/CheckStatus.h"
#include "cad/XdataTags.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "plugin/ArxDbgPersistentObjReactor.h"

AcDbObjectIdArray ModifiedNoteIds;
bool InNoteModified = false;

namespace {

constexpr const char* kSource = "PersistManager";
constexpr const char* kDictionary = "ARXDBG_PERSISTENT_REACTORS";
constexpr const char* kEntry = "ARXDBG_PERSISTENT_OBJ_REACTOR";

} // namespace

AcDbObjectId GetPersistentReactor(AcDbDatabase* db, bool create)
{
    AcDbObjectId reactorId;
    if (AcDbDictionary* dict = ArxDbgUtils::openNamedDictionaryEntry(kDictionary, db)) {
        const bool found = dict->getAt(kEntry, reactorId) == Acad::eOk;
        dict->close();
        if (found)
            return reactorId;
    }
    if (!create)
        return AcDbObjectId::kNull;
    AcDbDictionary* dict = ArxDbgUtils::openOrCreateNamedDictionaryEntry(kDictionary, true, db);
    if (!dict)
        return AcDbObjectId::kNull;
    ArxDbgPersistentObjReactor* reactor = new ArxDbgPersistentObjReactor();
    Acad::ErrorStatus es = CheckStatus(kSource, 192, dict->setAt(kEntry, reactor, reactorId));
    if (es == Acad::eOk) {
        reactor->close();
        dict->close();
        return reactorId;
    }
    ArxDbgUtils::printStatusError(es);
    ArxDbgUtils::showWarningBox("ERROR: Could not add entry to dictionary.");
    delete reactor;
    dict->close();
    return AcDbObjectId::kNull;
}

bool HasPersistentReactor(AcDbObject* obj, AcDbObjectId reactorId)
{
    AcDbVoidPtrArray* reactors = obj ? obj->reactors() : nullptr;
    if (!reactors || reactorId.isNull())
        return false;
    for (void* r : *reactors)
        if (acdbIsPersistentReactor(r) && acdbPersistentReactorObjectId(r) == reactorId)
            return true;
    return false;
}

void AttachPersistentReactor(AcDbObjectId objId)
{
    ArxDbgDocLockWrite docLock;
    Acad::ErrorStatus es = CheckStatus(kSource, 111, docLock.lockDocumentOf(objId.database()));
    if (es != Acad::eOk) {
        ArxDbgUtils::alertStatusError(es);
        return;
    }
    AcDbObject* obj = nullptr;
    es = CheckStatus(kSource, 113, acdbOpenObject(obj, objId, AcDb::kForWrite, true));
    if (es != Acad::eOk) {
        ArxDbgUtils::printStatusError(es);
        return;
    }
    AcDbObjectId reactorId = GetPersistentReactor(objId.database(), true);
    if (reactorId.isNull()) {
        // No reactor could be made: the object goes unwatched.
    } else if (HasPersistentReactor(obj, reactorId)) {
        ArxDbgUtils::showWarningBox("That object already has the reactor attached.");
    } else {
        obj->addPersistentReactor(reactorId);
        ArxDbgPersistentObjReactor* reactor = nullptr;
        es = CheckStatus(kSource, 123, acdbOpenObject(reactor, reactorId, AcDb::kForWrite));
        if (es == Acad::eOk) {
            reactor->AddAttachedId(objId);
            reactor->close();
        } else {
            CString text;
            text.Format("ERROR: Could not update backward reference in reactor: (%s)", ArxDbgUtils::statusText(es));
            ArxDbgUtils::showErrorBox(text);
        }
    }
    obj->close();
}

bool ProcessNoteModified(AcDbObjectId labelId)
{
    InNoteModified = true;
    CString handle;
    Acad::ErrorStatus es = Acad::eOk;
    ArxDbgUtils::objectIdToHandleText(labelId, handle, &es);
    if (es != Acad::eOk)
        return false;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    CString frame;
    {
        CDropStringFromHandleStr label(db, handle);
        if (!label.GetFrameHandle(frame))
            frame = "0000";
    }
    if (frame != "0000") {
        AcDbObjectId frameId;
        if (ArxDbgUtils::handleTextToObjectId(db, frame, frameId) != Acad::eOk)
            return false;
        AcDbObject* obj = nullptr;
        if (acdbOpenObject(obj, frameId, AcDb::kForWrite, true) == Acad::eOk) {
            // A frame is erased only when it belongs to this label (or says nothing of its
            // label): a frame that names another label stays.
            std::unique_ptr<ArxDbgAppXdata> xdata = ReadAppXdata(obj, db);
            CString owner;
            if (!(xdata && xdata->getStringByTag(XdataTag::kFrameOwner, owner, false)) || owner.IsEmpty() ||
                owner == handle)
                obj->erase();
            obj->close();
        }
    }
    RebuildNoteFrame(db, handle);
    return true;
}

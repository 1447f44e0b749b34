// PersistManager.cpp: the drawing's persistent reactor found or made, attached to the objects
// it watches, and one recorded label's frame rebuilt for NoteModified.
#include "plugin/PersistManager.h"

#include "cad/AcadUtils/ArxDbgDocLockWrite.h"
#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CDropString.h"
#include "cad/CheckStatus.h"
#include "cad/XdataTags.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "plugin/ArxDbgPersistentObjReactor.h"

AcDbObjectIdArray ModifiedNoteIds;
bool InNoteModified = false;

namespace {

constexpr const char* kSource = "PersistManager";
constexpr const char* kDictionary = "ARXDBG_PERSISTENT_REACTORS";
constexpr const char* kEntry = "ARXDBG_PERSISTENT_OBJ_REACTOR";

// Whether the entity (open) is the label's frame: one of the kinds frames are made of, in the
// label's space, with its tag 0 naming the label. A label's tag 3 is plain text that another
// tool or a damaged copy may point anywhere (another label, a block record, a stranger's
// circle); nothing but the label's own frame may be erased through it.
bool IsFrameOfLabel(AcDbDatabase* db, AcDbEntity* frame, AcDbObjectId labelId)
{
    if (!AcDbCircle::cast(frame) && !AcDbEllipse::cast(frame) && !AcDbPolyline::cast(frame))
        return false;
    AcDbEntity* label = nullptr;
    if (acdbOpenAcDbEntity(label, labelId, AcDb::kForRead) != Acad::eOk)
        return false;
    const bool sameSpace = label->ownerId() == frame->ownerId();
    label->close();
    std::unique_ptr<ArxDbgAppXdata> xdata = ReadAppXdata(frame, db);
    CString owner;
    AcDbObjectId ownerId;
    return sameSpace && xdata && xdata->getStringByTag(XdataTag::kFrameOwner, owner, false) &&
           ArxDbgUtils::handleTextToObjectId(db, owner, ownerId, false) == Acad::eOk && ownerId == labelId;
}

// Erases the object the label's frame handle names when it is the label's frame; anything else
// is left as it is.
void EraseOwnFrame(AcDbDatabase* db, AcDbObjectId labelId, AcDbObjectId frameId)
{
    AcDbEntity* frame = nullptr;
    if (acdbOpenAcDbEntity(frame, frameId, AcDb::kForRead) != Acad::eOk)
        return;
    if (IsFrameOfLabel(db, frame, labelId) && frame->upgradeOpen() == Acad::eOk)
        frame->erase();
    frame->close();
}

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
        EraseOwnFrame(db, labelId, frameId);
    }
    RebuildNoteFrame(db, handle);
    return true;
}

// ArxDbgPersistentObjReactor.cpp: the persistent reactor object, its filing and the two
// notifications it acts on.
#include "plugin/ArxDbgPersistentObjReactor.h"

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CheckStatus.h"
#include "platform/arx/AcDbFiler.h"
#include "plugin/PersistManager.h"

// Keeps a list of watched object ids that is saved with the drawing, and turns copies and closes
// of those objects into entries in ModifiedNoteIds. Both filing pairs move the same list: the out
// methods write what LiveIds returns, the in methods empty m_attachedIds and refill it without
// null ids. A copy enters the list through AddAttachedId, while a close leaves the list alone and
// sends a command. InNoteModified silences both notifications.
ACRX_DXF_DEFINE_MEMBERS(ArxDbgPersistentObjReactor, AcDbObject, 25, 76, 0, ARXDBG_PERSISTENT_OBJ_REACTOR, ArxDbg)

namespace {

constexpr const char* kSource = "ArxDbgPersistentObjReactor";
constexpr int16_t kVersion = 0;

} // namespace

const AcDbObjectIdArray& ArxDbgPersistentObjReactor::AttachedIds() const
{
    assertReadEnabled();
    return m_attachedIds;
}

AcDbObjectIdArray ArxDbgPersistentObjReactor::LiveIds() const
{
    AcDbObjectIdArray live;
    for (const AcDbObjectId& id : m_attachedIds)
        if (!id.isErased())
            live.append(id);
    return live;
}

// An id already listed returns before the write check, so that case changes nothing and drops no
// erased ids either. Otherwise the list is rebuilt first: with five ids, two of them erased, it
// shrinks to three and ends with four.
Acad::ErrorStatus ArxDbgPersistentObjReactor::AddAttachedId(const AcDbObjectId& objId)
{
    if (m_attachedIds.contains(objId))
        return Acad::eOk;
    assertWriteEnabled();
    m_attachedIds = LiveIds();
    m_attachedIds.append(objId);
    return Acad::eOk;
}

Acad::ErrorStatus ArxDbgPersistentObjReactor::dwgInFields(AcDbDwgFiler* filer)
{
    assertWriteEnabled();
    Acad::ErrorStatus es = CheckStatus(kSource, 52, AcDbObject::dwgInFields(filer));
    if (es != Acad::eOk)
        return es;
    int16_t version = 0;
    filer->readInt16(&version);
    // Checked before the list is touched, so a refused record leaves m_attachedIds as it was.
    if (version > kVersion)
        return Acad::eMakeMeProxy;
    int32_t count = 0;
    filer->readInt32(&count);
    m_attachedIds.removeAll();
    // The filer status is tested before each read, so a count larger than the data ends at the
    // first failed read instead of running on. A zero or negative count reads no ids.
    for (int32_t i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
        AcDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        if (!id.isNull())
            m_attachedIds.append(id);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus ArxDbgPersistentObjReactor::dwgOutFields(AcDbDwgFiler* filer) const
{
    assertReadEnabled();
    Acad::ErrorStatus es = CheckStatus(kSource, 79, AcDbObject::dwgOutFields(filer));
    if (es != Acad::eOk)
        return es;
    // The count and the loop must use this one filtered copy: the reader takes exactly as many ids
    // as the count announces, so counting m_attachedIds instead would shift everything filed after
    // it.
    AcDbObjectIdArray ids = LiveIds();
    filer->writeInt16(kVersion);
    filer->writeInt32(ids.length());
    for (const AcDbObjectId& id : ids)
        filer->writeSoftPointerId(AcDbSoftPointerId(id));
    return filer->filerStatus();
}

Acad::ErrorStatus ArxDbgPersistentObjReactor::dxfInFields(AcDbDxfFiler* filer)
{
    assertWriteEnabled();
    Acad::ErrorStatus es = CheckStatus(kSource, 98, AcDbObject::dxfInFields(filer));
    if (es != Acad::eOk || !filer->atSubclassData("ArxDbgPersistentObjReactor"))
        return filer->filerStatus();
    m_attachedIds.removeAll();
    resbuf item;
    for (;;) {
        es = filer->readItem(&item);
        if (es == Acad::eEndOfFile)
            break;
        if (CheckStatus(kSource, 106, es) != Acad::eOk)
            return Acad::eInvalidResBuf;
        // The list carries no count in DXF, so the first other group ends it. That item is pushed
        // back for whoever reads next: 330, 330, 100 gives two ids and leaves the 100 unread.
        if (item.restype != 330) {
            filer->pushBackItem();
            break;
        }
        AcDbObjectId id;
        acdbGetObjectId(id, item.resval.rlname);
        if (!id.isNull())
            m_attachedIds.append(id);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus ArxDbgPersistentObjReactor::dxfOutFields(AcDbDxfFiler* filer) const
{
    assertReadEnabled();
    Acad::ErrorStatus es = CheckStatus(kSource, 129, AcDbObject::dxfOutFields(filer));
    if (es != Acad::eOk)
        return es;
    filer->writeString(100, "ArxDbgPersistentObjReactor");
    for (const AcDbObjectId& id : LiveIds())
        if (!id.isNull())
            filer->writeObjectId(330, id);
    return filer->filerStatus();
}

void ArxDbgPersistentObjReactor::cancelled(const AcDbObject*) {}
void ArxDbgPersistentObjReactor::erased(const AcDbObject*, bool) {}
void ArxDbgPersistentObjReactor::goodbye(const AcDbObject*) {}
void ArxDbgPersistentObjReactor::openedForModify(const AcDbObject*) {}
void ArxDbgPersistentObjReactor::modified(const AcDbObject*) {}
void ArxDbgPersistentObjReactor::subObjModified(const AcDbObject*, const AcDbObject*) {}
void ArxDbgPersistentObjReactor::modifyUndone(const AcDbObject*) {}
void ArxDbgPersistentObjReactor::modifiedXData(const AcDbObject*) {}
void ArxDbgPersistentObjReactor::unappended(const AcDbObject*) {}
void ArxDbgPersistentObjReactor::reappended(const AcDbObject*) {}

void ArxDbgPersistentObjReactor::copied(const AcDbObject*, const AcDbObject* newObj)
{
    if (InNoteModified || !newObj || !newObj->database())
        return;
    bool wasWritable = false;
    // The reactor is open only for notification here, while AddAttachedId needs it open for write.
    // When the upgrade fails, the copy is neither watched nor recorded. wasWritable carries the
    // earlier state to downgradeToNotify, so every path after a successful upgrade must reach that
    // call.
    if (CheckStatus(kSource, 161, upgradeFromNotify(wasWritable)) != Acad::eOk)
        return;
    AddAttachedId(newObj->objectId());
    ModifiedNoteIds.append(newObj->objectId());
    downgradeToNotify(wasWritable);
}

void ArxDbgPersistentObjReactor::objectClosed(const AcDbObjectId objId)
{
    if (InNoteModified)
        return;
    // Recorded before the command is sent, so the id is already in ModifiedNoteIds when the
    // command runs. Duplicates are not filtered here: an object closed twice is appended twice.
    ModifiedNoteIds.append(objId);
    ArxDbgUtils::sendCommandToCurrentDocument("_NoteModified", false);
}

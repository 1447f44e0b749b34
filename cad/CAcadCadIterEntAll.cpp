// CAcadCadIterEntAll.cpp: the entity iterators' selection and walk, and the iterator over all
// entities.
#include "cad/CAcadCadIterEntAll.h"

#include <memory>

#include "cad/AcadUtils/ArxDbgSelSet.h"
#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/EntityWrapperFactory.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/host/AcApDocManager.h"

// Gathers entity ids by selection or by walking the current space, then hands them out as wrappers
// from the end of the list. The iterator's constructor chooses the source, and HasNext and GetNext
// consume the list. Ids for which no wrapper can be made are dropped on the way, so callers see
// only usable entities.
void CAcadEntityIdList::SelectAll()
{
    ArxDbgSelSet set;
    if (set.selectAll() == ArxDbgSelSet::kSelected)
        set.collectObjectIds(ids);
}

void CAcadEntityIdList::SelectWithPrompts(const char* addPrompt, const char* removePrompt)
{
    ArxDbgSelSet set;
    if (set.selectWithPrompts(addPrompt, removePrompt, nullptr) == ArxDbgSelSet::kSelected)
        set.collectObjectIds(ids);
}

void CAcadEntityIdList::ListCurrentSpace()
{
    AcDbBlockTableRecord* space = nullptr;
    // Without a database, or when the space cannot be opened, the list simply stays as it was.
    if (!m_db || acdbOpenObject(space, m_db->currentSpaceId(), AcDb::kForRead) != Acad::eOk)
        return;
    AcDbBlockTableRecordIterator* raw = nullptr;
    if (space->newIterator(raw, true, true) == Acad::eOk) {
        // The iterator is freed at the end of this block, before the space it walks is closed.
        std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
        for (; !it->done(); it->step(true, true)) {
            AcDbObjectId id;
            if (it->getEntityId(id) == Acad::eOk)
                ids.append(id);
        }
    }
    space->close();
}

CCadEntity* CAcadEntityIdList::WrapperOf(const AcDbObjectId& id)
{
    CString handle;
    ArxDbgUtils::objectIdToHandleText(id, handle);
    // An erased entity gives an empty handle text, so it gets no wrapper and is skipped by both
    // walking methods.
    if (handle.IsEmpty())
        return nullptr;
    return EntityWrapperFactory(handle, m_db, m_load);
}

// Builds a wrapper only to see whether one can be made, then frees it. The id stays last in the
// list, so the next GetNext returns that same entity with a new wrapper.
BOOL CAcadEntityIdList::HasNext()
{
    while (!ids.isEmpty()) {
        std::unique_ptr<CCadEntity> wrapper(WrapperOf(ids.last()));
        if (wrapper)
            return TRUE;
        ids.removeLast();
    }
    return FALSE;
}

// Works without a HasNext call before it. Ids a, b, c come out as c, b, a, each removed before its
// wrapper is tried; the caller owns the result, and null means the list is used up.
CCadEntity* CAcadEntityIdList::GetNext()
{
    while (!ids.isEmpty()) {
        AcDbObjectId id = ids.last();
        ids.removeLast();
        if (CCadEntity* wrapper = WrapperOf(id))
            return wrapper;
    }
    return nullptr;
}

namespace {

AcDbDatabase* OrWorking(AcDbDatabase* db)
{
    return db ? db : acdbHostApplicationServices()->workingDatabase();
}

// False also when there is no document manager at all, which leads to the direct walk of the
// space.
bool OpenInHost(AcDbDatabase* db)
{
    AcApDocManager* mgr = acDocManagerPtr();
    return mgr && mgr->document(db);
}

} // namespace

CAcadCadIterEntAll::CAcadCadIterEntAll(AcDbDatabase* db) : m_list(OrWorking(db), false)
{
    // Selection needs a document open in the editor; a database without one is listed directly
    // from its current space.
    if (OpenInHost(OrWorking(db)))
        m_list.SelectAll();
    else
        m_list.ListCurrentSpace();
}

CAcadCadIterEntAll::CAcadCadIterEntAll(AcDbDatabase* db, const char* prompt) : m_list(OrWorking(db), false)
{
    // A cancelled or empty selection leaves the list empty, so the iterator ends at once.
    m_list.SelectWithPrompts(prompt, nullptr);
}

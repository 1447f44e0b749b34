// XRefHandler.cpp: the external-reference resolver.
#include "cad/XRefHandler.h"

#include <memory>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CDropString.h"
#include "cad/CheckStatus.h"
#include "cad/NamedData.h"
#include "cad/QRVNonEntDataObject.h"
#include "coordination/CCadFactory.h"
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"

namespace {
// Turns a handle text into an open block reference and follows its block definition to the
// database of the referenced drawing. Both constructors do this at once and leave the outcome in
// the public fields; the other methods work from the database found and do nothing without it. The
// entity stays open for read until the destructor closes it, whereas block records, dictionaries
// and their entries are closed in the method that opens them.
constexpr const char* kSource = "XRefHandler";
}

XRefHandler::XRefHandler(AcDbDatabase* hostDb, const char* handle)
    : hostDatabase(hostDb), blockRefHandle(handle ? handle : "")
{
    Resolve();
    if (xrefDatabase)
        ReadDwgDBID();
}

XRefHandler::XRefHandler(AcDbDatabase* hostDb, const char* handle, const char* inner)
    : hostDatabase(hostDb), blockRefHandle(handle ? handle : ""), innerHandle(inner ? inner : "")
{
    Resolve();
}

XRefHandler::~XRefHandler()
{
    if (blockRef)
        blockRef->close();
}

void XRefHandler::Resolve()
{
    AcDbObjectId id;
    status = ArxDbgUtils::handleTextToObjectId(hostDatabase, blockRefHandle, id, false);
    if (CheckStatus(kSource, 131, status) != Acad::eOk)
        return;
    AcDbEntity* entity = nullptr;
    status = acdbOpenAcDbEntity(entity, id, AcDb::kForRead);
    // Stored before the type check below, so that the destructor also closes an entity that turns
    // out to be no block reference.
    if (CheckStatus(kSource, 139, status) == Acad::eOk)
        blockRef = entity;
    AcDbBlockReference* ref = AcDbBlockReference::cast(blockRef);
    if (!ref) {
        status = static_cast<Acad::ErrorStatus>(2);
        return;
    }
    AcDbBlockTableRecord* block = nullptr;
    status = acdbOpenObject(block, ref->blockTableRecord(), AcDb::kForRead);
    // Only this failure is reported; the others end the resolution silently and can be seen in the
    // status alone.
    if (status == Acad::eWasOpenForWrite)
        CheckStatus(kSource, 98, status);
    if (status != Acad::eOk)
        return;
    // An ordinary block skips this and keeps the null database with status eOk, so callers have to
    // test the database as well as the status.
    if (block->isFromExternalReference())
        xrefDatabase = block->xrefDatabase(false);
    block->close();
}

void XRefHandler::ReadDwgDBID()
{
    // Looked up only: the referenced drawing is never changed, not even in memory.
    AcDbDictionary* dict = ArxDbgUtils::openNamedDictionaryEntry(kNamedDataDictionary, xrefDatabase);
    if (!dict)
        return;
    std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
    for (; it && !it->done(); it->next()) {
        if (CString(it->name()).Compare(kQrvDwgDBIDKey) != 0)
            continue;
        AcDbObject* obj = nullptr;
        if (it->getObject(obj, AcDb::kForRead) != Acad::eOk)
            continue;
        // An entry of another class leaves the id empty, but it was opened all the same and must
        // be closed below.
        if (QRVNonEntDataObject* entry = QRVNonEntDataObject::cast(obj))
            entry->GetValue(xrefDwgDBID);
        obj->close();
    }
    dict->close();
}

int XRefHandler::CollectNoteHandles()
{
    if (!xrefDatabase)
        return static_cast<int>(noteHandles.GetSize());
    AcDbObjectId spaceId =
        ArxDbgUtils::isPaperSpaceActive(xrefDatabase) ? xrefDatabase->paperSpaceId() : xrefDatabase->modelSpaceId();
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, spaceId, AcDb::kForRead) != Acad::eOk)
        return static_cast<int>(noteHandles.GetSize());
    AcDbBlockTableRecordIterator* raw = nullptr;
    // The first flag starts at the beginning and the second skips erased entities; step() repeats
    // both so that the whole walk follows the same rule. The iterator belongs to the caller, hence
    // the unique_ptr.
    if (space->newIterator(raw, true, true) == Acad::eOk) {
        std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
        for (; !it->done(); it->step(true, true)) {
            AcDbObjectId id;
            if (it->getEntityId(id) != Acad::eOk)
                continue;
            CString handle;
            ArxDbgUtils::objectIdToHandleText(id, handle);
            if (!handle.IsEmpty() && IsKeynoteLabel(xrefDatabase, handle))
                noteHandles.Add(handle);
        }
    }
    space->close();
    // The list is not emptied first, so the answer is its whole size: 3 labels found on top of 2
    // already listed give 5.
    return static_cast<int>(noteHandles.GetSize());
}

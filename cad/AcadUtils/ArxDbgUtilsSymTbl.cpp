// ArxDbgUtilsSymTbl.cpp: the current space of a drawing, opened or appended to.
#include "cad/AcadUtils/ArxDbgUtils.h"

#include "cad/CheckStatus.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/host/aced.h"

namespace ArxDbgUtils {

// Opens the block table record of the current space and adds entities to it. The append functions
// share appendTo, which opens the space for write, appends, reports a failure and closes the space
// again. After a successful append the entity is still open; appendAndClose also closes it.
AcDbBlockTableRecord* openCurrentSpace(AcDb::OpenMode openMode, AcDbDatabase* db)
{
    if (!db) return nullptr;
    AcDbBlockTableRecord* space = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(space, db->currentSpaceId(), openMode, false);
    // Only this status is reported here; other failures show just as a null result.
    if (es == Acad::eWasOpenForWrite) CheckStatus("AcadUtils\\ArxDbgUtilsSymTbl", 596, es);
    return es == Acad::eOk ? space : nullptr;
}

namespace {
Acad::ErrorStatus appendTo(AcDbEntity* ent, AcDbObjectId* objId, AcDbDatabase* db)
{
    if (!ent) return Acad::eInvalidInput;
    AcDbBlockTableRecord* space = openCurrentSpace(AcDb::kForWrite, db);
    if (!space) return Acad::eInvalidInput;
    // A local id keeps the caller's unchanged when the append fails.
    AcDbObjectId id;
    Acad::ErrorStatus es = objId ? space->appendAcDbEntity(id, ent) : space->appendAcDbEntity(ent);
    if (es != Acad::eOk)
        acutPrintf("\nERROR: could not add entity to current space (%s)", statusText(es));
    else if (objId)
        *objId = id;
    space->close();
    return es;
}
} // namespace

Acad::ErrorStatus appendToCurrentSpace(AcDbEntity* ent, AcDbDatabase* db)
{
    return appendTo(ent, nullptr, db);
}

Acad::ErrorStatus appendToCurrentSpaceWithId(AcDbEntity* ent, AcDbObjectId& objId, AcDbDatabase* db)
{
    return appendTo(ent, &objId, db);
}

Acad::ErrorStatus appendAndClose(AcDbEntity* ent, AcDbDatabase* db)
{
    // Replaced here because openCurrentSpace refuses a null database.
    if (!db) db = acdbHostApplicationServices()->workingDatabase();
    Acad::ErrorStatus es = appendToCurrentSpace(ent, db);
    if (es == Acad::eOk)
        ent->close();
    else
        delete ent;
    // The entity is closed or deleted by now, so the caller must not use the pointer again,
    // whatever the status.
    return es;
}

} // namespace ArxDbgUtils

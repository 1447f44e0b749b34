// CUserEntity.cpp: user entities: the wrapper and the functions of the user-entity command.
#include "cad/CUserEntity.h"

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/DocLock.h"
#include "cad/XdataTags.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/host/aced.h"

namespace {

AcDbDatabase* Working()
{
    return acdbHostApplicationServices()->workingDatabase();
}

// The id of the handle in the database; with `speak`, an invalid handle is named.
bool Resolve(AcDbDatabase* db, const char* handle, AcDbObjectId& id, bool speak)
{
    if (ArxDbgUtils::handleTextToObjectId(db, handle, id, false) == Acad::eOk)
        return true;
    if (speak)
        acutPrintf("Invalid handle passed in for userEntity %s\n", handle ? handle : "");
    return false;
}

// Reads the user-entity tags of the handle's entity in the database.
BOOL ReadUserEntityIn(AcDbDatabase* db, const char* handle, CString& name, CString& text, bool speak)
{
    AcDbObjectId id;
    if (!Resolve(db, handle, id, speak))
        return FALSE;
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk)
        return FALSE;
    // ReadAppXdata returns an object of its own, so the entity can be closed before the tags are
    // looked at and no later return has to close it.
    std::unique_ptr<ArxDbgAppXdata> xdata = ReadAppXdata(entity, db);
    entity->close();
    // The presence of the user-entity tag alone decides; its value is not compared.
    if (!xdata || !xdata->findTag(XdataTag::kUserEntity))
        return FALSE;
    // The results are ignored on purpose of the rule that a marked entity counts as a user entity
    // even when its name or text is missing.
    xdata->getStringByTag(XdataTag::kKeynoteId, name, false);
    xdata->getStringByTag(XdataTag::kKeynoteText, text, false);
    return TRUE;
}

} // namespace

BOOL CUserEntity::GetMapId(CString& out)
{
    std::unique_ptr<ArxDbgAppXdata> xdata = ReadAppXdata(m_entity, m_database);
    return xdata && xdata->getStringByTag(XdataTag::kKeynoteId, out, false);
}

void CUserEntity::LoadProperties()
{
    std::unique_ptr<ArxDbgAppXdata> xdata = ReadAppXdata(m_entity, m_database);
    CString text;
    // Only an entity that carries the text tag gets the property; otherwise m_properties is left
    // as it was.
    if (xdata && xdata->getStringByTag(XdataTag::kKeynoteText, text, false))
        m_properties["Visible Value"] = CAcadEntityPropertyPair(text, 4);
}

CUserEntityFromHandleStr::CUserEntityFromHandleStr(AcDbDatabase* db, const char* handle) : CUserEntity(db)
{
    OpenByHandle(handle);
}

bool IsUserEntity(AcDbDatabase* db, const char* handle, bool speakIfInvalid)
{
    CString name, text;
    // The name and text are read only because the shared reader delivers them, and are dropped
    // here. An unmarked entity answers false without a message, even with speakIfInvalid set.
    return ReadUserEntityIn(db ? db : Working(), handle, name, text, speakIfInvalid) != FALSE;
}

AcDbEntity* OpenUserEntity(const char* handle)
{
    DocLock lock;
    AcDbObjectId id;
    if (!Resolve(Working(), handle, id, true))
        return nullptr;
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk)
        return nullptr;
    return entity;
}

BOOL ClearUserEntity(const char* handle)
{
    // This lock must span the whole function, because the one inside OpenUserEntity ends when that
    // call returns. The inner one finds the write lock already held and takes none of its own.
    DocLock lock;
    AcDbEntity* entity = OpenUserEntity(handle);
    if (!entity)
        return FALSE;
    ArxDbgAppXdata xdata(kXdataAppName, entity->database());
    // The existing data is loaded first so that tags other than the three removed below are
    // written back with it.
    xdata.readFromObject(entity);
    xdata.removeTag(XdataTag::kKeynoteId);
    xdata.removeTag(XdataTag::kKeynoteText);
    xdata.removeTag(XdataTag::kUserEntity);
    xdata.writeToObject(entity);
    entity->close();
    return TRUE;
}

BOOL WriteUserEntity(const char* handle, const char* name, const char* text)
{
    DocLock lock;
    AcDbObjectId id;
    if (!Resolve(Working(), handle, id, true))
        return FALSE;
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk)
        return FALSE;
    // Unlike ClearUserEntity, this starts from an empty set and does not read the entity's data
    // first, so the write leaves just the three tags set below.
    ArxDbgAppXdata xdata(kXdataAppName, entity->database());
    xdata.setStringByTag(XdataTag::kKeynoteId, name ? name : "");
    // A null name or text is stored as an empty string, so both tags exist after a write.
    xdata.setStringByTag(XdataTag::kKeynoteText, text ? text : "");
    xdata.setStringByTag(XdataTag::kUserEntity, "Yes");
    xdata.writeToObject(entity);
    entity->close();
    return TRUE;
}

BOOL ReadUserEntity(const char* handle, CString& name, CString& text)
{
    return ReadUserEntityIn(Working(), handle, name, text, true);
}

// CEntityBaseClass.cpp: the entity wrappers' base, the plug-in's extended data read without
// registering, and real values as architectural text.
#include "cad/CEntityBaseClass.h"

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CAcadIterProp.h"
#include "cad/CheckStatus.h"
#include "cad/DocLock.h"
#include "cad/XdataTags.h"
#include "cad/XqrvAcDbStringObject.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/units.h"

// Holds one entity open for read during the wrapper's life and gives derived wrappers their shared
// services. The order is open, load, query: OpenByHandle sets m_entity, LoadProperties overrides
// fill m_properties, and GetPropValue answers from that map alone. After a failed open m_entity
// stays null, so the methods that use it test it first.
CEntityBaseClass::CEntityBaseClass(AcDbDatabase* db) : m_database(db)
{
}

CEntityBaseClass::~CEntityBaseClass()
{
    if (m_entity)
        m_entity->close();
}

void CEntityBaseClass::GetHandle(CString& out)
{
    if (m_entity)
        ArxDbgUtils::objectIdToHandleText(m_entity->objectId(), out);
}

CCadIterProp* CEntityBaseClass::NewIterProp()
{
    return new CAcadIterProp(this);
}

BOOL CEntityBaseClass::GetPropValue(const char* name, CString& out)
{
    // A null name is looked up as the empty string, because a std::string key cannot be built from
    // null.
    auto it = m_properties.find(name ? name : "");
    if (it == m_properties.end())
        return FALSE;
    out = it->second.value;
    return TRUE;
}

Acad::ErrorStatus CEntityBaseClass::OpenByHandle(const char* handle)
{
    AcDbObjectId id;
    Acad::ErrorStatus es = ArxDbgUtils::handleTextToObjectId(m_database, handle, id, false);
    if (es != Acad::eOk)
        return es;
    AcDbEntity* entity = nullptr;
    es = acdbOpenAcDbEntity(entity, id, AcDb::kForRead);
    // Call this once per wrapper: the pointer is replaced without closing an entity already held.
    if (es == Acad::eOk)
        m_entity = entity;
    return es;
}

BOOL CEntityBaseClass::MarkPosted(AcDbDatabase* db)
{
    if (!m_entity)
        return FALSE;
    // The write below needs the document's lock; a lock the caller holds already serves.
    DocLock lock(m_entity->database());
    ArxDbgAppXdata xdata(kXdataAppName, db);
    // Writing replaces the plug-in's whole data set, so the existing tags are read first;
    // otherwise a label would lose its keynote id and frame.
    xdata.readFromObject(m_entity);
    xdata.setShortByTag(XdataTag::kPosted, 1);
    Acad::ErrorStatus es = m_entity->upgradeOpen();
    if (es == Acad::eOk) {
        es = xdata.writeToObject(m_entity);
        m_entity->downgradeOpen();
    }
    return CheckStatus("EntityBaseClass", 73, es) == Acad::eOk;
}

XqrvAcDbStringObject* CEntityBaseClass::OpenStringObject(AcDb::OpenMode mode)
{
    return m_entity ? OpenEntityStringObject(m_entity, mode) : nullptr;
}

std::unique_ptr<ArxDbgAppXdata> ReadAppXdata(const AcDbObject* obj, AcDbDatabase* db)
{
    if (!obj)
        return nullptr;
    resbuf* chain = obj->xData(kXdataAppName);
    if (!chain)
        return nullptr;
    // The chain only proves that data exists and is the caller's to free. The tag set is built
    // after this test because constructing it can register the application.
    acutRelRb(chain);
    auto xdata = std::make_unique<ArxDbgAppXdata>(kXdataAppName, db ? db : obj->database());
    xdata->readFromObject(obj);
    return xdata;
}

void RealToArchString(double value, CString& out)
{
    char text[128];
    // Mode 4 is architectural and precision 5 rounds to 1/32 inch, so 30.53 becomes 2 feet 6 17/32
    // inches.
    acdbRToS(value, 4, 5, text, sizeof text);
    out = text;
}

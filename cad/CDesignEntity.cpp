// CDesignEntity.cpp: the design-object wrapper. The add-on's answers are compiled in the
// add-on edition (VT_EDITION_AEC) only; the plain edition's answers are the empty ones.
#include "cad/CDesignEntity.h"

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CadAppServices.h"
#include "cad/CheckStatus.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/units.h"
#include "platform/host/aced.h"
#include "platform/win32/ui.h"

#ifdef VT_EDITION_AEC
#include "platform/aec/AecServices.h"
#endif

namespace {

#ifdef VT_EDITION_AEC
// Reads ids and properties from an add-on design object and writes opening sizes back to it.
// GetInstanceId and GetMapId share GetKeys, each asking for one of its two outputs. LoadProperties
// fills m_properties from the property sets first and from the schedule queries afterwards; the
// queries' names end in {query}, and SetPropValue accepts only names with that ending.
constexpr const char* kSource = "DesignEntity";
// Marks an id built from a name or description instead of a keynote: the description Wall gives
// Wall(NOKEYNOTE).
constexpr const char* kNoKeynote = "(NOKEYNOTE)";

// The object as an add-on class (whose classes exist only in a host with the add-on).
template <class T> T* AecCast(AcRxObject* obj)
{
    // The class descriptor is tested before the cast, because it is null while the add-on has not
    // registered the class.
    return obj && T::desc() ? T::cast(obj) : nullptr;
}

// The map's kind code of a property's data type.
int KindOfDataType(int type)
{
    switch (type) {
    case vt::aec::kText: return 2;
    case vt::aec::kReal: return 1;
    case vt::aec::kInteger: return 4;
    case vt::aec::kBool: return 0;
    // A type outside the four named ones still gets a code, so its value is kept in the map.
    default: return 3;
    }
}

bool IsExcluded(AcRxObject* obj)
{
    return AecCast<AecDbExcludedObject>(obj) != nullptr;
}

// One size of an opening written from its worksheet value: the size through `set`, the
// shape's number `shapeIndex` replaced. `lines` are the status lines of the upgrade, the size
// and the downgrade.
BOOL ResizeOpening(AecDbOpening* opening, const char* value, const char* what, const char* missingShape,
                   Acad::ErrorStatus (AecDbOpening::*set)(double), int shapeIndex, const int (&lines)[3])
{
    CheckStatus(kSource, lines[0], opening->upgradeOpen());
    double size = 0;
    // The text is parsed before the opening is altered, so a value that is no distance changes
    // neither size nor shape. A null value is read as an empty text.
    if (acdbDisToF(value ? value : "", 4, &size) != RTNORM) {
        CString text;
        text.Format("The %s data format was not proper - changes ignored", what);
        AfxMessageBox(text);
        return FALSE;
    }
    CheckStatus(kSource, lines[1], (opening->*set)(size));
    acutPrintf(shapeIndex == 1 ? "\nUpdating Height to %s" : "\nUpdating Width to %s", value);
    vt::aec::OpeningShape shape;
    // The size is held in the shape as well, with the width at index 0 and the height at 1. The
    // shape is fetched first so that its other values survive setShape.
    if (opening->getShape(shape) != Acad::eOk) {
        AfxMessageBox(missingShape);
        return FALSE;
    }
    shape.values[shapeIndex] = size;
    opening->setShape(shape);
    CheckStatus(kSource, lines[2], opening->downgradeOpen());
    return TRUE;
}
#endif

} // namespace

BOOL CDesignEntity::GetInstanceId(CString& out)
{
    return GetKeys(nullptr, &out);
}

BOOL CDesignEntity::GetMapId(CString& out)
{
    return GetKeys(&out, nullptr);
}

BOOL CDesignEntity::GetCadInfo(CString& out)
{
    out = "{DESIGNOBJECT}";
    return TRUE;
}

#ifdef VT_EDITION_AEC

// Tries the sources in order: the definition of a reference object, the keynote of the governing
// record, then the object's own description. Either pointer may be null, and the outputs are
// written only on success.
BOOL CDesignEntity::GetKeys(CString* mapId, CString* instanceId)
{
    AecDbDesignObject* obj = AecCast<AecDbDesignObject>(m_entity);
    if (!obj)
        return FALSE;
    CString own(obj->description().c_str());
    CString map, instance;
    if (AecDbRefObject* ref = AecCast<AecDbRefObject>(obj); ref && !ref->definitionId().isNull()) {
        AecDbDefinition* def = nullptr;
        // A definition that cannot be opened is no failure: control falls through to the governing
        // record below.
        if (acdbOpenObject(def, ref->definitionId(), AcDb::kForRead) == Acad::eOk) {
            map = def->name().c_str();
            map += kNoKeynote;
            def->close();
            if (mapId)
                *mapId = map;
            if (instanceId)
                *instanceId = map;
            return TRUE;
        }
    }
    AecDbStyle* record = nullptr;
    if (acdbOpenObject(record, obj->governingRecordId(), AcDb::kForRead) != Acad::eOk)
        return FALSE;
    std::string key, text;
    // A keynote makes the two ids differ: key K1 with text Wood door gives K1 as map id and Wood
    // door as instance id. Without one, both are the marked description.
    if (record->getKeynote(key, text) == Acad::eOk) {
        map = key.c_str();
        instance = text.c_str();
    } else {
        map = own + kNoKeynote;
        instance = map;
    }
    record->close();
    if (mapId)
        *mapId = map;
    if (instanceId)
        *instanceId = instance;
    return TRUE;
}

void CDesignEntity::LoadProperties()
{
    AecDbDesignObject* obj = AecCast<AecDbDesignObject>(m_entity);
    if (!obj)
        return;
    // The property sets come before the tests below, so an excluded object, or a host without
    // schedule data, still gets them and lacks only the queries.
    LoadPropertySets();
    if (IsExcluded(obj) || !vt::aec::ScheduleDataRegistered())
        return;
    std::vector<vt::aec::ScheduleQuery> queries;
    if (vt::aec::ScheduleQueries(obj->isA(), m_database, queries) != Acad::eOk)
        return;
    for (const vt::aec::ScheduleQuery& q : queries)
        AddQueryProperty(q.provider, q.index, obj->objectId());
}

void CDesignEntity::AddQueryProperty(const vt::aec::ScheduleProvider* provider, int index, AcDbObjectId objId)
{
    if (!provider || IsExcluded(m_entity))
        return;
    VARIANT value;
    VariantInit(&value);
    if (provider->value(objId, index, value) != Acad::eOk) {
        // The value is cleared on the failure path too, so that anything the provider put into it
        // is released.
        VariantClear(&value);
        return;
    }
    CString text(vt::aec::VariantText(value).c_str());
    // Real numbers replace the add-on's text with an architectural one; a VT_R4 value is widened
    // first. Other types keep the text from VariantText.
    if (value.vt == VT_R8 || value.vt == VT_R4)
        RealToArchString(value.vt == VT_R8 ? value.dblVal : static_cast<double>(value.fltVal), text);
    // A query named Inner Height is stored as Inner Height{query}, which keeps it apart from a
    // set's property of the same name.
    std::string name = provider->queryName(index) + "{query}";
    m_properties[name] = CAcadEntityPropertyPair(text, 4);
    VariantClear(&value);
}

void CDesignEntity::LoadPropertySets()
{
    AecDbDesignObject* obj = AecCast<AecDbDesignObject>(m_entity);
    if (!obj)
        return;
    AecDbStyle* record = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(record, obj->governingRecordId(), AcDb::kForRead);
    if (es != Acad::eOk) {
        acutPrintf("\nAn error occurred populating propertysets %d", static_cast<int>(es));
        return;
    }
    AcDbObjectIdArray sets;
    // The sets are taken from the governing record and not from the object, so objects that share
    // a record show the same values.
    es = vt::aec::PropertySetIds(record->objectId(), sets);
    if (es != Acad::eOk) {
        acutPrintf("\nAn error occurred retrieving propertysets %d", static_cast<int>(es));
        record->close();
        return;
    }
    for (const AcDbObjectId& setId : sets) {
        AecDbPropertySet* set = nullptr;
        // A set that cannot be opened is passed over and the remaining ones are still loaded.
        if (acdbOpenObject(set, setId, AcDb::kForRead) != Acad::eOk)
            continue;
        const std::string defName = set->definitionName();
        AcDbObjectId dictId;
        if (vt::aec::PropertySetDefDictionary(m_database, dictId) != Acad::eOk) {
            set->close();
            break; // no definitions in this drawing: no set can be read
        }
        AcDbObjectId defId;
        AecDbPropertySetDef* def = nullptr;
        if (vt::aec::FindPropertySetDef(m_database, defName, defId) == Acad::eOk &&
            acdbOpenObject(def, defId, AcDb::kForRead) == Acad::eOk) {
            for (int i = 0; i < def->propertyCount(); ++i) {
                vt::aec::PropertyDef prop;
                if (!def->property(i, prop))
                    continue;
                VARIANT value;
                VariantInit(&value);
                vt::aec::PropertyValue(setId, prop, value);
                CString text(vt::aec::FormatValue(prop.formatId, value).c_str());
                // The key is the property name without its set, so when two sets both have a
                // property Finish, the one read later wins.
                m_properties[prop.name] = CAcadEntityPropertyPair(text, KindOfDataType(prop.type));
                VariantClear(&value);
            }
            def->close();
        }
        set->close();
    }
    // The break above ends here as well, so the record is closed on that path too.
    record->close();
}

BOOL CDesignEntity::SetPropValue(const char* name, const char* value)
{
    CommandEventsOff quiet;
    AecDbOpening* opening = AecCast<AecDbOpening>(m_entity);
    // Only openings take values. FALSE for any other object leaves the update unmarked in
    // ApplyEntityValues.
    if (!opening || !name)
        return FALSE;
    const CString prop(name);
    BOOL result = FALSE;
    // Inner and rough height both set the one height of the opening, and case is ignored, so names
    // as loaded into the map match.
    if (prop.CompareNoCase("inner height{query}") == 0 || prop.CompareNoCase("rough height{query}") == 0) {
        static const int lines[3] = {402, 411, 430};
        if (!ResizeOpening(opening, value, "height", "Failed to retrieve shape object from opening!",
                           &AecDbOpening::setHeight, 1, lines))
            return FALSE;
        result = TRUE;
    }
    if (prop.CompareNoCase("inner width{query}") == 0 || prop.CompareNoCase("rough width{query}") == 0) {
        static const int lines[3] = {438, 450, 472};
        if (!ResizeOpening(opening, value, "width", "Failed to retrieve shape object from opening",
                           &AecDbOpening::setWidth, 0, lines))
            return FALSE;
        result = TRUE;
    }
    // A name that matches neither the heights nor the widths arrives here with FALSE and nothing
    // changed.
    return result;
}

bool IsDesignObject(AcDbDatabase* db, const char* handle)
{
    AcDbObjectId id;
    if (ArxDbgUtils::handleTextToObjectId(db, handle, id, false) != Acad::eOk)
        return false;
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk)
        return false;
    // The answer is stored before the close, because the entity pointer must not be used after it.
    bool design = AecCast<AecDbDesignObject>(entity) != nullptr;
    entity->close();
    return design;
}

#else // the plain edition: nothing is a design object

BOOL CDesignEntity::GetKeys(CString*, CString*)
{
    return FALSE;
}

void CDesignEntity::LoadProperties() {}

void CDesignEntity::AddQueryProperty(const vt::aec::ScheduleProvider*, int, AcDbObjectId) {}

void CDesignEntity::LoadPropertySets() {}

BOOL CDesignEntity::SetPropValue(const char*, const char*)
{
    return FALSE;
}

bool IsDesignObject(AcDbDatabase*, const char*)
{
    // In this edition ApplyEntityValues therefore goes on to its keynote label and user block
    // tests.
    return false;
}

#endif

// The base receives the database before OpenByHandle runs, as a handle has a meaning only within
// one database.
CDesignEntityFromHandleStr::CDesignEntityFromHandleStr(AcDbDatabase* db, const char* handle) : CDesignEntity(db)
{
    OpenByHandle(handle);
}

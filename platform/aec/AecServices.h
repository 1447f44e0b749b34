// AecServices.h: the questions the add-on answers about its objects: schedule-data queries,
// property sets and their formats, annotations and detail components, and the text of a
// VARIANT. Every answer is read from objects stored in the drawing (AecDbObjects.h).
//
// Statuses: eOk (0) on success; eNotApplicable when the object is not of the kind asked
// about; eKeyNotFound when what is asked for is not there; the open status otherwise.
#pragma once

#include <string>
#include <vector>

#include "platform/aec/AecDbObjects.h"
#include "platform/com/variant.h"

class AcApDocument;

namespace vt::aec {

// The text of a VARIANT: texts as they are, numbers in their shortest form, booleans "Yes"/"No",
// empty as "".
std::string VariantText(const VARIANT& v);

// ---- schedule data -----------------------------------------------------------------------------
// A provider of schedule-data values. The add-on's own provider answers, for a design object,
// one query per value stored on it (in the order stored), named after the value; values whose
// names begin with "_" (position, the opening's outline) are the object's own and not queried.
class ScheduleProvider {
public:
    virtual ~ScheduleProvider() = default;
    virtual std::string queryName(int index) const = 0;
    // The object's value of the query; eKeyNotFound when it has none.
    virtual Acad::ErrorStatus value(AcDbObjectId id, int index, VARIANT& out) const = 0;
};

struct ScheduleQuery {
    const ScheduleProvider* provider = nullptr;
    int index = 0;
};

// Whether any schedule data is registered (true while the add-on runs).
bool ScheduleDataRegistered();
// The queries that apply to objects of the class in the database (design objects only; the
// excluded class has none). eNotApplicable for other classes.
Acad::ErrorStatus ScheduleQueries(AcRxClass* cls, AcDbDatabase* db, std::vector<ScheduleQuery>& out);

// ---- property sets -----------------------------------------------------------------------------
// The ids of the property sets attached to a governing record.
Acad::ErrorStatus PropertySetIds(AcDbObjectId record, AcDbObjectIdArray& out);
// The dictionary of property set definitions of a database (made when asked with create).
Acad::ErrorStatus PropertySetDefDictionary(AcDbDatabase* db, AcDbObjectId& out, bool create = false);
// The definition of that name in the database.
Acad::ErrorStatus FindPropertySetDef(AcDbDatabase* db, const std::string& name, AcDbObjectId& out);
// The value of a property in a property set: stored values by id; an automatic property is
// computed from the first design object whose governing record carries the set.
Acad::ErrorStatus PropertyValue(AcDbObjectId propertySet, const PropertyDef& def, VARIANT& out);
// A value as the format shows it: 0 as is, 1 with two decimals, 2 as an architectural length.
std::string FormatValue(int32_t formatId, const VARIANT& v);

// ---- annotations -------------------------------------------------------------------------------
// An annotation is an MText that carries the add-on's annotation record (extended data of the
// application "AecAnnotation" with its text).
struct AnnotationRecord {
    std::string text;
};
Acad::ErrorStatus ReadAnnotation(AcDbObjectId id, AnnotationRecord& out);
Acad::ErrorStatus ReadAnnotation(const AcDbEntity* entity, AnnotationRecord& out);

// ---- detail components -------------------------------------------------------------------------
struct ComponentId {
    std::string dbGuid, componentId, recipeId;
    int32_t rowId = 0, tableId = 0;
};
struct ComponentValue {
    std::string name;
    int type = kText;
    VARIANT value;
};
struct ComponentRecord {
    std::string idText;
    std::vector<ComponentValue> values;
    ComponentRecord() = default;
    ComponentRecord(const ComponentRecord& o);
    ComponentRecord& operator=(const ComponentRecord& o);
    ~ComponentRecord();
};

bool IsDetailComponent(AcDbObjectId id);
// eKeyNotFound for a component drawn without its id record.
Acad::ErrorStatus GetComponentId(AcDbObjectId id, ComponentId& out);
// The component's two key texts, and whether the component manager accepts them.
Acad::ErrorStatus GetComponentKeys(AcDbObjectId id, std::string& key1, std::string& key2);
bool ComponentManagerAccepts(const std::string& key1, const std::string& key2);

// How many times the library loaded a detail component's data (DetailReader::load) in this
// process: what a cache of the loaded data saves is counted with it.
int DetailLoads();

// Reads detail components of a document: the main component and its sub-components; a value
// of type kEmpty holds an empty VARIANT.
class DetailReader {
public:
    explicit DetailReader(AcApDocument* doc) : m_doc(doc) {}
    Acad::ErrorStatus load(AcDbObjectId id);
    const ComponentRecord& mainComponent() const { return m_main; }
    const std::vector<ComponentRecord>& subComponents() const { return m_subs; }

private:
    AcApDocument* m_doc;
    ComponentRecord m_main;
    std::vector<ComponentRecord> m_subs;
};

} // namespace vt::aec

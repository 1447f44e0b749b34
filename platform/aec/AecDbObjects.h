// AecDbObjects.h: the architectural add-on's objects as custom classes of the drawing
// database. Each keeps named values (text, real, integer or boolean) and a list of object ids,
// filed in DXF (group 1 the name, 70 the data type, 300 the value text; 340 the ids) and in the
// binary filer, so that everything the add-on answers is read from objects stored in the
// drawing and survives save and reopen.
//
// Classes: records (AecDbRecord) — the governing record of a design object (AecDbStyle, with
// its keynote pair and property sets), a definition (AecDbDefinition), a property set and a
// property set definition; entities (AecDbEntity) — design objects (AecDbDesignObject), objects
// that refer to a definition (AecDbRefObject), openings (AecDbOpening), the class the schedule
// data leaves out (AecDbExcludedObject) and detail components (AecDbDetailComponent).
// RegisterClasses adds them to the class dictionary (the host does so with --aec only);
// without them a drawing's add-on objects stay proxies and are written back unchanged.
#pragma once

#include <string>
#include <vector>

#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbObject.h"

namespace vt::aec {

// Data types of a value, as the property definitions number them; kEmpty is a detail
// component's value that holds nothing (an empty VARIANT). Other numbers are kept as given and
// read as text.
enum ValueType { kEmpty = -1, kText = 0, kReal = 1, kInteger = 2, kBool = 3 };

struct NamedValue {
    std::string name;
    int type = kText;
    std::string text; // the value written as text (reals with 17 digits)
};

// The named values and ids shared by the add-on's records and entities.
class FieldStore {
public:
    void set(const std::string& name, int type, const std::string& text);
    void setText(const std::string& name, const std::string& text) { set(name, kText, text); }
    void setReal(const std::string& name, double v);
    void setInt(const std::string& name, int32_t v);
    const NamedValue* find(const std::string& name) const;
    std::string text(const std::string& name) const;
    double real(const std::string& name) const;
    int32_t integer(const std::string& name) const;
    const std::vector<NamedValue>& values() const { return m_values; }
    std::vector<AcDbObjectId> ids;

    Acad::ErrorStatus dxfOut(AcDbDxfFiler* f, const char* subclass) const;
    Acad::ErrorStatus dxfIn(AcDbDxfFiler* f, const char* subclass);

private:
    std::vector<NamedValue> m_values;
};

// One property of a property set definition.
struct PropertyDef {
    int32_t id = 0;
    std::string name;
    int type = kText;         // 0 text, 1 real, 2 integer, 3 boolean
    bool automatic = false;   // computed from the design object instead of stored
    int32_t formatId = 0;     // 0 as is, 1 two decimals, 2 architectural length
    std::string source;       // for an automatic property: the design object's value it shows
};

// The outline of an opening: five numbers and a setting, set as a whole.
struct OpeningShape {
    double values[5] = {0, 0, 0, 0, 0};
    int32_t setting = 0;
};

void RegisterClasses();
void UnregisterClasses();

} // namespace vt::aec

#define VT_AEC_FILED_MEMBERS                                                                      \
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* f) const override;                              \
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* f) override;                                      \
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* f) const override;                              \
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* f) override;

class AecDbRecord : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AecDbRecord);
    VT_AEC_FILED_MEMBERS
    // Reading needs the object open for read, changing it open for write (eNotOpenForWrite).
    const vt::aec::FieldStore& fields() const { return m_fields; }
    vt::aec::FieldStore* fieldsForWrite();

protected:
    vt::aec::FieldStore m_fields;
};

// The governing record of design objects: name, keynote pair, property sets (ids).
class AecDbStyle : public AecDbRecord {
public:
    ACRX_DECLARE_MEMBERS(AecDbStyle);
    // eKeyNotFound when the record has no keynote pair.
    Acad::ErrorStatus getKeynote(std::string& key, std::string& text) const;
    Acad::ErrorStatus setKeynote(const std::string& key, const std::string& text);
    std::vector<AcDbObjectId> propertySetIds() const { return m_fields.ids; }
    Acad::ErrorStatus addPropertySet(AcDbObjectId id);
};

class AecDbDefinition : public AecDbRecord {
public:
    ACRX_DECLARE_MEMBERS(AecDbDefinition);
    std::string name() const { return m_fields.text("Name"); }
};

// A property set on a governing record: the name of its definition and a value per property id
// (value names "P<id>").
class AecDbPropertySet : public AecDbRecord {
public:
    ACRX_DECLARE_MEMBERS(AecDbPropertySet);
    std::string definitionName() const { return m_fields.text("Definition"); }
};


// A property set definition, kept in the dictionary "AEC_PROPERTY_SET_DEFS" of the named
// objects under its name.
class AecDbPropertySetDef : public AecDbRecord {
public:
    ACRX_DECLARE_MEMBERS(AecDbPropertySetDef);
    int propertyCount() const;
    bool property(int index, vt::aec::PropertyDef& out) const;
    Acad::ErrorStatus addProperty(const vt::aec::PropertyDef& def);
};

class AecDbEntity : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AecDbEntity);
    VT_AEC_FILED_MEMBERS
    const vt::aec::FieldStore& fields() const { return m_fields; }
    vt::aec::FieldStore* fieldsForWrite();
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;

protected:
    vt::aec::FieldStore m_fields;
};

// A design object: its own text ("Description"), its governing record (the first id).
class AecDbDesignObject : public AecDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AecDbDesignObject);
    std::string description() const { return m_fields.text("Description"); }
    AcDbObjectId governingRecordId() const { return m_fields.ids.empty() ? AcDbObjectId::kNull : m_fields.ids[0]; }
};

// A design object that refers to a definition (the second id).
class AecDbRefObject : public AecDbDesignObject {
public:
    ACRX_DECLARE_MEMBERS(AecDbRefObject);
    AcDbObjectId definitionId() const { return m_fields.ids.size() > 1 ? m_fields.ids[1] : AcDbObjectId::kNull; }
};


class AecDbOpening : public AecDbDesignObject {
public:
    ACRX_DECLARE_MEMBERS(AecDbOpening);
    double height() const { return m_fields.real("Height"); }
    double width() const { return m_fields.real("Width"); }
    Acad::ErrorStatus setHeight(double v);
    Acad::ErrorStatus setWidth(double v);
    // eNotApplicable when the opening has no shape.
    Acad::ErrorStatus getShape(vt::aec::OpeningShape& shape) const;
    Acad::ErrorStatus setShape(const vt::aec::OpeningShape& shape);
};

// The one design-object class that schedule data leaves out.
class AecDbExcludedObject : public AecDbDesignObject {
public:
    ACRX_DECLARE_MEMBERS(AecDbExcludedObject);
};

class AecDbDetailComponent : public AecDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AecDbDetailComponent);
};

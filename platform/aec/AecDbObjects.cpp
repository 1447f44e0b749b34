// AecDbObjects.cpp: the add-on's custom classes and their filing.
#include "platform/aec/AecDbObjects.h"

#include <cstdio>
#include <cstdlib>

#include "platform/arx/AcDbFiler.h"

namespace vt::aec {

// Overwrites the first value of that name where it stands, or appends a new one, so values keep
// the order in which they were first set. ScheduleQueries numbers its queries by that order.
void FieldStore::set(const std::string& name, int type, const std::string& text)
{
    for (NamedValue& v : m_values)
        if (v.name == name) {
            v.type = type;
            v.text = text;
            return;
        }
    m_values.push_back(NamedValue{name, type, text});
}

// Seventeen significant digits let a double come back from its text bit for bit: 0.1 is stored as
// "0.10000000000000001" and strtod returns the same number.
void FieldStore::setReal(const std::string& name, double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    set(name, kReal, buf);
}

void FieldStore::setInt(const std::string& name, int32_t v)
{
    set(name, kInteger, std::to_string(v));
}

// Returns a pointer into m_values. A later set that appends, or closing the owning object, can
// leave it dangling, so callers use it at once. The first match wins.
const NamedValue* FieldStore::find(const std::string& name) const
{
    for (const NamedValue& v : m_values)
        if (v.name == name) return &v;
    return nullptr;
}

std::string FieldStore::text(const std::string& name) const
{
    const NamedValue* v = find(name);
    return v ? v->text : std::string();
}

// A missing name and a stored zero both give 0.0. Callers that must tell them apart ask find
// first, as getShape does.
double FieldStore::real(const std::string& name) const
{
    const NamedValue* v = find(name);
    return v ? std::strtod(v->text.c_str(), nullptr) : 0.0;
}

// Parsing stops at the first character that is not a digit, so "12.7" gives 12 and text without a
// leading number gives 0.
int32_t FieldStore::integer(const std::string& name) const
{
    const NamedValue* v = find(name);
    return v ? static_cast<int32_t>(std::strtol(v->text.c_str(), nullptr, 10)) : 0;
}

// Writes the marker, then name, type and value text for each entry, then the ids. The value text
// (300) has to come last of the three, because dxfIn stores an entry when it meets that group.
Acad::ErrorStatus FieldStore::dxfOut(AcDbDxfFiler* f, const char* subclass) const
{
    f->writeString(100, subclass);
    f->writeInt32(90, static_cast<int32_t>(m_values.size()));
    for (const NamedValue& v : m_values) {
        f->writeString(1, v.name.c_str());
        f->writeInt16(70, static_cast<int16_t>(v.type));
        f->writeString(300, v.text.c_str());
    }
    f->writeInt32(91, static_cast<int32_t>(ids.size()));
    for (const AcDbObjectId& id : ids) f->writeObjectId(340, id);
    return f->filerStatus();
}

// Reads what dxfOut wrote. Old contents are dropped only once the marker has matched, so an object
// without this subclass data keeps what it had. The counts in groups 90 and 91 fall to the default
// case; the lists grow by the items found.
Acad::ErrorStatus FieldStore::dxfIn(AcDbDxfFiler* f, const char* subclass)
{
    if (!f->atSubclassData(subclass)) return f->filerStatus();
    m_values.clear();
    ids.clear();
    resbuf rb;
    NamedValue current;
    while (f->readItem(&rb) == Acad::eOk) {
        switch (rb.restype) {
        // A name starts a fresh entry, so the type falls back to kText when no group 70 follows.
        case 1: current = NamedValue(); current.name = rb.resval.rstring ? rb.resval.rstring : ""; break;
        case 70: current.type = rb.resval.rint; break;
        case 300:
            current.text = rb.resval.rstring ? rb.resval.rstring : "";
            m_values.push_back(current);
            break;
        // Ids are positional: a design object's first id is its governing record and a reference
        // object's second is its definition, so they must be appended in file order.
        case 340: {
            AcDbObjectId id;
            acdbGetObjectId(id, rb.resval.rlname);
            ids.push_back(id);
            break;
        }
        // The next subclass marker belongs to another reader. Pushing it back lets that reader
        // find it with its own atSubclassData call.
        case 100: f->pushBackItem(); return Acad::eOk;
        default: break;
        }
    }
    return Acad::eOk;
}

} // namespace vt::aec

using vt::aec::FieldStore;

// ---- records -----------------------------------------------------------------------------------

ACRX_DXF_DEFINE_MEMBERS(AecDbRecord, AcDbObject, 0, 0, 0, AEC_VT_RECORD, AecBase)
ACRX_DXF_DEFINE_MEMBERS(AecDbStyle, AecDbRecord, 0, 0, 0, AEC_VT_STYLE, AecBase)
ACRX_DXF_DEFINE_MEMBERS(AecDbDefinition, AecDbRecord, 0, 0, 0, AEC_VT_DEFINITION, AecBase)
ACRX_DXF_DEFINE_MEMBERS(AecDbPropertySet, AecDbRecord, 0, 0, 0, AEC_VT_PROPERTY_SET, AecScheduleData)
ACRX_DXF_DEFINE_MEMBERS(AecDbPropertySetDef, AecDbRecord, 0, 0, 0, AEC_VT_PROPERTY_SET_DEF, AecScheduleData)

FieldStore* AecDbRecord::fieldsForWrite()
{
    // Every change to a record's values goes through here. assertWriteEnabled must run before the
    // change, since it lets the database record undo state and mark the object modified. Callers
    // turn the null result into eNotOpenForWrite.
    if (!isWriteEnabled()) return nullptr;
    assertWriteEnabled();
    return &m_fields;
}

// The binary filer is handed to a shared helper together with the object, so the class keeps no
// second field layout beside its DXF methods.
Acad::ErrorStatus AecDbRecord::dwgOutFields(AcDbDwgFiler* f) const { return vt::arx::FileOutViaDxf(this, f); }
Acad::ErrorStatus AecDbRecord::dwgInFields(AcDbDwgFiler* f) { return vt::arx::FileInViaDxf(this, f); }

// Base class data goes first and dxfInFields reads in the same order. The derived record classes
// do not override filing, so they too are written under the marker "AecDbRecord"; changing that
// string would make stored values unreadable.
Acad::ErrorStatus AecDbRecord::dxfOutFields(AcDbDxfFiler* f) const
{
    AcDbObject::dxfOutFields(f);
    return m_fields.dxfOut(f, "AecDbRecord");
}

Acad::ErrorStatus AecDbRecord::dxfInFields(AcDbDxfFiler* f)
{
    Acad::ErrorStatus es = AcDbObject::dxfInFields(f);
    if (es != Acad::eOk) return es;
    return m_fields.dxfIn(f, "AecDbRecord");
}

// The key alone decides whether a pair exists. Without it both outputs stay untouched; with a key
// but no text, the text comes back empty.
Acad::ErrorStatus AecDbStyle::getKeynote(std::string& key, std::string& text) const
{
    const vt::aec::NamedValue* k = m_fields.find("KeynoteKey");
    if (!k) return Acad::eKeyNotFound;
    key = k->text;
    text = m_fields.text("KeynoteText");
    return Acad::eOk;
}

// An empty key still creates the pair, so getKeynote then answers eOk with an empty key rather
// than eKeyNotFound.
Acad::ErrorStatus AecDbStyle::setKeynote(const std::string& key, const std::string& text)
{
    FieldStore* f = fieldsForWrite();
    if (!f) return Acad::eNotOpenForWrite;
    f->setText("KeynoteKey", key);
    f->setText("KeynoteText", text);
    return Acad::eOk;
}

// On a style the id list holds property sets in the order added. The id is appended without a
// check for duplicates.
Acad::ErrorStatus AecDbStyle::addPropertySet(AcDbObjectId id)
{
    FieldStore* f = fieldsForWrite();
    if (!f) return Acad::eNotOpenForWrite;
    f->ids.push_back(id);
    return Acad::eOk;
}

int AecDbPropertySetDef::propertyCount() const
{
    return m_fields.integer("Count");
}

// The index is a position from 0 to Count - 1, not the property's id. Each property is flattened
// into numbered values: index 2 is read from "Id2", "Name2", "Type2" and so on. A bad index leaves
// out unchanged.
bool AecDbPropertySetDef::property(int index, vt::aec::PropertyDef& out) const
{
    if (index < 0 || index >= propertyCount()) return false;
    std::string n = std::to_string(index);
    out.id = m_fields.integer("Id" + n);
    out.name = m_fields.text("Name" + n);
    out.type = m_fields.integer("Type" + n);
    out.automatic = m_fields.integer("Auto" + n) != 0;
    out.formatId = m_fields.integer("Format" + n);
    out.source = m_fields.text("Source" + n);
    return true;
}

// Appends at the current count: with Count 2 the new values are "Id2" to "Source2" and Count
// becomes 3. Property ids are not checked for uniqueness.
Acad::ErrorStatus AecDbPropertySetDef::addProperty(const vt::aec::PropertyDef& def)
{
    FieldStore* f = fieldsForWrite();
    if (!f) return Acad::eNotOpenForWrite;
    int index = propertyCount();
    std::string n = std::to_string(index);
    f->setInt("Id" + n, def.id);
    f->setText("Name" + n, def.name);
    f->setInt("Type" + n, def.type);
    f->setInt("Auto" + n, def.automatic ? 1 : 0);
    f->setInt("Format" + n, def.formatId);
    f->setText("Source" + n, def.source);
    // Count is raised last, since property() refuses an index at or above it until then.
    f->setInt("Count", index + 1);
    return Acad::eOk;
}

// ---- entities ----------------------------------------------------------------------------------

ACRX_DXF_DEFINE_MEMBERS(AecDbEntity, AcDbEntity, 0, 0, 0, AEC_VT_ENTITY, AecBase)
ACRX_DXF_DEFINE_MEMBERS(AecDbDesignObject, AecDbEntity, 0, 0, 0, AEC_VT_DESIGN_OBJECT, AecBase)
ACRX_DXF_DEFINE_MEMBERS(AecDbRefObject, AecDbDesignObject, 0, 0, 0, AEC_VT_REF_OBJECT, AecArchBase)
ACRX_DXF_DEFINE_MEMBERS(AecDbOpening, AecDbDesignObject, 0, 0, 0, AEC_VT_OPENING, AecArchBase)
ACRX_DXF_DEFINE_MEMBERS(AecDbExcludedObject, AecDbDesignObject, 0, 0, 0, AEC_VT_EXCLUDED, AecBase)
ACRX_DXF_DEFINE_MEMBERS(AecDbDetailComponent, AecDbEntity, 0, 0, 0, AEC_VT_DETAIL_COMPONENT, AecArchBase)

FieldStore* AecDbEntity::fieldsForWrite()
{
    // Same contract as for records: null unless the entity is open for write, and the database is
    // notified before the values change.
    if (!isWriteEnabled()) return nullptr;
    assertWriteEnabled();
    return &m_fields;
}

Acad::ErrorStatus AecDbEntity::dwgOutFields(AcDbDwgFiler* f) const { return vt::arx::FileOutViaDxf(this, f); }
Acad::ErrorStatus AecDbEntity::dwgInFields(AcDbDwgFiler* f) { return vt::arx::FileInViaDxf(this, f); }

// As with records, all derived entity classes share this one marker and layout.
Acad::ErrorStatus AecDbEntity::dxfOutFields(AcDbDxfFiler* f) const
{
    AcDbEntity::dxfOutFields(f);
    return m_fields.dxfOut(f, "AecDbEntity");
}

Acad::ErrorStatus AecDbEntity::dxfInFields(AcDbDxfFiler* f)
{
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(f);
    if (es != Acad::eOk) return es;
    return m_fields.dxfIn(f, "AecDbEntity");
}

// The extents are a unit square from the stored point, not the size of the object: "_X" 3 and "_Y"
// 4 give (3,4,0) to (4,5,0). Without stored coordinates the square sits at the origin.
Acad::ErrorStatus AecDbEntity::getGeomExtents(AcDbExtents& extents) const
{
    AcGePoint3d p(m_fields.real("_X"), m_fields.real("_Y"), 0);
    extents = AcDbExtents(p, p + AcGeVector3d(1, 1, 0));
    return Acad::eOk;
}

// Only the anchor point is transformed and only its x and y are kept. Width, height and shape
// values stay as they are under rotation or scaling.
Acad::ErrorStatus AecDbEntity::transformBy(const AcGeMatrix3d& xform)
{
    FieldStore* f = fieldsForWrite();
    if (!f) return Acad::eNotOpenForWrite;
    AcGePoint3d p = xform * AcGePoint3d(m_fields.real("_X"), m_fields.real("_Y"), 0);
    f->setReal("_X", p.x);
    f->setReal("_Y", p.y);
    return Acad::eOk;
}

// "Height" has no leading underscore, so unlike the shape values it is also offered by
// ScheduleQueries.
Acad::ErrorStatus AecDbOpening::setHeight(double v)
{
    FieldStore* f = fieldsForWrite();
    if (!f) return Acad::eNotOpenForWrite;
    f->setReal("Height", v);
    return Acad::eOk;
}

Acad::ErrorStatus AecDbOpening::setWidth(double v)
{
    FieldStore* f = fieldsForWrite();
    if (!f) return Acad::eNotOpenForWrite;
    f->setReal("Width", v);
    return Acad::eOk;
}

// "_Shape0" stands for the whole shape, because setShape writes all five numbers and the setting
// together. Without it the output is left alone.
Acad::ErrorStatus AecDbOpening::getShape(vt::aec::OpeningShape& shape) const
{
    if (!m_fields.find("_Shape0")) return Acad::eNotApplicable;
    for (int i = 0; i < 5; ++i) shape.values[i] = m_fields.real("_Shape" + std::to_string(i));
    shape.setting = m_fields.integer("_ShapeSetting");
    return Acad::eOk;
}

Acad::ErrorStatus AecDbOpening::setShape(const vt::aec::OpeningShape& shape)
{
    FieldStore* f = fieldsForWrite();
    if (!f) return Acad::eNotOpenForWrite;
    for (int i = 0; i < 5; ++i) f->setReal("_Shape" + std::to_string(i), shape.values[i]);
    f->setInt("_ShapeSetting", shape.setting);
    return Acad::eOk;
}

namespace vt::aec {

// Base classes are initialised before the classes derived from them, and the hierarchy is built
// last, when all new classes are in the dictionary. A new class belongs after its parent here and
// before it in UnregisterClasses.
void RegisterClasses()
{
    AecDbRecord::rxInit();
    AecDbStyle::rxInit();
    AecDbDefinition::rxInit();
    AecDbPropertySet::rxInit();
    AecDbPropertySetDef::rxInit();
    AecDbEntity::rxInit();
    AecDbDesignObject::rxInit();
    AecDbRefObject::rxInit();
    AecDbOpening::rxInit();
    AecDbExcludedObject::rxInit();
    AecDbDetailComponent::rxInit();
    acrxBuildClassHierarchy();
}

// Classes are deleted in reverse, derived before base, so no descriptor outlives its children's
// need of it. Null entries are skipped, which makes a call without registration harmless.
void UnregisterClasses()
{
    AcRxClass* classes[] = {AecDbDetailComponent::gpDesc, AecDbExcludedObject::gpDesc, AecDbOpening::gpDesc,
                            AecDbRefObject::gpDesc,       AecDbDesignObject::gpDesc,   AecDbEntity::gpDesc,
                            AecDbPropertySetDef::gpDesc,  AecDbPropertySet::gpDesc,    AecDbDefinition::gpDesc,
                            AecDbStyle::gpDesc,           AecDbRecord::gpDesc};
    for (AcRxClass* c : classes)
        if (c) deleteAcRxClass(c);
    // The deleted descriptors must not be reached again. AecServices.cpp tests desc() for null to
    // learn whether the classes are registered.
    AecDbDetailComponent::gpDesc = AecDbExcludedObject::gpDesc = AecDbOpening::gpDesc = AecDbRefObject::gpDesc =
        AecDbDesignObject::gpDesc = AecDbEntity::gpDesc = AecDbPropertySetDef::gpDesc = AecDbPropertySet::gpDesc =
            AecDbDefinition::gpDesc = AecDbStyle::gpDesc = AecDbRecord::gpDesc = nullptr;
}

} // namespace vt::aec

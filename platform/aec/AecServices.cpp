// AecServices.cpp: the add-on's answers, read from the objects stored in the drawing.
#include "platform/aec/AecServices.h"

#include <cstdio>
#include <cstring>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/units.h"
#include "platform/com/bstr.h"
#include "platform/host/Host.h"

namespace vt::aec {

namespace {

const char* kDefDictionary = "AEC_PROPERTY_SET_DEFS";

// Builds a VARIANT from stored text. VariantInit does not release earlier contents, so out must
// own nothing on entry. For text the result holds a new BSTR that the receiver has to free with
// VariantClear.
void setVariant(VARIANT& out, int type, const std::string& text)
{
    VariantInit(&out);
    switch (type) {
    case kEmpty:
        break;
    case kReal:
        out.vt = VT_R8;
        out.dblVal = std::strtod(text.c_str(), nullptr);
        break;
    case kInteger:
        out.vt = VT_I4;
        out.lVal = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
        break;
    case kBool:
        out.vt = VT_BOOL;
        // Exactly these spellings count as true, so "YES" or "True" gives false. "Yes" matches
        // what VariantText writes.
        out.boolVal = (text == "1" || text == "Yes" || text == "true") ? VARIANT_TRUE : 0;
        break;
    default:
        out.vt = VT_BSTR;
        out.bstrVal = vt::com::Utf8ToBstr(text);
        break;
    }
}

// The provider of design objects' own values.
class StoredValueProvider : public ScheduleProvider {
public:
    explicit StoredValueProvider(std::vector<std::string> names) : m_names(std::move(names)) {}
    std::string queryName(int index) const override
    {
        return index >= 0 && static_cast<size_t>(index) < m_names.size() ? m_names[static_cast<size_t>(index)] : "";
    }
    // Looks the value up by name on whichever design object is given. An object that lacks it
    // gives eKeyNotFound and leaves out untouched.
    Acad::ErrorStatus value(AcDbObjectId id, int index, VARIANT& out) const override
    {
        AecDbDesignObject* o = nullptr;
        Acad::ErrorStatus es = acdbOpenObject(o, id, AcDb::kForRead);
        if (es != Acad::eOk) return es;
        const NamedValue* v = o->fields().find(queryName(index));
        // v points into the object's own values, so it is converted before close; afterwards it is
        // only compared with null.
        if (v) setVariant(out, v->type, v->text);
        o->close();
        return v ? Acad::eOk : Acad::eKeyNotFound;
    }

private:
    std::vector<std::string> m_names;
};

// Providers per database and class, kept while the database lives in this process.
std::vector<std::unique_ptr<StoredValueProvider>>& providers()
{
    static std::vector<std::unique_ptr<StoredValueProvider>> p;
    return p;
}

} // namespace

// Reals are shown with 15 digits to hide the binary tail: a stored "0.10000000000000001" displays
// as "0.1". Empty and other variant types give an empty string.
std::string VariantText(const VARIANT& v)
{
    switch (v.vt) {
    case VT_BSTR: return v.bstrVal ? vt::com::BstrToUtf8(v.bstrVal) : std::string();
    case VT_I4: return std::to_string(v.lVal);
    case VT_BOOL: return v.boolVal ? "Yes" : "No";
    case VT_R8:
    case VT_R4: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", v.vt == VT_R8 ? v.dblVal : static_cast<double>(v.fltVal));
        return buf;
    }
    default: return "";
    }
}

bool ScheduleDataRegistered()
{
    return vt::host::AddOnPresent();
}

// Collects value names from the objects and returns one query per name. If the first object has
// Description and Height and the second Description and Width, the queries are Description 0,
// Height 1 and Width 2.
Acad::ErrorStatus ScheduleQueries(AcRxClass* cls, AcDbDatabase* db, std::vector<ScheduleQuery>& out)
{
    // A null desc() means the add-on's classes are not registered, and then no class qualifies.
    if (!cls || !db || !AecDbDesignObject::desc() || !cls->isDerivedFrom(AecDbDesignObject::desc()))
        return Acad::eNotApplicable;
    if (AecDbExcludedObject::desc() && cls->isDerivedFrom(AecDbExcludedObject::desc())) return Acad::eNotApplicable;
    // The queries are the value names that objects of the class carry in this database.
    std::vector<std::string> names;
    for (const auto& entry : db->vtStubs()) {
        AcDbObject* o = entry.second->obj;
        // The class must match exactly, so objects of a derived class add no names. The check also
        // makes the cast below valid, as cls is known to derive from AecDbDesignObject. Stubs with
        // no object in memory are passed over.
        if (!o || o->isA() != cls || o->isErased()) continue;
        for (const NamedValue& v : static_cast<AecDbDesignObject*>(o)->fields().values()) {
            if (!v.name.empty() && v.name[0] == '_') continue; // the object's own layout values
            bool seen = false;
            for (const std::string& n : names) seen = seen || n == v.name;
            if (!seen) names.push_back(v.name);
        }
    }
    // The provider gets its own copy of the names, so the index in each query below keeps its
    // meaning when objects change later.
    providers().push_back(std::make_unique<StoredValueProvider>(names));
    out.clear();
    for (size_t i = 0; i < names.size(); ++i) out.push_back(ScheduleQuery{providers().back().get(), static_cast<int>(i)});
    return Acad::eOk;
}

// Appends to the array without emptying it, so a caller can gather the sets of several records.
Acad::ErrorStatus PropertySetIds(AcDbObjectId record, AcDbObjectIdArray& out)
{
    AecDbStyle* s = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(s, record, AcDb::kForRead);
    if (es != Acad::eOk) return es;
    for (const AcDbObjectId& id : s->propertySetIds()) out.append(id);
    s->close();
    return Acad::eOk;
}

// With create the named-objects dictionary is opened for write even if the entry already exists,
// so such a call needs a writable database. Without create a missing entry is returned as the
// error from getAt.
Acad::ErrorStatus PropertySetDefDictionary(AcDbDatabase* db, AcDbObjectId& out, bool create)
{
    if (!db) return Acad::eNoDatabase;
    AcDbDictionary* nod = nullptr;
    Acad::ErrorStatus es = db->getNamedObjectsDictionary(nod, create ? AcDb::kForWrite : AcDb::kForRead);
    if (es != Acad::eOk) return es;
    es = nod->getAt(kDefDictionary, out);
    if (es != Acad::eOk && create) {
        AcDbDictionary* d = new AcDbDictionary();
        es = nod->setAt(kDefDictionary, d, out);
        // Once setAt succeeds the database owns the new dictionary and it must be closed, not
        // deleted. If setAt fails it is still ours to delete.
        if (es == Acad::eOk) d->close(); else delete d;
    }
    nod->close();
    return es;
}

Acad::ErrorStatus FindPropertySetDef(AcDbDatabase* db, const std::string& name, AcDbObjectId& out)
{
    AcDbObjectId dictId;
    Acad::ErrorStatus es = PropertySetDefDictionary(db, dictId);
    if (es != Acad::eOk) return es;
    AcDbDictionary* d = nullptr;
    es = acdbOpenObject(d, dictId, AcDb::kForRead);
    if (es != Acad::eOk) return es;
    es = d->getAt(name.c_str(), out);
    d->close();
    return es;
}

// A stored property is read from the set itself; an automatic one is searched for among the design
// objects. In both cases the definition's type, not the type filed with the value, decides the
// kind of VARIANT.
Acad::ErrorStatus PropertyValue(AcDbObjectId propertySet, const PropertyDef& def, VARIANT& out)
{
    AecDbPropertySet* ps = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(ps, propertySet, AcDb::kForRead);
    if (es != Acad::eOk) return es;
    if (!def.automatic) {
        // Stored values are keyed by property id, so id 7 is read from "P7". Renaming a property
        // does not lose its values.
        std::string key = "P";
        key += std::to_string(def.id);
        const NamedValue* v = ps->fields().find(key);
        if (v) setVariant(out, def.type, v->text);
        ps->close();
        return v ? Acad::eOk : Acad::eKeyNotFound;
    }
    // Computed: the source value of a design object governed by a record that carries the set.
    AcDbDatabase* db = ps->database();
    // The database pointer was taken first because ps may not be used after close.
    ps->close();
    // The first design object that qualifies supplies the answer. One whose style carries the set
    // but which lacks the source value is passed over and the search goes on.
    for (const auto& entry : db->vtStubs()) {
        AcDbObject* o = entry.second->obj;
        AecDbDesignObject* d = AecDbDesignObject::desc() ? AecDbDesignObject::cast(o) : nullptr;
        if (!d || d->isErased()) continue;
        AecDbStyle* s = nullptr;
        // Objects with no governing record, or one that cannot be opened as a style, are skipped
        // rather than ending the search.
        if (acdbOpenObject(s, d->governingRecordId(), AcDb::kForRead) != Acad::eOk) continue;
        bool carries = false;
        for (const AcDbObjectId& id : s->propertySetIds()) carries = carries || id == propertySet;
        s->close();
        const NamedValue* v = carries ? d->fields().find(def.source) : nullptr;
        if (v) {
            setVariant(out, def.type, v->text);
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

// Formats apply to numbers only; text and booleans, and format 0, go to VariantText. Integers are
// formatted as reals, so 3 with format 1 becomes "3.00".
std::string FormatValue(int32_t formatId, const VARIANT& v)
{
    if ((v.vt == VT_R8 || v.vt == VT_R4 || v.vt == VT_I4) && formatId != 0) {
        double d = v.vt == VT_R8 ? v.dblVal : v.vt == VT_R4 ? v.fltVal : v.lVal;
        if (formatId == 1) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.2f", d);
            return buf;
        }
        char buf[128] = "";
        // Unit mode 4 is architectural and precision 5 means fractions down to 1/32. Every format
        // id other than 0 and 1 ends here.
        acdbRToS(d, 4, 5, buf);
        return buf;
    }
    return VariantText(v);
}

// eNotApplicable means the entity is not an MText; eKeyNotFound means it has no data for this
// application or no string in it.
Acad::ErrorStatus ReadAnnotation(const AcDbEntity* entity, AnnotationRecord& out)
{
    if (!entity || !AcDbMText::cast(entity)) return Acad::eNotApplicable;
    resbuf* xd = entity->xData("AecAnnotation");
    if (!xd) return Acad::eKeyNotFound;
    Acad::ErrorStatus es = Acad::eKeyNotFound;
    // The list begins with the application name itself, so the search starts one item later. The
    // first string (1000) is taken.
    for (resbuf* rb = xd->rbnext; rb; rb = rb->rbnext)
        if (rb->restype == 1000 && rb->resval.rstring) {
            out.text = rb->resval.rstring;
            es = Acad::eOk;
            break;
        }
    // xData returns a list the caller owns, so it is released on both outcomes of the search.
    acutRelRb(xd);
    return es;
}

Acad::ErrorStatus ReadAnnotation(AcDbObjectId id, AnnotationRecord& out)
{
    AcDbEntity* e = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(e, id, AcDb::kForRead);
    if (es != Acad::eOk) return es;
    es = ReadAnnotation(e, out);
    e->close();
    return es;
}

// A plain member copy would leave two records holding the same BSTR, and both destructors would
// free it. Each value is therefore duplicated with VariantCopy.
ComponentRecord::ComponentRecord(const ComponentRecord& o) : idText(o.idText)
{
    for (const ComponentValue& v : o.values) {
        ComponentValue c;
        c.name = v.name;
        c.type = v.type;
        // VariantCopy first clears its destination, so the destination must already be a valid,
        // empty variant.
        VariantInit(&c.value);
        VariantCopy(&c.value, &v.value);
        values.push_back(c);
    }
}

// The copy is completed before the old values are released. After the swap, copy holds the old
// variants, already cleared to empty, so clearing them again in its destructor does nothing.
ComponentRecord& ComponentRecord::operator=(const ComponentRecord& o)
{
    if (this != &o) {
        ComponentRecord copy(o);
        for (ComponentValue& v : values) VariantClear(&v.value);
        idText = copy.idText;
        values.swap(copy.values);
    }
    return *this;
}

ComponentRecord::~ComponentRecord()
{
    for (ComponentValue& v : values) VariantClear(&v.value);
}

// Answers from the class recorded for the id, without opening the object. It is false while the
// detail component class is not registered.
bool IsDetailComponent(AcDbObjectId id)
{
    AcRxClass* cls = id.objectClass();
    return cls && AecDbDetailComponent::desc() && cls->isDerivedFrom(AecDbDetailComponent::desc());
}

// The "ComponentId" value alone tells whether there is an id record. Other missing parts come back
// as empty text or 0.
Acad::ErrorStatus GetComponentId(AcDbObjectId id, ComponentId& out)
{
    if (!IsDetailComponent(id)) return Acad::eNotApplicable;
    AecDbDetailComponent* d = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(d, id, AcDb::kForRead);
    if (es != Acad::eOk) return es;
    // This reference points into the open object, so everything needed is read before close.
    const FieldStore& f = d->fields();
    if (!f.find("ComponentId")) {
        d->close();
        return Acad::eKeyNotFound; // a component drawn without its id record
    }
    out.dbGuid = f.text("Guid");
    out.componentId = f.text("ComponentId");
    out.recipeId = f.text("RecipeId");
    out.rowId = f.integer("Row");
    out.tableId = f.integer("Table");
    d->close();
    return Acad::eOk;
}

// Missing keys are not an error here: they come back empty with eOk, and ComponentManagerAccepts
// then rejects the pair.
Acad::ErrorStatus GetComponentKeys(AcDbObjectId id, std::string& key1, std::string& key2)
{
    if (!IsDetailComponent(id)) return Acad::eNotApplicable;
    AecDbDetailComponent* d = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(d, id, AcDb::kForRead);
    if (es != Acad::eOk) return es;
    key1 = d->fields().text("Key1");
    key2 = d->fields().text("Key2");
    d->close();
    return Acad::eOk;
}

bool ComponentManagerAccepts(const std::string& key1, const std::string& key2)
{
    return !key1.empty() && !key2.empty();
}

namespace {
int g_detailLoads = 0;
}

int DetailLoads()
{
    return g_detailLoads;
}

// Rebuilds the main and sub-component records from the flat value list. If the id is no detail
// component or cannot be opened, the previously loaded records remain and the load is not counted.
Acad::ErrorStatus DetailReader::load(AcDbObjectId id)
{
    (void)m_doc;
    if (!IsDetailComponent(id)) return Acad::eNotApplicable;
    AecDbDetailComponent* d = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(d, id, AcDb::kForRead);
    if (es != Acad::eOk) return es;
    ++g_detailLoads;
    // Assignment and clear both release the variants of the previous load.
    m_main = ComponentRecord();
    m_subs.clear();
    const FieldStore& f = d->fields();
    m_main.idText = f.text("ComponentId");
    int subs = f.integer("SubCount");
    // The size is fixed before the loop, so target pointers into m_subs stay valid and values may
    // come in any order. A negative count is taken as none.
    m_subs.resize(static_cast<size_t>(subs < 0 ? 0 : subs));
    for (const NamedValue& v : f.values()) {
        // "M:<name>" main values, "S<i>:<name>" sub-component values, "S<i>.Id" their ids.
        ComponentRecord* target = nullptr;
        std::string name;
        if (v.name.compare(0, 2, "M:") == 0) {
            target = &m_main;
            name = v.name.substr(2);
        } else if (v.name.size() > 2 && v.name[0] == 'S' && v.name != "SubCount") {
            size_t mark = v.name.find_first_of(":.");
            // For "S1:Width" mark is 2, the digits between are "1", so i is 1 and the name becomes
            // "Width". "S1.Id" sets the id text of the same sub-component.
            int i = std::atoi(v.name.substr(1, mark - 1).c_str());
            // Names without a separator and indexes outside SubCount are ignored, which keeps the
            // m_subs accesses below in range.
            if (mark == std::string::npos || i < 0 || i >= subs) continue;
            if (v.name[mark] == '.') {
                m_subs[static_cast<size_t>(i)].idText = v.text;
                continue;
            }
            target = &m_subs[static_cast<size_t>(i)];
            name = v.name.substr(mark + 1);
        }
        // Values such as "Guid" or "Key1" match neither pattern and are not part of the
        // component's records.
        if (!target) continue;
        ComponentValue c;
        c.name = name;
        c.type = v.type;
        setVariant(c.value, v.type, v.text);
        // The stored element takes over the variant and the record's destructor clears it, so
        // c.value must not be cleared here.
        target->values.push_back(c);
    }
    d->close();
    return Acad::eOk;
}

} // namespace vt::aec

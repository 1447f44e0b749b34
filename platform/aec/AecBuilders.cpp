// AecBuilders.cpp: the add-on's objects made for tests and samples.
#include "platform/aec/AecBuilders.h"

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbText.h"

namespace vt::aec {

namespace {

// Files obj under name in the AEC_VT_RECORDS dictionary, which is created on first use. It takes
// over obj in every case: the object is closed once stored and deleted on failure, so callers must
// not touch it afterwards. A failure to open either dictionary gives a null id.
AcDbObjectId keep(AcDbDatabase* db, const std::string& name, AcDbObject* obj)
{
    AcDbDictionary* nod = nullptr;
    if (db->getNamedObjectsDictionary(nod, AcDb::kForWrite) != Acad::eOk) {
        delete obj;
        return AcDbObjectId::kNull;
    }
    AcDbObjectId dictId;
    if (nod->getAt("AEC_VT_RECORDS", dictId) != Acad::eOk) {
        AcDbDictionary* d = new AcDbDictionary();
        nod->setAt("AEC_VT_RECORDS", d, dictId);
        // Closed here because the same dictionary is opened again for writing below.
        d->close();
    }
    nod->close();
    AcDbDictionary* dict = nullptr;
    AcDbObjectId id;
    if (acdbOpenObject(dict, dictId, AcDb::kForWrite) != Acad::eOk) {
        delete obj;
        return id;
    }
    // Once setAt succeeds the database owns the object, so it is closed; until then it is still
    // ours to delete.
    if (dict->setAt(name.c_str(), obj, id) == Acad::eOk)
        obj->close();
    else
        delete obj;
    dict->close();
    return id;
}

// The counterpart of keep for entities: it appends to model space, and likewise closes e on
// success and deletes it on failure.
AcDbObjectId append(AcDbDatabase* db, AcDbEntity* e)
{
    AcDbBlockTableRecord* ms = nullptr;
    AcDbObjectId id;
    if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) {
        delete e;
        return id;
    }
    e->setDatabaseDefaults(db);
    if (ms->appendAcDbEntity(id, e) == Acad::eOk)
        e->close();
    else
        delete e;
    ms->close();
    return id;
}

} // namespace

AcDbObjectId MakeStyle(AcDbDatabase* db, const std::string& name, const std::string& keynoteKey,
                       const std::string& keynoteText)
{
    AecDbStyle* s = new AecDbStyle();
    s->fieldsForWrite()->setText("Name", name);
    // An empty key leaves the style without any keynote, and keynoteText is then ignored.
    if (!keynoteKey.empty()) s->setKeynote(keynoteKey, keynoteText);
    return keep(db, "STYLE_" + name, s);
}

AcDbObjectId MakeDefinition(AcDbDatabase* db, const std::string& name)
{
    AecDbDefinition* d = new AecDbDefinition();
    d->fieldsForWrite()->setText("Name", name);
    // Styles and definitions share one dictionary; the prefixes let a style and a definition have
    // the same name.
    return keep(db, "DEFINITION_" + name, d);
}

AcDbObjectId MakeDesignObject(AcDbDatabase* db, AcRxClass* cls, const std::string& description, AcDbObjectId style,
                              const std::vector<NamedValue>& values, AcDbObjectId definition)
{
    // A null class, or one whose objects are not design objects, ends in the null id. The object
    // made is deleted through its base pointer, which does nothing when it is null.
    AcRxObject* made = cls ? cls->create() : nullptr;
    AecDbDesignObject* o = AecDbDesignObject::cast(made);
    if (!o) {
        delete made;
        return AcDbObjectId::kNull;
    }
    FieldStore* f = o->fieldsForWrite();
    f->setText("Description", description);
    for (const NamedValue& v : values) f->set(v.name, v.type, v.text);
    // The order matters to whoever reads ids: the style goes in first, even when null, and the
    // definition follows only if there is one.
    f->ids.push_back(style);
    if (!definition.isNull()) f->ids.push_back(definition);
    return append(db, o);
}

AcDbObjectId MakePropertySetDef(AcDbDatabase* db, const std::string& name, const std::vector<PropertyDef>& props)
{
    AcDbObjectId dictId;
    if (PropertySetDefDictionary(db, dictId, true) != Acad::eOk) return AcDbObjectId::kNull;
    AecDbPropertySetDef* def = new AecDbPropertySetDef();
    def->fieldsForWrite()->setText("Name", name);
    for (const PropertyDef& p : props) def->addProperty(p);
    AcDbDictionary* dict = nullptr;
    AcDbObjectId id;
    // The definition is not yet in the database here, so a failed open must delete it.
    if (acdbOpenObject(dict, dictId, AcDb::kForWrite) != Acad::eOk) {
        delete def;
        return id;
    }
    if (dict->setAt(name.c_str(), def, id) == Acad::eOk)
        def->close();
    else
        delete def;
    dict->close();
    return id;
}

// Stores each value as text under "P" and its number, so the value for 3 goes to "P3". The set is
// filed first and then attached to the style; if the style cannot be opened, the set stays filed
// and its id is still returned.
AcDbObjectId MakePropertySet(AcDbDatabase* db, AcDbObjectId style, const std::string& definition,
                             const std::map<int32_t, std::string>& values)
{
    AecDbPropertySet* ps = new AecDbPropertySet();
    FieldStore* f = ps->fieldsForWrite();
    f->setText("Definition", definition);
    for (const auto& v : values) {
        std::string key = "P";
        key += std::to_string(v.first);
        f->setText(key, v.second);
    }
    // Counts over all calls and databases, so two sets of one definition X get different names,
    // such as PSET_X_1 and PSET_X_2.
    static int counter = 0;
    AcDbObjectId id = keep(db, "PSET_" + definition + "_" + std::to_string(++counter), ps);
    AecDbStyle* s = nullptr;
    if (acdbOpenObject(s, style, AcDb::kForWrite) == Acad::eOk) {
        s->addPropertySet(id);
        s->close();
    }
    return id;
}

AcDbObjectId MakeDetailComponent(AcDbDatabase* db, const DetailComponentSpec& spec)
{
    AecDbDetailComponent* d = new AecDbDetailComponent();
    FieldStore* f = d->fieldsForWrite();
    // Without the id record these five fields are not written at all, which differs from writing
    // them empty.
    if (spec.withIdRecord) {
        f->setText("Guid", spec.id.dbGuid);
        f->setText("ComponentId", spec.id.componentId);
        f->setText("RecipeId", spec.id.recipeId);
        f->setInt("Row", spec.id.rowId);
        f->setInt("Table", spec.id.tableId);
    }
    f->setText("Key1", spec.key1);
    f->setText("Key2", spec.key2);
    for (const NamedValue& v : spec.mainValues) f->set("M:" + v.name, v.type, v.text);
    // Tells a reader how many "S" prefixes to expect: two subs give SubCount 2 with S0 and S1.
    f->setInt("SubCount", static_cast<int32_t>(spec.subs.size()));
    for (size_t i = 0; i < spec.subs.size(); ++i) {
        std::string prefix = "S";
        prefix += std::to_string(i);
        f->setText(prefix + ".Id", spec.subs[i].first);
        // The colon keeps named values apart from the sub's own id: a value called Id becomes
        // "S0:Id" and does not overwrite "S0.Id".
        for (const NamedValue& v : spec.subs[i].second) f->set(prefix + ":" + v.name, v.type, v.text);
    }
    return append(db, d);
}

AcDbObjectId MakeAnnotation(AcDbDatabase* db, const std::string& text, const AcGePoint3d& at)
{
    AcDbMText* mt = new AcDbMText();
    mt->setLocation(at);
    mt->setContents(text.c_str());
    AcDbHostApplicationServices* services = acdbHostApplicationServices();
    AcDbDatabase* working = services->workingDatabase();
    // acdbRegApp registers the name in the working database, so db takes that place for the call
    // and the previous one is put back straight after.
    services->setWorkingDatabase(db);
    acdbRegApp("AecAnnotation");
    services->setWorkingDatabase(working);
    // Extended data begins with the registered application name (group 1001), followed by its
    // values, here one string (group 1000).
    resbuf* xd = acutNewRb(1001);
    xd->resval.rstring = acutNewString("AecAnnotation");
    xd->rbnext = acutNewRb(1000);
    // Both strings are allocated with acutNewString because acutRelRb frees them along with the
    // chain.
    xd->rbnext->resval.rstring = acutNewString(text.c_str());
    mt->setXData(xd);
    // setXData keeps its own copy, so the chain is still ours to release.
    acutRelRb(xd);
    return append(db, mt);
}

} // namespace vt::aec

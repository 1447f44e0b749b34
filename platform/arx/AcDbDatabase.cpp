// AcDbDatabase.cpp: the object table, the default drawing, header values, reactors and deep
// cloning. Reading files is in DxfRead.cpp, saving them in DxfWrite.cpp and DxfMerge.cpp.
#include "platform/arx/AcDbDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbLayout.h"
#include "platform/arx/AcDbProxyObject.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DrawingLinks.h"
#include "platform/arx/DrawingStop.h"

using vt::arx::DatabaseAccess;

// Keeps a drawing's objects in a table from handle to stub, and copies objects within a drawing or
// from another one. An object id wraps a stub, so it can be given out before its object exists.
// Adding an object ties it to a stub; from then on the database deletes it. Copying runs in
// stages: cloneOne makes the copies and records each pair in the id map, translate turns the ids
// they carry into those of the copies, and then they are closed. Reactors are told of changes from
// a copy of their list, and the header setters check their ranges before they store a value.
VT_ARX_DEFINE_MEMBERS(AcDbDatabase, AcRxObject, "", nullptr)

AcDbHostApplicationServices* acdbHostApplicationServices()
{
    // Built at the first call and kept until the program ends, so the pointer may be held.
    static AcDbHostApplicationServices services;
    return &services;
}

// With false the database starts without tables and their ids stay unset until vtSetTableIds is
// called.
AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing, bool)
{
    if (buildDefaultDrawing) buildDefault();
}

// The reactors hear goodbye first, while the objects can still be read. The working database is
// reset last, so that the services do not keep a pointer to a destroyed drawing.
AcDbDatabase::~AcDbDatabase()
{
    std::vector<AcDbDatabaseReactor*> rs = m_reactors;
    for (AcDbDatabaseReactor* r : rs) r->goodbye(this);
    clearAll();
    if (acdbHostApplicationServices()->workingDatabase() == this) acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

void AcDbDatabase::clearAll()
{
    // The objects go before the stubs: an object's destructor may still reach its own stub or that
    // of another object, and a null obj there tells that the other is already gone.
    for (auto& [h, stub] : m_stubs) {
        (void)h;
        delete stub->obj;
        stub->obj = nullptr;
    }
    m_stubs.clear();
    m_stubStore.clear();
    // With no handle held, the search for gaps has to start from 1 again. The seed is left where
    // it was.
    m_freeFrom = 1;
    m_movedApart.clear();
}

// Finds the stub of a handle, or makes an empty one when create is set. Handle 0 stands for no
// object and never gets a stub. A handle has one stub at most, so ids made from the same handle
// are equal.
vt::arx::Stub* AcDbDatabase::vtStub(uint64_t handle, bool create)
{
    // One search serves both purposes: it finds the handle, or else the place where the new stub
    // goes, which emplace_hint then uses without searching again.
    auto it = m_stubs.lower_bound(handle);
    if (it != m_stubs.end() && it->first == handle) return it->second;
    if (!create || handle == 0) return nullptr;
    // The map and the ids hold this address, so the store must be a container that does not move
    // its elements as it grows.
    vt::arx::Stub* stub = &m_stubStore.emplace_back();
    stub->db = this;
    stub->handle = handle;
    m_stubs.emplace_hint(it, handle, stub);
    return stub;
}

// Gives the object a new handle and leaves it open for write, with its append still pending: the
// caller has to close it. On an error the object was not taken and still belongs to the caller.
Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObject* obj)
{
    if (!obj) return Acad::eNullObjectPointer;
    if (obj->m_stub) return Acad::eAlreadyInDb;
    const uint64_t h = vtNewHandle();
    if (h == 0) return Acad::eOutOfMemory;
    vt::arx::Stub* stub = vtStub(h, true);
    stub->obj = obj;
    obj->m_stub = stub;
    obj->m_appendPending = true;
    obj->m_writer = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& id, AcDbObject* obj)
{
    Acad::ErrorStatus es = addAcDbObject(obj);
    if (es == Acad::eOk) id = obj->objectId();
    return es;
}

// Takes the first handle from the seed upwards that no stub holds. Once the seed reaches the top
// of the range, it takes the lowest gap instead. It returns 0 when there is none.
uint64_t AcDbDatabase::vtNewHandle()
{
    uint64_t h = m_handseed;
    while (h != UINT64_MAX && m_stubs.count(h)) ++h;
    if (h != UINT64_MAX) {
        m_handseed = h + 1;
    } else {
        // The seed stays at the top from here on, so later calls come straight to the gap search.
        m_handseed = UINT64_MAX;
        h = m_freeFrom;
        // Walks the ordered stubs while they follow one another without a gap. With 1, 2, 3 and 5
        // held and m_freeFrom at 1, h stops at 4; the next search starts from 5.
        for (auto it = m_stubs.lower_bound(h); it != m_stubs.end() && it->first == h; ++it) ++h;
        if (h == UINT64_MAX) return 0; // every handle is held
        m_freeFrom = h + 1;
    }
    // An empty stub reserves the handle at once. Some callers use a handle without adding an
    // object under it (a block's begin and end handles), and the gap search sees only what has a
    // stub.
    if (h >= vtHandlesNearTop || m_handseed == UINT64_MAX) vtStub(h, true);
    return h;
}

// Adds an object under a handle that is already known. A stub made earlier by a reference to this
// handle is filled here, so ids given out before now lead to the object. Unlike addAcDbObject it
// does not mark the object as open for write or as pending.
Acad::ErrorStatus AcDbDatabase::vtAddWithHandle(AcDbObject* obj, uint64_t handle)
{
    if (!obj || handle == 0 || handle == UINT64_MAX) return Acad::eInvalidInput; // no seed could be above it
    if (obj->m_stub) return Acad::eAlreadyInDb;
    vt::arx::Stub* stub = vtStub(handle, true);
    if (stub->obj) return Acad::eHandleInUse;
    stub->obj = obj;
    obj->m_stub = stub;
    // Keeps the seed above each handle taken: adding 0x2F with the seed at 0x20 moves it to 0x30.
    if (handle >= m_handseed) m_handseed = handle + 1;
    return Acad::eOk;
}

// A stub without an object counts as not found. With createIfNotFound the caller gets an id all
// the same, and it starts to lead somewhere once vtAddWithHandle adds an object under that handle.
Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle, uint32_t)
{
    if (handle.isNull()) return Acad::eInvalidInput;
    vt::arx::Stub* stub = vtStub(handle.value(), false);
    if (!stub || !stub->obj) {
        if (!createIfNotFound) return Acad::eUnknownHandle;
        if (handle.value() == UINT64_MAX) return Acad::eInvalidInput;
        stub = vtStub(handle.value(), true);
        // The handle is now spoken for, though no object has it yet, so new handles have to start
        // above it.
        if (handle.value() >= m_handseed) m_handseed = handle.value() + 1;
    }
    id = AcDbObjectId(stub);
    return Acad::eOk;
}

// ---- the default drawing -------------------------------------------------------------------------

namespace {
// Adds an object with its owner set and closes it through closeQuietly, for building the standard
// contents. The pointer stays usable afterwards because the database keeps the object.
template <class T>
T* addQuiet(AcDbDatabase* db, T* obj, AcDbObjectId owner)
{
    db->addAcDbObject(obj);
    DatabaseAccess::setOwner(obj, owner);
    DatabaseAccess::closeQuietly(obj);
    return obj;
}

// The record is added to the database before the table adopts it, since the table takes it by its
// id.
AcDbObjectId addRecord(AcDbDatabase* db, AcDbSymbolTable* table, AcDbSymbolTableRecord* rec, const char* name)
{
    rec->setName(name);
    addQuiet(db, rec, table->objectId());
    table->vtAdopt(rec->objectId());
    return rec->objectId();
}

// The table style a drawing gets when it has none: its text is in the drawing's Standard text
// style, named by the record (so that it follows a rename), not by that name.
AcDbTableStyle* StandardTableStyle(AcDbDatabase* db)
{
    AcDbTableStyle* style = new AcDbTableStyle();
    style->setTextStyle(vt::arx::TextStyleByName(db, "Standard"));
    return style;
}

// Puts a new object into a dictionary under a key and returns the id that setAt gives. The object
// joins the database first, so it has an id by the time it is entered. The dictionary's filing-in
// state is off on return, even if the caller had turned it on.
AcDbObjectId addEntry(AcDbDatabase* db, AcDbDictionary* dict, const char* key, AcDbObject* obj)
{
    db->addAcDbObject(obj);
    AcDbObjectId id;
    bool wasWriter = dict->isWriteEnabled();
    if (!wasWriter) dict->upgradeOpen();
    DatabaseAccess::setFilingIn(dict, true);
    dict->setAt(key, obj, id);
    DatabaseAccess::setFilingIn(dict, false);
    DatabaseAccess::setOwner(obj, dict->objectId());
    DatabaseAccess::closeQuietly(obj);
    return id;
}
} // namespace

// Builds the smallest complete drawing: tables, records, dictionaries, then the layouts and the
// table style. Handles are given out in rising order, so moving a step changes the handles of what
// is made after it.
void AcDbDatabase::buildDefault()
{
    auto table = [this](AcDbSymbolTable* t) {
        addQuiet(this, t, AcDbObjectId::kNull);
        // The tables stay in this state until their records are in; the loop after the last
        // addRecord ends it for the nine of them.
        DatabaseAccess::setFilingIn(t, true);
        return t;
    };
    AcDbBlockTable* bt = static_cast<AcDbBlockTable*>(table(new AcDbBlockTable()));
    AcDbLayerTable* lt = static_cast<AcDbLayerTable*>(table(new AcDbLayerTable()));
    AcDbTextStyleTable* st = static_cast<AcDbTextStyleTable*>(table(new AcDbTextStyleTable()));
    AcDbLinetypeTable* ltt = static_cast<AcDbLinetypeTable*>(table(new AcDbLinetypeTable()));
    AcDbViewTable* vt = static_cast<AcDbViewTable*>(table(new AcDbViewTable()));
    AcDbUCSTable* ut = static_cast<AcDbUCSTable*>(table(new AcDbUCSTable()));
    AcDbViewportTable* vpt = static_cast<AcDbViewportTable*>(table(new AcDbViewportTable()));
    AcDbRegAppTable* rat = static_cast<AcDbRegAppTable*>(table(new AcDbRegAppTable()));
    AcDbDimStyleTable* dst = static_cast<AcDbDimStyleTable*>(table(new AcDbDimStyleTable()));
    AcDbDictionary* nod = addQuiet(this, new AcDbDictionary(), AcDbObjectId::kNull);
    // The ids have to be known before the table style is made further down, because
    // StandardTableStyle looks its text style up by name in this database.
    vtSetTableIds(bt->objectId(), lt->objectId(), st->objectId(), ltt->objectId(), vt->objectId(), ut->objectId(),
                  vpt->objectId(), rat->objectId(), dst->objectId(), nod->objectId());

    AcDbBlockTableRecord* ms = new AcDbBlockTableRecord();
    AcDbBlockTableRecord* ps = new AcDbBlockTableRecord();
    m_modelSpace = addRecord(this, bt, ms, ACDB_MODEL_SPACE);
    m_paperSpace = addRecord(this, bt, ps, ACDB_PAPER_SPACE);
    for (AcDbBlockTableRecord* b : {ms, ps}) {
        // A block's begin and end have handles of their own, without an object, taken from the
        // same sequence as those of the objects.
        b->vtBeginHandle = vtNewHandle();
        b->vtEndHandle = vtNewHandle();
    }
    addRecord(this, lt, new AcDbLayerTableRecord(), "0");
    m_textstyle = addRecord(this, st, new AcDbTextStyleTableRecord(), "Standard");
    for (const char* n : {"ByBlock", "ByLayer", "Continuous"}) addRecord(this, ltt, new AcDbLinetypeTableRecord(), n);
    addRecord(this, vpt, new AcDbViewportTableRecord(), "*Active");
    addRecord(this, rat, new AcDbRegAppTableRecord(), "ACAD");
    addRecord(this, dst, new AcDbDimStyleTableRecord(), "Standard");
    for (AcDbSymbolTable* t : std::initializer_list<AcDbSymbolTable*>{bt, lt, st, ltt, vt, ut, vpt, rat, dst})
        DatabaseAccess::setFilingIn(t, false);

    DatabaseAccess::setFilingIn(nod, true);
    nod->upgradeOpen();
    addEntry(this, nod, "ACAD_GROUP", new AcDbDictionary());
    AcDbDictionary* layouts = new AcDbDictionary();
    addEntry(this, nod, "ACAD_LAYOUT", layouts);
    AcDbDictionary* styles = new AcDbDictionary();
    addEntry(this, nod, "ACAD_TABLESTYLE", styles);
    DatabaseAccess::setFilingIn(nod, false);
    DatabaseAccess::closeQuietly(nod);

    // Layout and block name each other: vtSetLayout gives the layout its block's id, and the block
    // then takes the layout's id from addEntry. Both links are needed to get from one to the
    // other.
    AcDbLayout* model = new AcDbLayout();
    model->vtSetLayout("Model", 0, m_modelSpace);
    AcDbLayout* layout1 = new AcDbLayout();
    layout1->vtSetLayout("Layout1", 1, m_paperSpace);
    DatabaseAccess::setFilingIn(layouts, true);
    ms->vtSetLayoutId(addEntry(this, layouts, "Model", model));
    ps->vtSetLayoutId(addEntry(this, layouts, "Layout1", layout1));
    DatabaseAccess::setFilingIn(layouts, false);
    DatabaseAccess::closeQuietly(layouts);

    DatabaseAccess::setFilingIn(styles, true);
    addEntry(this, styles, "Standard", StandardTableStyle(this));
    DatabaseAccess::setFilingIn(styles, false);
    DatabaseAccess::closeQuietly(styles);
}

// Adds whichever of the group, layout and table style dictionaries the drawing lacks. One that is
// there, even an empty one, is left as it is. Without a named objects dictionary or a block table
// nothing is done.
void AcDbDatabase::vtAddStandardObjects()
{
    AcDbDictionary* nod = m_nod.isValid() ? AcDbDictionary::cast(m_nod.stub()->obj) : nullptr;
    AcDbBlockTable* bt = m_blockTable.isValid() ? AcDbBlockTable::cast(m_blockTable.stub()->obj) : nullptr;
    if (!nod || !bt) return;
    DatabaseAccess::setFiling(nod, true); // read-enabled for the look-ups, nothing told
    const bool haveGroups = nod->has("ACAD_GROUP"), haveLayouts = nod->has("ACAD_LAYOUT"), haveStyles = nod->has("ACAD_TABLESTYLE");
    DatabaseAccess::setFiling(nod, false);
    DatabaseAccess::setFilingIn(nod, true);
    if (!haveGroups) addEntry(this, nod, "ACAD_GROUP", new AcDbDictionary());
    AcDbDictionary* layouts = nullptr;
    if (!haveLayouts) {
        layouts = new AcDbDictionary();
        addEntry(this, nod, "ACAD_LAYOUT", layouts);
    }
    AcDbDictionary* styles = nullptr;
    if (!haveStyles) {
        styles = new AcDbDictionary();
        addEntry(this, nod, "ACAD_TABLESTYLE", styles);
    }
    DatabaseAccess::setFilingIn(nod, false);
    if (layouts) {
        // Model space, then each paper space block in the table's order: Layout1, Layout2 ...
        DatabaseAccess::setFilingIn(layouts, true);
        int tab = 0;
        for (const AcDbObjectId& rid : bt->vtRecords()) {
            AcDbBlockTableRecord* b = rid.isValid() ? AcDbBlockTableRecord::cast(rid.stub()->obj) : nullptr;
            // Only layout blocks that have no layout yet get one, so ordinary blocks use up no tab
            // number.
            if (!b || !b->isLayout() || !b->getLayoutId().isNull()) continue;
            const bool model = rid == m_modelSpace;
            // The tab counter moves for paper space blocks only. For model space and two paper
            // spaces this gives Model with order 0, Layout1 with 1 and Layout2 with 2, wherever
            // model space stands in the table.
            const int order = model ? 0 : ++tab;
            const std::string name = model ? "Model" : "Layout" + std::to_string(order);
            AcDbLayout* layout = new AcDbLayout();
            layout->vtSetLayout(name, order, rid);
            DatabaseAccess::setFilingIn(b, true);
            b->vtSetLayoutId(addEntry(this, layouts, name.c_str(), layout));
            DatabaseAccess::setFilingIn(b, false);
        }
        DatabaseAccess::setFilingIn(layouts, false);
        DatabaseAccess::closeQuietly(layouts);
    }
    if (styles) {
        DatabaseAccess::setFilingIn(styles, true);
        addEntry(this, styles, "Standard", StandardTableStyle(this));
        DatabaseAccess::setFilingIn(styles, false);
        DatabaseAccess::closeQuietly(styles);
    }
}

// The ten parameters share one type, so the compiler does not notice two of them swapped; keep the
// order the same as at the calls.
void AcDbDatabase::vtSetTableIds(AcDbObjectId bt, AcDbObjectId layer, AcDbObjectId style, AcDbObjectId ltype,
                                 AcDbObjectId view, AcDbObjectId ucs, AcDbObjectId vport, AcDbObjectId appid,
                                 AcDbObjectId dimstyle, AcDbObjectId nod)
{
    m_blockTable = bt;
    m_layerTable = layer;
    m_textStyleTable = style;
    m_linetypeTable = ltype;
    m_viewTable = view;
    m_ucsTable = ucs;
    m_viewportTable = vport;
    m_regAppTable = appid;
    m_dimStyleTable = dimstyle;
    m_nod = nod;
}

// ---- tables and dictionaries ----------------------------------------------------------------------

Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& t, AcDb::OpenMode m) { return acdbOpenObject(t, m_blockTable, m); }
// These getters open the object in the mode asked for. After eOk the caller has to close it, or a
// later open for write will be refused.
Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& t, AcDb::OpenMode m) { return acdbOpenObject(t, m_layerTable, m); }
Acad::ErrorStatus AcDbDatabase::getTextStyleTable(AcDbTextStyleTable*& t, AcDb::OpenMode m) { return acdbOpenObject(t, m_textStyleTable, m); }
Acad::ErrorStatus AcDbDatabase::getLinetypeTable(AcDbLinetypeTable*& t, AcDb::OpenMode m) { return acdbOpenObject(t, m_linetypeTable, m); }
Acad::ErrorStatus AcDbDatabase::getViewportTable(AcDbViewportTable*& t, AcDb::OpenMode m) { return acdbOpenObject(t, m_viewportTable, m); }
Acad::ErrorStatus AcDbDatabase::getRegAppTable(AcDbRegAppTable*& t, AcDb::OpenMode m) { return acdbOpenObject(t, m_regAppTable, m); }
Acad::ErrorStatus AcDbDatabase::getDimStyleTable(AcDbDimStyleTable*& t, AcDb::OpenMode m) { return acdbOpenObject(t, m_dimStyleTable, m); }
Acad::ErrorStatus AcDbDatabase::getNamedObjectsDictionary(AcDbDictionary*& d, AcDb::OpenMode m) { return acdbOpenObject(d, m_nod, m); }

// Reads the dictionary's entries directly instead of opening it, so it does not matter who has it
// open at the time. An erased entry counts as missing and gives a null id.
AcDbObjectId AcDbDatabase::tableStyleDictionaryId() const
{
    AcDbObjectId id;
    if (!m_nod.isValid()) return id;
    AcDbDictionary* nod = AcDbDictionary::cast(m_nod.stub()->obj);
    if (!nod) return id;
    auto it = nod->vtEntries().find("ACAD_TABLESTYLE");
    if (it != nod->vtEntries().end() && it->second.isValid() && !it->second.isErased()) id = it->second;
    return id;
}

Acad::ErrorStatus AcDbDatabase::getTableStyleDictionary(AcDbDictionary*& d, AcDb::OpenMode m)
{
    AcDbObjectId id = tableStyleDictionaryId();
    if (id.isNull()) return Acad::eKeyNotFound;
    return acdbOpenObject(d, id, m);
}

AcDbObjectId AcDbDatabase::currentSpaceId() const
{
    // With tilemode off, viewport 1 is paper space itself, and a higher number means working in
    // model space through a viewport. So setTilemode(false) leads to paper space and setCvport(3)
    // after it to model space.
    return m_tilemode || m_cvport != 1 ? m_modelSpace : m_paperSpace;
}

// ---- header values -------------------------------------------------------------------------------

Acad::ErrorStatus AcDbDatabase::setTilemode(bool mode)
{
    m_tilemode = mode;
    // Keeps the pair consistent: viewport 1 goes only with tilemode off, which is also why
    // setCvport refuses 1 while tilemode is on.
    m_cvport = mode ? 2 : 1;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setCvport(int number)
{
    if (number < 1 || (number == 1 && m_tilemode))
        return Acad::eInvalidInput;
    m_cvport = number;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbDatabase::setDimtxt(double v)
{
    if (v <= 0) return Acad::eInvalidInput;
    m_dimtxt = v;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbDatabase::setDimscale(double v)
{
    // Zero is accepted here, unlike for the text heights, which must be above it.
    if (v < 0) return Acad::eInvalidInput;
    m_dimscale = v;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbDatabase::setInsbase(const AcGePoint3d& p)
{
    m_insbase = p;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setTextsize(double v)
{
    if (v <= 0) return Acad::eInvalidInput;
    m_textsize = v;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbDatabase::setTextstyle(AcDbObjectId id) { m_textstyle = id; return Acad::eOk; }
Acad::ErrorStatus AcDbDatabase::setLunits(int v)
{
    if (v < 1 || v > 5) return Acad::eInvalidInput;
    m_lunits = v;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbDatabase::setLuprec(int v)
{
    if (v < 0 || v > 8) return Acad::eInvalidInput;
    m_luprec = v;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbDatabase::setOsmode(int v)
{
    if (v < 0 || v > 32767) return Acad::eInvalidInput;
    m_osmode = v;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbDatabase::setUcs(const AcGePoint3d& origin, const AcGeVector3d& xAxis, const AcGeVector3d& yAxis)
{
    // The cross product has no length when the axes are parallel. Such axes span no plane, and
    // acdbUcsMatrix could not derive a Z axis from them.
    if (xAxis.isZeroLength() || yAxis.isZeroLength() || xAxis.crossProduct(yAxis).isZeroLength()) return Acad::eInvalidInput;
    // An axis of unit length is kept as given: normalising it again can move its last digits,
    // and a drawing read and saved would then differ at every save. Adding 0.0 turns a
    // negative zero into zero, so that a saved drawing reads the same.
    auto tidy = [](AcGeVector3d v) {
        // An axis such as (0, 2, 0) becomes (0, 1, 0), while (0.6, 0.8, 0) is within the tolerance
        // and keeps its digits.
        if (std::fabs(v.length() - 1.0) > 1e-12) v = v.normal();
        return AcGeVector3d(v.x + 0.0, v.y + 0.0, v.z + 0.0);
    };
    m_ucsorg = origin;
    m_ucsx = tidy(xAxis);
    m_ucsy = tidy(yAxis);
    return Acad::eOk;
}

// Within a read or save that may be stopped (DrawingStop.h), the stop is asked before each
// entity, and inside the work on one that takes long (a curve of many points); a stopped
// measure answers eUserBreak and leaves the extents as they were.
Acad::ErrorStatus AcDbDatabase::updateExt(bool)
{
    // The extents are gathered in a local and stored only at the end, which is what leaves the old
    // ones in place after a stop. Entities that give no extents are passed over and do not make
    // the measure fail.
    AcDbExtents all;
    if (m_modelSpace.isValid())
        if (AcDbBlockTableRecord* ms = AcDbBlockTableRecord::cast(m_modelSpace.stub()->obj))
            for (const AcDbObjectId& id : ms->vtEntities()) {
                if (vt::arx::DrawingStopRequested()) return Acad::eUserBreak;
                if (!id.isValid() || id.isErased()) continue;
                AcDbEntity* e = AcDbEntity::cast(id.stub()->obj);
                AcDbExtents ext;
                if (e && e->getGeomExtents(ext) == Acad::eOk) all.addExt(ext);
            }
    // The loop asks before each entity, so a stop during the last one would otherwise go unseen
    // and a partial measure would be stored.
    if (vt::arx::DrawingStopped()) return Acad::eUserBreak; // the last entity's measure stopped
    if (all.isEmpty()) {
        // A minimum above the maximum marks an empty drawing, so it cannot be taken for a real
        // box, not even one of a single point.
        m_extmin = AcGePoint3d(1e20, 1e20, 1e20);
        m_extmax = AcGePoint3d(-1e20, -1e20, -1e20);
    } else {
        m_extmin = all.minPoint();
        m_extmax = all.maxPoint();
    }
    return Acad::eOk;
}

// ---- reactors ------------------------------------------------------------------------------------

void AcDbDatabase::addReactor(AcDbDatabaseReactor* reactor)
{
    // A reactor is listed once however often it is added, so it hears of each event once and a
    // single removeReactor takes it out.
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end()) m_reactors.push_back(reactor);
}

void AcDbDatabase::removeReactor(AcDbDatabaseReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

void AcDbDatabase::vtNotifyErased(const AcDbObject* obj, bool erasing)
{
    ++m_changeCount;
    // Going through a copy lets a reactor add or remove reactors while it is being told. One
    // removed during the round may still be called in it, so it has to stay alive until the round
    // ends. The other notifications work the same way.
    std::vector<AcDbDatabaseReactor*> rs = m_reactors;
    for (AcDbDatabaseReactor* r : rs) r->objectErased(this, obj, erasing);
}

void AcDbDatabase::vtNotifyAppended(const AcDbObject* obj)
{
    ++m_changeCount;
    std::vector<AcDbDatabaseReactor*> rs = m_reactors;
    for (AcDbDatabaseReactor* r : rs) r->objectAppended(this, obj);
}

void AcDbDatabase::vtNotifyModified(const AcDbObject* obj)
{
    ++m_changeCount;
    std::vector<AcDbDatabaseReactor*> rs = m_reactors;
    for (AcDbDatabaseReactor* r : rs) r->objectModified(this, obj);
}

// ---- deep cloning --------------------------------------------------------------------------------

namespace {

bool isAttributeOf(const AcDbObject* src, const AcDbObjectId& child)
{
    const AcDbBlockReference* br = AcDbBlockReference::cast(src);
    if (!br) return false;
    const std::vector<AcDbObjectId>& attributes = br->vtAttributes();
    return std::find(attributes.begin(), attributes.end(), child) != attributes.end();
}

// Copies one object and, by recursion, what it owns. It returns null when the class cannot make an
// object or the database does not take it. The copies go into `made` still open and still carrying
// the source's ids: the caller has to run translate over them and then close them.
AcDbObject* cloneOne(AcDbDatabase* db, const AcDbObject* src, AcDbObjectId owner, AcDbIdMapping& map, bool primary,
                     std::vector<std::pair<const AcDbObject*, AcDbObject*>>& made)
{
    AcRxClass* cls = src->isA();
    AcDbObject* copy = cls ? AcDbObject::cast(cls->create()) : nullptr;
    if (!copy) return nullptr;
    // Classes that can copy their fields directly skip filing them out and back in.
    const bool copied = copy->vtCopyFiledFields(src);
    AcDbDwgFiler filer(AcDb::kDeepCloneFiler);
    if (!copied) {
        DatabaseAccess::setFiling(src, true);
        src->dwgOutFields(&filer);
        DatabaseAccess::setFiling(src, false);
        filer.rewind();
    }
    if (db->addAcDbObject(copy) != Acad::eOk) {
        // The database did not take the copy, so it has to be deleted here.
        delete copy;
        return nullptr;
    }
    if (!copied) {
        DatabaseAccess::setFilingIn(copy, true);
        // Filing in waits until the copy is in the database, so it has a handle and a drawing
        // while its fields are read.
        copy->dwgInFields(&filer);
        DatabaseAccess::setFilingIn(copy, false);
    }
    // The copy's kept groups stand for its model as the source's did (a copy is the original
    // moved): what it writes anew is what changes from now on.
    DatabaseAccess::setCopied(copy);
    // Extended data and reactors are taken over as they are. They name the source's objects until
    // translate has run.
    DatabaseAccess::xdata(copy) = src->vtXData();
    DatabaseAccess::reactorIds(copy) = src->persistentReactorIds();
    DatabaseAccess::setOwner(copy, owner);
    // A selected entity joins the list of the block that owns it. An owned one does not: it is
    // attached to its parent's copy further down.
    if (primary && owner.isValid())
        if (AcDbBlockTableRecord* btr = AcDbBlockTableRecord::cast(owner.stub()->obj))
            if (AcDbEntity::cast(copy)) btr->vtAdoptEntity(copy->objectId());
    // The pair has to be in the map before the owned objects are visited. If A owns B and B names
    // A as owned, the visit to B finds A already cloned and stops there.
    map.assign(AcDbIdPair(src->objectId(), copy->objectId(), true, primary));
    made.emplace_back(src, copy);
    // A table shows a block of its own: its copy shows a copy of it.
    if (const AcDbTable* table = AcDbTable::cast(src)) table->vtCopyBlock(*AcDbTable::cast(copy), db, map);

    std::vector<AcDbObjectId> owned;
    src->vtOwnedIds(owned);
    for (const AcDbObjectId& child : owned) {
        if (!child.isValid() || child.isErased()) continue;
        // Each object is copied once: objects that own each other (a drawing can say so) are
        // not copied round and round.
        AcDbIdPair done(child, AcDbObjectId::kNull, false);
        if (map.compute(done) && done.isCloned()) continue;
        AcDbObject* c = cloneOne(db, child.stub()->obj, copy->objectId(), map, false, made);
        if (!c) continue;
        // The copy needs its own link to its extension dictionary, and a block reference has to
        // list its own attributes; owning the copied child does not set either.
        if (child == src->extensionDictionary()) DatabaseAccess::setXdict(copy, c->objectId());
        else if (AcDbBlockReference* br = AcDbBlockReference::cast(copy); br && isAttributeOf(src, child))
            br->vtAdoptAttribute(c->objectId());
        // Other owned objects (an image's reactor, a field's child fields) are named by the copy's
        // groups, which the translation makes name their copies.
    }
    // A multi-column text's column texts are its parts, though its owner holds them: they are
    // copied into the copy's owner with it (once, whether the selection held them too or not).
    for (const AcDbObjectId& column : vt::arx::LinkedColumns(*src)) {
        AcDbIdPair done(column, AcDbObjectId::kNull, false);
        if (column.isErased() || column.database() != src->database() || (map.compute(done) && done.isCloned())) continue;
        // Only a column with the same owner as the text is taken along. It goes into the copy's
        // owner with the same primary flag, so it enters the block's list just as the text does.
        if (column.stub()->obj->ownerId() == src->ownerId()) cloneOne(db, column.stub()->obj, owner, map, primary, made);
    }
    return copy;
}

// Maps the ids of the copies that the filers carry (dictionary entries) and the handles their
// groups and extended data hold (DrawingLinks.h) to the copies. Ids of `from` (the drawing
// copied from, when it is another one) that were not copied become null. A persistent reactor
// that was not copied stays, unless it is a proxy: a proxy is never told of the copy, so it
// would name the copy's source and not the copy.
void translate(std::vector<std::pair<const AcDbObject*, AcDbObject*>>& made, const AcDbIdMapping& map,
               const AcDbDatabase* from = nullptr)
{
    // This runs after the whole selection is copied, because an object may name one that was
    // copied later. If dictionary A holds B and the copies are A2 and B2, A2 still holds B until
    // it is filed out and read back through the map, which gives it B2.
    for (auto& [src, copy] : made) {
        (void)src;
        vt::arx::TranslateHandles(copy, map, from);
        if (AcDbEntity::cast(copy)) continue; // entities carry handles of what they point at
        AcDbDwgFiler f(AcDb::kIdXlateFiler);
        DatabaseAccess::setFiling(copy, true);
        copy->dwgOutFields(&f);
        DatabaseAccess::setFiling(copy, false);
        f.rewind();
        f.setIdMapping(&map);
        f.setDropUnmappedOf(from);
        DatabaseAccess::setFilingIn(copy, true);
        copy->dwgInFields(&f);
        DatabaseAccess::setFilingIn(copy, false);
    }
    for (auto& [src, copy] : made) {
        (void)src;
        std::vector<AcDbObjectId>& rs = DatabaseAccess::reactorIds(copy);
        for (AcDbObjectId& id : rs) {
            AcDbIdPair p(id, AcDbObjectId::kNull, false);
            // A reactor that was copied too is replaced by its copy. The other branches deal with
            // those that were not copied, and the nulls they leave are removed after the loop.
            if (map.compute(p) && !p.value().isNull()) id = p.value();
            else if (from && id.database() == from) id = AcDbObjectId::kNull;
            else if (id.isValid() && (AcDbProxyObject::cast(id.stub()->obj) || AcDbProxyEntity::cast(id.stub()->obj)))
                id = AcDbObjectId::kNull;
        }
        rs.erase(std::remove(rs.begin(), rs.end(), AcDbObjectId::kNull), rs.end());
    }
    if (!from) vt::arx::ShareReactors(made, map);
}

// ---- copies from another drawing ----------------------------------------------------------------

// Blocks nest at most this deep in a copy from another drawing.
constexpr int kMaxBlockNesting = 32;

// Declared ahead because the functions call each other in a circle: cloneFromOther calls
// bringNamed, that calls bringBlock, and that calls cloneFromOther for the block's contents. The
// depth passed along ends the circle.
Acad::ErrorStatus cloneFromOther(AcDbDatabase* dest, const AcDbDatabase* from, const std::vector<AcDbObjectId>& ids,
                                 AcDbObjectId owner, AcDbIdMapping& map, int depth);

// Adds a record of `name` to one of this database's tables unless it has one.
template <class Table, class Record>
void ensureRecord(AcDbDatabase* dest, const std::string& name)
{
    // Only the name is brought over: a record already there keeps its settings, and a new one has
    // the defaults of its class.
    if (name.empty()) return;
    Table* t = nullptr;
    if (dest->getSymbolTable(t, AcDb::kForWrite) != Acad::eOk) return;
    if (!t->has(name.c_str())) {
        Record* r = new Record();
        r->setName(name.c_str());
        if (t->add(r) == Acad::eOk) r->close();
        else delete r;
    }
    t->close();
}

// The destination's block of the source block's name: the destination's own when it has one,
// else a copy of the source block with its entities.
void bringBlock(AcDbDatabase* dest, const AcDbDatabase* from, const AcDbObjectId& srcId, AcDbIdMapping& map, int depth)
{
    AcDbIdPair known(srcId, AcDbObjectId::kNull, false);
    // Covers both a block brought earlier and one whose contents are being copied right now.
    if (map.compute(known)) return;
    const AcDbBlockTableRecord* src = srcId.isValid() ? AcDbBlockTableRecord::cast(srcId.stub()->obj) : nullptr;
    if (!src || src->isLayout() || depth >= kMaxBlockNesting) return;
    AcDbBlockTable* bt = nullptr;
    if (dest->getBlockTable(bt, AcDb::kForWrite) != Acad::eOk) return;
    AcDbObjectId destId;
    if (bt->getAt(src->vtName().c_str(), destId) == Acad::eOk) {
        bt->close();
        // Mapped but not marked as cloned: references to the source's block are led to the
        // destination's own one, whose contents stay untouched.
        map.assign(AcDbIdPair(srcId, destId, false));
        return;
    }
    AcDbBlockTableRecord* rec = new AcDbBlockTableRecord();
    rec->setName(src->vtName().c_str());
    rec->setOrigin(src->origin());
    const ACHAR* path = "";
    src->pathName(path);
    if (path && *path) {
        rec->setPathName(path);
        // Clears the bit of value 4 and leaves the others: flags of 36 become 32.
        if (!src->isFromExternalReference()) rec->vtSetFlags(rec->vtFlags() & ~4); // a bound block
    }
    if (bt->add(destId, rec) != Acad::eOk) {
        delete rec;
        bt->close();
        return;
    }
    rec->close();
    bt->close();
    // Mapped before its contents are copied, so that a reference to this block from inside it ends
    // at the look-up above instead of starting another copy.
    map.assign(AcDbIdPair(srcId, destId, true));
    std::vector<AcDbObjectId> inside;
    for (const AcDbObjectId& id : src->vtEntities())
        if (id.isValid() && !id.isErased()) inside.push_back(id);
    cloneFromOther(dest, from, inside, destId, map, depth + 1);
}

// What a copied object names in its drawing: the blocks it inserts, its layer, the applications
// of its extended data; its owned objects' too.
void bringNamed(AcDbDatabase* dest, const AcDbDatabase* from, const AcDbObject* obj, AcDbIdMapping& map, int depth)
{
    // The depth counts steps into owned objects as well as into blocks, so objects that own each
    // other come to an end here too.
    if (depth >= kMaxBlockNesting) return;
    for (const vt::arx::XApp& app : obj->vtXData()) ensureRecord<AcDbRegAppTable, AcDbRegAppTableRecord>(dest, app.name);
    if (const AcDbEntity* e = AcDbEntity::cast(obj)) ensureRecord<AcDbLayerTable, AcDbLayerTableRecord>(dest, e->layer());
    if (const AcDbBlockReference* br = AcDbBlockReference::cast(obj)) bringBlock(dest, from, br->blockTableRecord(), map, depth);
    std::vector<AcDbObjectId> owned;
    obj->vtOwnedIds(owned);
    for (const AcDbObjectId& child : owned)
        if (child.isValid() && !child.isErased()) bringNamed(dest, from, child.stub()->obj, map, depth + 1);
}

Acad::ErrorStatus cloneFromOther(AcDbDatabase* dest, const AcDbDatabase* from, const std::vector<AcDbObjectId>& ids,
                                 AcDbObjectId owner, AcDbIdMapping& map, int depth)
{
    // What the objects name has to be in the destination, and its blocks in the map, before
    // translate leads the copies to them. Each nested block has a `made` list of its own, so its
    // contents are finished and closed before the outer objects are copied.
    for (const AcDbObjectId& id : ids) bringNamed(dest, from, id.stub()->obj, map, depth);
    std::vector<std::pair<const AcDbObject*, AcDbObject*>> made;
    for (const AcDbObjectId& id : ids) {
        AcDbIdPair p(id, AcDbObjectId::kNull, false);
        if (map.compute(p) && p.isCloned()) continue;
        cloneOne(dest, id.stub()->obj, owner, map, true, made);
    }
    translate(made, map, from);
    for (auto& [src, copy] : made) {
        (void)src;
        copy->close();
    }
    return Acad::eOk;
}

// Tells the reactors of each source object that it was copied. It runs after translate, so they
// see a copy whose links already lead to the other copies. A reactor that cannot be opened for
// notification is skipped.
void tellCopied(std::vector<std::pair<const AcDbObject*, AcDbObject*>>& made)
{
    for (auto& [src, copy] : made) {
        // A separate list, so that a reactor which changes the source's reactors while it is told
        // does not disturb the loop.
        std::vector<AcDbObjectId> ids = src->persistentReactorIds();
        for (const AcDbObjectId& rid : ids) {
            AcDbObject* r = nullptr;
            if (acdbOpenObject(r, rid, AcDb::kForNotify) != Acad::eOk) continue;
            r->copied(src, copy);
            r->close();
        }
    }
}

} // namespace

Acad::ErrorStatus AcDbDatabase::deepCloneObjects(const AcDbObjectIdArray& objectIds, AcDbObjectId& owner,
                                                 AcDbIdMapping& idMap, bool)
{
    return vtDeepCloneObjects(objectIds, owner, idMap, nullptr);
}

// The ids must be valid, not erased and of one drawing, and the owner must be in this one. This is
// checked before the first copy is made, so a refused call changes nothing. An empty list
// succeeds.
Acad::ErrorStatus AcDbDatabase::vtDeepCloneObjects(const AcDbObjectIdArray& objectIds, AcDbObjectId& owner,
                                                   AcDbIdMapping& idMap, bool (*stop)())
{
    if (!owner.isValid() || owner.database() != this) return Acad::eInvalidInput;
    const AcDbDatabase* from = nullptr;
    for (const AcDbObjectId& id : objectIds) {
        if (!id.isValid() || id.isErased()) return Acad::eInvalidInput;
        if (from && id.database() != from) return Acad::eWrongDatabase;
        from = id.database();
    }
    idMap.setDestDb(this);
    if (from && from != this) {
        std::vector<AcDbObjectId> ids;
        for (const AcDbObjectId& id : objectIds) ids.push_back(id);
        return cloneFromOther(this, from, ids, owner, idMap, 0);
    }
    std::vector<std::pair<const AcDbObject*, AcDbObject*>> made;
    bool stopped = false;
    for (const AcDbObjectId& id : objectIds) {
        // A stop ends the copying but takes nothing back: the copies made so far are still
        // translated, told and closed, and they stay in the drawing with eUserBreak as the answer.
        if (stop && (stopped = stop())) break;
        AcDbIdPair p(id, AcDbObjectId::kNull, false);
        // An object may have been copied already, as the column of a text earlier in the list or
        // because its id is listed twice.
        if (idMap.compute(p) && p.isCloned()) continue;
        cloneOne(this, id.stub()->obj, owner, idMap, true, made);
    }
    translate(made, idMap);
    tellCopied(made);
    for (auto& [src, copy] : made) {
        (void)src;
        copy->close();
    }
    return stopped ? Acad::eUserBreak : Acad::eOk;
}

// Copies within one drawing only. The clone comes back open for the caller to close; the objects
// copied along with it are closed here.
Acad::ErrorStatus AcDbObject::deepClone(AcDbObject* pOwner, AcDbObject*& pClone, AcDbIdMapping& idMap, bool isPrimary) const
{
    pClone = nullptr;
    if (!pOwner || !pOwner->database() || !m_stub) return Acad::eInvalidInput;
    if (pOwner->database() != database()) return Acad::eWrongDatabase;
    std::vector<std::pair<const AcDbObject*, AcDbObject*>> made;
    AcDbObject* copy = cloneOne(pOwner->database(), this, pOwner->objectId(), idMap, isPrimary, made);
    if (!copy) return Acad::eNotApplicable;
    translate(made, idMap);
    tellCopied(made);
    for (auto& [src, c] : made) {
        (void)src;
        if (c != copy) c->close();
    }
    pClone = copy;
    return Acad::eOk;
}

// ---- free functions ------------------------------------------------------------------------------

int acdbRegApp(const ACHAR* appName)
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (!db || !appName || !*appName) return RTERROR;
    AcDbRegAppTable* t = nullptr;
    if (db->getRegAppTable(t, AcDb::kForWrite) != Acad::eOk) return RTERROR;
    int rc = RTNORM;
    // A name that is already registered counts as success, so the call can be repeated.
    if (!t->has(appName)) {
        AcDbRegAppTableRecord* r = new AcDbRegAppTableRecord();
        r->setName(appName);
        if (t->add(r) != Acad::eOk) {
            delete r;
            rc = RTERROR;
        } else {
            r->close();
        }
    }
    t->close();
    return rc;
}

bool acdbUcsMatrix(AcGeMatrix3d& mat, AcDbDatabase* db)
{
    if (!db) db = acdbHostApplicationServices()->workingDatabase();
    if (!db) return false;
    AcGeVector3d x = db->ucsxdir(), y = db->ucsydir();
    // Z is derived from the X and Y axes, which makes the system right-handed: (1, 0, 0) and (0,
    // 1, 0) give (0, 0, 1).
    mat.setCoordSystem(db->ucsorg(), x, y, x.crossProduct(y));
    return true;
}

void acdbFail(const ACHAR* text) { std::fprintf(stderr, "%s\n", text ? text : ""); }

Acad::ErrorStatus AcDbDatabase::getFilename(const ACHAR*& fileName) const
{
    // The pointer leads into the database's own string: the caller must not free it, and must not
    // use it once the name changes or the database is gone.
    fileName = m_fileName.c_str();
    return Acad::eOk;
}

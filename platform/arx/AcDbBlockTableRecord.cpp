// AcDbBlockTableRecord.cpp: block records, their entities and iterators, external references.
#include "platform/arx/AcDbBlockTableRecord.h"

#include <strings.h>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbText.h"
#include "platform/win32/path_map.h"

// Keeps the ordered entity list of each block, walks it with iterators, and fills
// external-reference blocks from other drawings. An entity is registered with the database before
// its id joins the list, and iterators work on their own copy of that list. A reference's drawing
// is loaded on demand and cached with a flag that records the attempt, and setPathName resets
// both. acdbResolveCurrentXRefs builds on that cache: it clones the loaded model space into each
// empty reference block, then moves the host's handle seed back.
VT_ARX_DEFINE_MEMBERS(AcDbBlockTable, AcDbSymbolTable, "TABLE", new AcDbBlockTable())
VT_ARX_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord, "BLOCK_RECORD", new AcDbBlockTableRecord())

AcDbBlockTableRecord::AcDbBlockTableRecord() = default;
AcDbBlockTableRecord::~AcDbBlockTableRecord() = default;

// All checks come before the first change, so a refused entity leaves the record untouched. The
// database must accept the entity first, because the owner link, the list and the returned id all
// use the id it holds afterwards; id is set only on success.
Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity)
{
    if (!entity) return Acad::eNullObjectPointer;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    AcDbDatabase* db = database();
    if (!db) return Acad::eNotInDatabase;
    if (entity->database()) return Acad::eAlreadyInDb;
    Acad::ErrorStatus es = db->addAcDbObject(entity);
    if (es != Acad::eOk) return es;
    vtBeginWrite();
    vt::arx::DatabaseAccess::setOwner(entity, objectId());
    m_entities.push_back(entity->objectId());
    id = entity->objectId();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* entity)
{
    AcDbObjectId id;
    return appendAcDbEntity(id, entity);
}

// The iterator takes a copy of the id list, so entities appended later do not show up in it. The
// caller owns the iterator and must delete it.
Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning,
                                                    bool skipDeleted) const
{
    assertReadEnabled();
    iterator = new AcDbBlockTableRecordIterator(m_entities, atBeginning, skipDeleted);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& p)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_origin = p;
    return Acad::eOk;
}

bool AcDbBlockTableRecord::isLayout() const
{
    // Only the first 12 characters are compared, without regard to case, so numbered spaces such
    // as *Paper_Space0 count as layouts too.
    return strncasecmp(vtName().c_str(), "*Model_Space", 12) == 0 || strncasecmp(vtName().c_str(), "*Paper_Space", 12) == 0;
}

bool AcDbBlockTableRecord::hasAttributeDefinitions() const
{
    // Looks at the object through its stub instead of opening it, so no entity has to be closed
    // again on the early return.
    for (const AcDbObjectId& id : m_entities)
        if (id.isValid() && !id.isErased() && AcDbAttributeDefinition::cast(id.stub()->obj)) return true;
    return false;
}

// A null or empty path clears flag 4 and makes this an ordinary block; any other path sets it.
Acad::ErrorStatus AcDbBlockTableRecord::setPathName(const ACHAR* path)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_path = path ? path : "";
    if (!m_path.empty()) m_flags |= 4;
    else m_flags &= ~4;
    // Destroys the database read from the old path, so pointers obtained earlier from xrefDatabase
    // must not be used after this. Clearing the flag as well lets the next request read the new
    // path.
    m_xref.reset();
    m_xrefTried = false;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::setComments(const ACHAR* text)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_comments = text ? text : "";
    return Acad::eOk;
}

AcDbDatabase* AcDbBlockTableRecord::xrefDatabase(bool) const
{
    if (m_path.empty() || !isFromExternalReference()) return nullptr;
    if (!m_xrefTried) {
        // Set before reading, so a failed read is remembered too: later calls return null without
        // touching the disk until setPathName is called.
        m_xrefTried = true;
        std::string path = m_path;
        // A leading slash or backslash, or a colon in second place, marks an absolute path.
        // Otherwise the host's folder is put in front, its last separator included: parts\a.dwg in
        // host D:\jobs\host.dwg becomes D:\jobs\parts\a.dwg. A host name without a folder leaves
        // the path as it is.
        bool absolute = path.size() > 1 && (path[0] == '/' || path[0] == '\\' || path[1] == ':');
        if (!absolute && database()) {
            std::string host = database()->originalFileName();
            size_t cut = host.find_last_of("\\/");
            if (cut != std::string::npos) path = host.substr(0, cut + 1) + path;
        }
        auto db = std::make_unique<AcDbDatabase>(false, true);
        if (db->readDwgFile(path.c_str()) == Acad::eOk) {
            std::string posix = path;
            // A path that starts with a slash is taken as it is; others are mapped, and a failed
            // mapping passes on an empty source.
            if (!posix.empty() && posix[0] != '/' && !vt::win32::MapWindowsPath(path, posix)) posix.clear();
            db->vtSetXrefSource(posix);
            m_xref = std::move(db);
        }
    }
    return m_xref.get();
}

void AcDbBlockTableRecord::vtOwnedIds(std::vector<AcDbObjectId>& out) const
{
    AcDbSymbolTableRecord::vtOwnedIds(out);
    out.insert(out.end(), m_entities.begin(), m_entities.end());
}

Acad::ErrorStatus AcDbBlockTableRecord::dwgOutFields(AcDbDwgFiler* filer) const
{
    AcDbSymbolTableRecord::dwgOutFields(filer);
    filer->writePoint3d(m_origin);
    filer->writeString(m_path.c_str());
    filer->writeString(m_comments.c_str());
    return filer->filerStatus();
}

// The values carry no group codes, so they must be read in exactly the order dwgOutFields writes
// them. The entity list and the layout id are not part of this data.
Acad::ErrorStatus AcDbBlockTableRecord::dwgInFields(AcDbDwgFiler* filer)
{
    AcDbSymbolTableRecord::dwgInFields(filer);
    CString path, comments;
    filer->readPoint3d(&m_origin);
    filer->readString(path);
    filer->readString(comments);
    m_path = path.str();
    m_comments = comments.str();
    return filer->filerStatus();
}

void AcDbBlockTableRecord::vtWriteDxf(AcDbDxfFiler* filer) const
{
    filer->writeInt16(70, 0); // insertion units: none
    if (!m_layout.isNull()) filer->writeObjectId(340, m_layout);
    filer->writeInt16(280, 1);
    filer->writeInt16(281, 0);
}

// Only the layout link becomes a field here.
void AcDbBlockTableRecord::vtReadDxf(const resbuf& rb)
{
    if (rb.restype == 340) acdbGetObjectId(m_layout, rb.resval.rlname);
}

// ---- iterator ------------------------------------------------------------------------------

AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(std::vector<AcDbObjectId> ids, bool atBeginning,
                                                           bool skipDeleted)
    : m_ids(std::move(ids))
{
    start(atBeginning, skipDeleted);
}

// Moves on in the direction of travel until a live entity or either end is reached. done() is
// tested first because it guards the index.
void AcDbBlockTableRecordIterator::skip(bool forward, bool skipDeleted)
{
    if (!skipDeleted) return;
    while (!done() && (!m_ids[static_cast<size_t>(m_pos)].isValid() || m_ids[static_cast<size_t>(m_pos)].isErased()))
        m_pos += forward ? 1 : -1;
}

void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted)
{
    // Going backwards over an empty list gives -1, which done() already treats as finished. With
    // three ids and the last one erased, the start is 2 and skip moves it to 1.
    m_pos = atBeginning ? 0 : static_cast<int>(m_ids.size()) - 1;
    skip(atBeginning, skipDeleted);
}

void AcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted)
{
    // A finished iterator stays finished whichever way it is stepped; only start revives it.
    if (done()) return;
    m_pos += forward ? 1 : -1;
    skip(forward, skipDeleted);
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& id) const
{
    if (done()) return Acad::eInvalidIndex;
    id = m_ids[static_cast<size_t>(m_pos)];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& entity, AcDb::OpenMode mode, bool openErased) const
{
    if (done()) return Acad::eInvalidIndex;
    return acdbOpenObject(entity, m_ids[static_cast<size_t>(m_pos)], mode, openErased);
}

// Blocks that already have entities are passed over, so a second call does not copy them twice. A
// failure does not stop the loop, and the last one recorded is returned.
Acad::ErrorStatus acdbResolveCurrentXRefs(AcDbDatabase* db)
{
    if (!db) return Acad::eNullObjectPointer;
    AcDbBlockTable* bt = nullptr;
    if (db->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return Acad::eNotOpenForRead;
    // The ids are copied and the table closed before any cloning, which may add block records to
    // the drawing.
    std::vector<AcDbObjectId> records = bt->vtRecords();
    bt->close();
    Acad::ErrorStatus result = Acad::eOk;
    for (const AcDbObjectId& rid : records) {
        if (!rid.isValid() || rid.isErased()) continue;
        AcDbBlockTableRecord* rec = AcDbBlockTableRecord::cast(rid.stub()->obj);
        if (!rec || !rec->isFromExternalReference() || !rec->vtEntities().empty()) continue;
        AcDbDatabase* xref = rec->xrefDatabase();
        if (!xref) {
            result = Acad::eFileNotFound;
            continue;
        }
        AcDbBlockTableRecord* space = nullptr;
        if (acdbOpenObject(space, xref->modelSpaceId(), AcDb::kForRead) != Acad::eOk) continue;
        AcDbObjectIdArray ids;
        for (const AcDbObjectId& id : space->vtEntities())
            if (id.isValid() && !id.isErased()) ids.append(id);
        space->close();
        // An empty model space leaves the block empty and is not an error.
        if (ids.length() == 0) continue;
        AcDbIdMapping map;
        AcDbObjectId owner = rid;
        // The copies are held in memory only, never saved: the drawing's seed does not rise for
        // them (a save after each open raised it by their number). What the copying added to
        // the drawing itself (a layer, a block the copies insert) is saved, and keeps the seed
        // above it.
        const uint64_t seed = db->handseed().value();
        Acad::ErrorStatus es = db->deepCloneObjects(ids, owner, map);
        uint64_t kept = seed;
        // Visits each handle given out during the cloning. From seed 100, with copies at 100 to
        // 102, a new layer at 103 and a copy at 104, kept ends at 104; with copies alone it stays
        // 100.
        for (uint64_t h = seed, after = db->handseed().value(); h < after && after != UINT64_MAX; ++h) {
            AcDbObjectId id;
            if (db->getAcDbObjectId(id, false, AcDbHandle(h)) != Acad::eOk || !id.stub()->obj) continue;
            // A copy, or what a copy owns (an attribute, a dictionary): its owners lead to the block.
            bool copy = false;
            const AcDbObject* o = id.stub()->obj;
            // An entity reaches the block in one step, its attribute in two. The limit of 32 ends
            // the climb if owners form a loop.
            for (int depth = 0; o && !copy && depth < 32; ++depth) {
                const AcDbObjectId up = o->ownerId();
                copy = up == rid;
                o = up.isValid() && up.stub() ? up.stub()->obj : nullptr;
            }
            if (!copy) kept = h + 1;
        }
        // Done before the clone's status is looked at, so a failed clone has its seed adjusted as
        // well.
        db->vtSetHandseedBack(kept);
        if (es != Acad::eOk) result = es;
    }
    return result;
}

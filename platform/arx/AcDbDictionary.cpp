// AcDbDictionary.cpp: dictionary entries, their iteration and their filing.
#include "platform/arx/AcDbDictionary.h"

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/mfc/CString.h"

// Keeps a map from names to object ids and moves it to and from DWG and DXF filers. An erased
// object stays in the map: one liveness test hides it from lookups, the count, iteration and DXF
// output, while DWG filing and the list of owned ids still include it. Changes go through a write
// check and then vtBeginWrite before the map is touched. Iterators work on their own copy of the
// live entries, not on the map.
VT_ARX_DEFINE_MEMBERS(AcDbDictionary, AcDbObject, "DICTIONARY", new AcDbDictionary())

AcDbDictionary::AcDbDictionary() = default;

static bool live(const AcDbObjectId& id) { return id.isValid() && !id.isErased(); }

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* entryName, AcDbObjectId& entryId) const
{
    assertReadEnabled();
    if (!entryName) return Acad::eInvalidInput;
    auto it = m_entries.find(entryName);
    // An entry whose object is erased answers like a missing one, and entryId is left as the
    // caller had it.
    if (it == m_entries.end() || !live(it->second)) return Acad::eKeyNotFound;
    entryId = it->second;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* entryName, AcDbObject*& entryObj, AcDb::OpenMode mode) const
{
    AcDbObjectId id;
    Acad::ErrorStatus es = getAt(entryName, id);
    if (es != Acad::eOk) return es;
    return acdbOpenObject(entryObj, id, mode);
}

Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId objId, CString& name) const
{
    assertReadEnabled();
    // The map is keyed by name, so this is a linear search. An object listed under both "A" and
    // "B" answers "A", the first key in byte order.
    for (const auto& [key, id] : m_entries)
        if (id == objId && live(id)) {
            name = key.c_str();
            return Acad::eOk;
        }
    return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId objId, ACHAR*& name) const
{
    CString s;
    Acad::ErrorStatus es = nameAt(objId, s);
    // The local CString dies on return, so the caller gets its own heap copy. On failure name is
    // not touched.
    if (es == Acad::eOk) name = acutNewString(s.GetString());
    return es;
}

bool AcDbDictionary::has(const ACHAR* entryName) const
{
    AcDbObjectId id;
    return getAt(entryName, id) == Acad::eOk;
}

bool AcDbDictionary::has(AcDbObjectId objId) const
{
    CString s;
    return nameAt(objId, s) == Acad::eOk;
}

uint32_t AcDbDictionary::numEntries() const
{
    assertReadEnabled();
    uint32_t n = 0;
    for (const auto& e : m_entries)
        if (live(e.second)) ++n;
    // May be less than the size of vtEntries(): three entries with one object erased give 2.
    return n;
}

Acad::ErrorStatus AcDbDictionary::setAt(const ACHAR* srchKey, AcDbObject* newValue, AcDbObjectId& retObjId)
{
    if (!srchKey || !*srchKey || !newValue) return Acad::eInvalidInput;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    AcDbDatabase* db = database();
    if (!db) return Acad::eNotInDatabase;
    // An object in no database passes here and is added below; one that lives in another database
    // is refused before anything changes.
    if (newValue->database() && newValue->database() != db) return Acad::eWrongDatabase;
    if (!newValue->database()) {
        Acad::ErrorStatus es = db->addAcDbObject(newValue);
        // Returning here leaves the map as it was, since the entry is stored only once the object
        // has an id.
        if (es != Acad::eOk) return es;
    }
    vtBeginWrite();
    auto it = m_entries.find(srchKey);
    // Setting the same object again under its own key must not erase it, hence the id comparison.
    // An old object already erased needs no second erase.
    if (it != m_entries.end() && it->second != newValue->objectId() && live(it->second)) {
        AcDbObject* old = nullptr;
        if (acdbOpenObject(old, it->second, AcDb::kForWrite) == Acad::eOk) {
            old->erase();
            old->close();
        }
    }
    m_entries[srchKey] = newValue->objectId();
    // The new value is open for write (new objects are): it takes this dictionary as owner.
    if (newValue->isWriteEnabled()) newValue->setOwnerId(objectId());
    retObjId = newValue->objectId();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* key, AcDbObjectId& returnId)
{
    if (!key) return Acad::eInvalidInput;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    auto it = m_entries.find(key);
    if (it == m_entries.end() || !live(it->second)) return Acad::eKeyNotFound;
    vtBeginWrite();
    // Taken before the erase, which invalidates the iterator.
    returnId = it->second;
    m_entries.erase(it);
    // Only an owner link that points to this dictionary is cleared; an object owned elsewhere
    // keeps its owner.
    if (returnId.isValid() && returnId.stub()->obj->ownerId() == objectId())
        vt::arx::DatabaseAccess::clearOwner(returnId.stub()->obj);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* key)
{
    AcDbObjectId id;
    return remove(key, id);
}

Acad::ErrorStatus AcDbDictionary::remove(AcDbObjectId objId)
{
    for (const auto& [key, id] : m_entries)
        if (id == objId) {
            AcDbObjectId out;
            // The key is copied because remove destroys the map node it refers to. Returning at
            // once also keeps the loop from stepping on from that erased node.
            std::string k = key;
            return remove(k.c_str(), out);
        }
    return Acad::eKeyNotFound;
}

bool AcDbDictionary::setName(const ACHAR* oldName, const ACHAR* newName)
{
    if (!oldName || !newName || !*newName || !isWriteEnabled()) return false;
    auto it = m_entries.find(oldName);
    // The count includes entries with erased objects, so a name held by one is still taken.
    // Renaming an entry to its own name fails too.
    if (it == m_entries.end() || m_entries.count(newName)) return false;
    vtBeginWrite();
    AcDbObjectId id = it->second;
    m_entries.erase(it);
    m_entries[newName] = id;
    return true;
}

AcDbDictionaryIterator* AcDbDictionary::newIterator(AcRx::DictIterType) const
{
    assertReadEnabled();
    return new AcDbDictionaryIterator(m_entries);
}

void AcDbDictionary::vtOwnedIds(std::vector<AcDbObjectId>& out) const
{
    AcDbObject::vtOwnedIds(out);
    // Entries that merely refer to an object owned elsewhere are left out.
    for (const auto& e : m_entries)
        if (e.second.isValid() && e.second.stub()->obj->ownerId() == objectId()) out.push_back(e.second);
}

Acad::ErrorStatus AcDbDictionary::dwgOutFields(AcDbDwgFiler* filer) const
{
    AcDbObject::dwgOutFields(filer);
    filer->writeBool(m_hard);
    filer->writeInt32(m_mergeStyle);
    // Counts erased entries as well, matching the loop below; dwgInFields reads exactly this many
    // name and id pairs, in this order.
    filer->writeUInt32(static_cast<uint32_t>(m_entries.size()));
    for (const auto& [key, id] : m_entries) {
        filer->writeString(key.c_str());
        filer->writeHardOwnershipId(id);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbDictionary::dwgInFields(AcDbDwgFiler* filer)
{
    AcDbObject::dwgInFields(filer);
    uint32_t n = 0;
    int32_t merge = 1;
    filer->readBool(&m_hard);
    filer->readInt32(&merge);
    m_mergeStyle = merge;
    filer->readUInt32(&n);
    m_entries.clear();
    // The status test ends the loop when the filer fails, however large the count read.
    for (uint32_t i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
        CString key;
        AcDbHardOwnershipId id;
        filer->readString(key);
        filer->readHardOwnershipId(&id);
        m_entries[key.str()] = id;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbDictionary::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbObject::dxfOutFields(filer);
    filer->writeString(100, "AcDbDictionary");
    // Written only when set; a reader that finds no 280 leaves its flag alone.
    if (m_hard) filer->writeInt16(280, 1);
    filer->writeInt16(281, static_cast<int16_t>(m_mergeStyle));
    for (const auto& [key, id] : m_entries) {
        // An entry whose object the file will not hold would name a handle that reads back
        // as nothing: it is left out, as its object is.
        if (!live(id) || !filer->vtWritesObject(id)) continue;
        filer->writeString(3, key.c_str());
        filer->writeObjectId(m_hard ? 360 : 350, id);
    }
    return filer->filerStatus();
}

// The entries are one run: written as read while they are the same.
vt::arx::KeptRule AcDbDictionary::vtKeptRule(const std::string& subclass, int code) const
{
    if (subclass != "AcDbDictionary") return vt::arx::KeptRule::kKeep;
    if (code == 280 || code == 281) return vt::arx::KeptRule::kModel;
    if (code == 3 || code == 350 || code == 360) return vt::arx::KeptRule::kRun;
    return vt::arx::KeptRule::kKeep;
}

Acad::ErrorStatus AcDbDictionary::dxfInFields(AcDbDxfFiler* filer)
{
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    resbuf rb;
    std::string key;
    while (filer->readItem(&rb) == Acad::eOk) {
        switch (rb.restype) {
        case 280: m_hard = rb.resval.rint != 0; break;
        case 281: m_mergeStyle = rb.resval.rint; break;
        // The name waits here for the id group that follows: 3 "A" and then 350 with a handle make
        // one entry "A".
        case 3: key = rb.resval.rstring ? rb.resval.rstring : ""; break;
        case 350:
        case 360: {
            AcDbObjectId id;
            acdbGetObjectId(id, rb.resval.rlname);
            // An id with no name before it, or a handle that gives a null id, makes no entry.
            if (!key.empty() && !id.isNull()) m_entries[key] = id;
            // A single 360 is enough to mark the whole dictionary hard, even without a 280.
            if (rb.restype == 360) m_hard = true;
            // Cleared so that a second id group cannot reuse the name.
            key.clear();
            break;
        }
        default: break;
        }
    }
    return Acad::eOk;
}

AcDbDictionaryIterator::AcDbDictionaryIterator(const std::map<std::string, AcDbObjectId>& entries)
{
    // A snapshot in key order: entries added, removed or renamed later do not show in this
    // iterator. It starts on the first entry, so next() is called after using an entry, not
    // before.
    for (const auto& e : entries)
        if (live(e.second)) m_items.push_back(e);
}

bool AcDbDictionaryIterator::next()
{
    // The position stops at the end. With two items, next() answers true, then false, and stays
    // false.
    if (m_pos < m_items.size()) ++m_pos;
    return !done();
}

// The pointer refers to the iterator's own copy of the key and is good only while the iterator
// exists.
const ACHAR* AcDbDictionaryIterator::name() const { return done() ? nullptr : m_items[m_pos].first.c_str(); }
AcDbObjectId AcDbDictionaryIterator::objectId() const { return done() ? AcDbObjectId::kNull : m_items[m_pos].second; }

Acad::ErrorStatus AcDbDictionaryIterator::getObject(AcDbObject*& obj, AcDb::OpenMode mode, bool openErased)
{
    if (done()) return Acad::eInvalidIndex;
    // An object may have been erased since the snapshot was taken; openErased is passed on for
    // that case.
    return acdbOpenObject(obj, m_items[m_pos].second, mode, openErased);
}

// AcDbObject.cpp: handles, ids, the open protocol, erasing, extended data, extension
// dictionaries, persistent reactors and the object header in DXF.
#include "platform/arx/AcDbObject.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <strings.h>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/DrawingLinks.h"

const AcDbObjectId AcDbObjectId::kNull;

// Sixteen hex digits fill 64 bits, so longer text is refused, as are null and empty text. Digits
// are shifted in from the left: "1F" gives 1, then 1 * 16 + 15 = 31.
AcDbHandle::AcDbHandle(const ACHAR* hex)
{
    if (!hex || !*hex || std::strlen(hex) > 16) return;
    uint64_t v = 0;
    for (const char* p = hex; *p; ++p) {
        int d;
        if (*p >= '0' && *p <= '9') d = *p - '0';
        else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
        else return;
        v = (v << 4) | static_cast<uint64_t>(d);
    }
    // Stored only after the last character has passed, so text such as "1G" leaves no half-read
    // value behind.
    m_value = v;
}

// Writes upper-case digits without leading zeros and ends them with a null even when they are cut
// short: 0x1F2 in a buffer of size 3 becomes "1F".
void AcDbHandle::getIntoAsciiBuffer(ACHAR* buf, size_t size) const
{
    if (!buf || size == 0) return;
    char digits[16];
    const size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, m_value, 16).ptr - digits);
    const size_t kept = std::min(n, size - 1); // as much as fits, as snprintf would
    for (size_t i = 0; i < kept; ++i) buf[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(digits[i])));
    buf[kept] = '\0';
}

// An id that is null or whose stub holds no object answers false, so false does not prove that
// there is an object to open.
bool AcDbObjectId::isErased() const { return m_stub && m_stub->obj && m_stub->obj->isErased(); }

AcRxClass* AcDbObjectId::objectClass() const { return m_stub && m_stub->obj ? m_stub->obj->isA() : nullptr; }

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name)
{
    if (!name) return Acad::eInvalidInput;
    // The id is overwritten before it is tested, so a caller that gets eNullObjectId no longer has
    // its earlier value.
    id.setFromOldId(static_cast<intptr_t>(name[0]));
    return id.isNull() ? Acad::eNullObjectId : Acad::eOk;
}

Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id)
{
    if (!name) return Acad::eInvalidInput;
    name[0] = static_cast<int64_t>(id.asOldId());
    name[1] = 0;
    return Acad::eOk;
}

VT_ARX_DEFINE_MEMBERS(AcDbObject, AcRxObject, "", nullptr)

AcDbObject::AcDbObject() = default;
AcDbObject::~AcDbObject() = default;

AcDbObjectId AcDbObject::objectId() const { return AcDbObjectId(m_stub); }
AcDbDatabase* AcDbObject::database() const { return m_stub ? m_stub->db : nullptr; }

// An object without a stub is in no database and gives a default handle.
void AcDbObject::getAcDbHandle(AcDbHandle& handle) const { handle = m_stub ? AcDbHandle(m_stub->handle) : AcDbHandle(); }

Acad::ErrorStatus AcDbObject::setOwnerId(AcDbObjectId ownerId)
{
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    m_owner = ownerId;
    return Acad::eOk;
}

// This prints to stderr and returns; the caller carries on, so each assert function decides for
// itself what to skip.
static void reportAssert(const AcDbObject* obj, const char* what)
{
    std::fprintf(stderr, "assert%sEnabled: %s object is not open for %s\n", what,
                 obj->isA() ? obj->isA()->name() : "?", what);
}

void AcDbObject::assertReadEnabled() const
{
    if (!isReadEnabled()) reportAssert(this, "Read");
}

void AcDbObject::assertWriteEnabled(bool, bool recordModified)
{
    if (!isWriteEnabled()) {
        reportAssert(this, "Write");
        return;
    }
    // Values set while the object is being read in are not changes to it, so filing in leaves the
    // flag alone.
    if (recordModified && !m_filingIn) m_modified = true;
}

void AcDbObject::assertNotifyEnabled() const
{
    if (!isNotifyEnabled() && !isReadEnabled()) reportAssert(this, "Notify");
}

// The quiet counterpart of assertWriteEnabled: a refusal is told by the result alone, and a setter
// must stop on false before touching a field.
bool AcDbObject::vtBeginWrite()
{
    if (!isWriteEnabled()) return false;
    if (!m_filingIn) m_modified = true;
    return true;
}

// Readers are counted and may share the object, up to 256 of them; a writer needs it alone. A
// notify open is granted whatever else is open, so that a reactor can be told at any time.
Acad::ErrorStatus AcDbObject::openFor(AcDb::OpenMode mode, bool openErased)
{
    if (m_erased && !openErased) return Acad::eWasErased;
    switch (mode) {
    case AcDb::kForRead:
        if (m_writer) return Acad::eWasOpenForWrite;
        if (m_readers >= 256) return Acad::eAtMaxReaders;
        ++m_readers;
        return Acad::eOk;
    case AcDb::kForWrite:
        if (m_writer) return Acad::eWasOpenForWrite;
        if (m_readers > 0) return Acad::eWasOpenForRead;
        if (m_notify > 0) return Acad::eWasOpenForNotify;
        // The snapshot has to be taken before the caller gets write access, while the fields are
        // still as they were read. Clearing m_modified makes the flag speak for this open only.
        keepReadBase();
        m_writer = true;
        m_modified = false;
        return Acad::eOk;
    case AcDb::kForNotify:
        ++m_notify;
        return Acad::eOk;
    default:
        return Acad::eInvalidInput;
    }
}

namespace {
vt::arx::WriteOpenCheck g_writeOpenCheck = nullptr;

Acad::ErrorStatus vtCheckWriteOpen(AcDbDatabase* db)
{
    // With no database or no check installed, writing is allowed.
    return db && g_writeOpenCheck ? g_writeOpenCheck(db) : Acad::eOk;
}
} // namespace

namespace {
// Tells each persistent reactor of obj, the reactor open for notify meanwhile.
template <class F>
void tellReactors(const AcDbObject* obj, F f)
{
    // The loop runs over its own list of ids, so a reactor may add or remove reactors of obj while
    // it is being told. One that cannot be opened, for example because it is erased, is passed
    // over.
    std::vector<AcDbObjectId> ids = obj->persistentReactorIds();
    for (const AcDbObjectId& id : ids) {
        AcDbObject* r = nullptr;
        if (acdbOpenObject(r, id, AcDb::kForNotify) != Acad::eOk) continue;
        f(r);
        r->close();
    }
}
} // namespace

// Tells the outside world that a write open has ended. An object just added to the database is
// announced as appended and not also as modified; objectClosed follows in either case, even when
// nothing changed.
void AcDbObject::fireClose()
{
    bool appended = m_appendPending;
    bool changed = m_modified;
    // Both flags are copied and cleared before anyone is told, so a nested close during the
    // notices does not announce the same change again.
    m_appendPending = false;
    m_modified = false;
    int readers = m_readers;
    ++m_readers; // open for read while reactors look at it
    AcDbDatabase* db = database();
    AcDbObjectId id = objectId();
    if (appended) {
        vtJoined();
        if (db) db->vtNotifyAppended(this);
    } else if (changed) {
        tellReactors(this, [this](AcDbObject* r) { r->modified(this); });
        if (db) db->vtNotifyModified(this);
    }
    tellReactors(this, [id](AcDbObject* r) { r->objectClosed(id); });
    // The reader count returns to the saved value, which removes the temporary reader: from 0 it
    // goes to 1 during the notices and back to 0.
    m_writer = false;
    m_modified = false;
    m_readers = readers;
}

Acad::ErrorStatus AcDbObject::close()
{
    if (!m_stub) return Acad::eOk; // not in a database: the owner of the pointer deletes it
    if (m_writer) {
        // Cleared before the notices so that reactors can open this object for read; with the
        // writer still set they would get eWasOpenForWrite.
        m_writer = false;
        fireClose();
        return Acad::eOk;
    }
    if (m_readers > 0) {
        --m_readers;
        return Acad::eOk;
    }
    if (m_notify > 0) {
        --m_notify;
        return Acad::eOk;
    }
    return Acad::eOk;
}

// Turns a read open into a write open. The count must be exactly 1, the caller's own: with 2
// readers someone else is still looking at the object. A refused call leaves the read open in
// place.
Acad::ErrorStatus AcDbObject::upgradeOpen()
{
    if (m_writer) return Acad::eWasOpenForWrite;
    if (m_readers == 0) return Acad::eNotOpenForRead;
    if (m_readers > 1) return Acad::eWasOpenForRead;
    // Writing needs the document's lock whichever way the object became writable.
    if (Acad::ErrorStatus locked = vtCheckWriteOpen(database()); locked != Acad::eOk) return locked;
    keepReadBase();
    // The caller's reader becomes the writer, so a single close() ends it.
    m_readers = 0;
    m_writer = true;
    return Acad::eOk;
}

// Keeps the object as DXF groups from just before its first write access after being read.
// m_asRead is cleared on the first call, so later write opens leave that snapshot alone.
void AcDbObject::keepReadBase()
{
    if (!m_asRead) return;
    m_asRead = false;
    AcDbDxfFiler f(database());
    const bool filing = m_filing;
    // The former value is put back afterwards, since this can run while the object is already
    // being filed.
    m_filing = true; // read-enabled for filing out, nothing told
    dxfOutFields(&f);
    m_filing = filing;
    m_readBase = std::make_unique<vt::arx::KeptGroups>();
    *m_readBase = f.groups();
}

// Ends the writing with the same notices as close(), then leaves the object open for read. The
// reader is added last because fireClose resets the count to what it found.
Acad::ErrorStatus AcDbObject::downgradeOpen()
{
    if (!m_writer) return Acad::eWasNotOpenForWrite;
    m_writer = false;
    if (m_stub) fireClose();
    ++m_readers;
    return Acad::eOk;
}

// Lets a reactor opened for notify change itself. wasWritable must be handed back to
// downgradeToNotify: true means that somebody else's write open was already there and must
// survive.
Acad::ErrorStatus AcDbObject::upgradeFromNotify(bool& wasWritable)
{
    if (m_writer) {
        wasWritable = true;
        return Acad::eOk;
    }
    if (m_notify == 0 && m_readers == 0) return Acad::eNotOpenForRead;
    wasWritable = false;
    keepReadBase();
    m_writer = true;
    return Acad::eOk;
}

// Undoes only what upgradeFromNotify did. The notify count was not touched by either call, so the
// caller still has to close.
Acad::ErrorStatus AcDbObject::downgradeToNotify(bool wasWritable)
{
    if (!wasWritable) {
        m_writer = false;
        m_modified = false;
    }
    return Acad::eOk;
}

// Erases or unerases the object and everything it owns. The flag is set before going down to the
// owned objects, and an object already in the wanted state returns at once, so two objects that
// own each other do not recurse forever.
void AcDbObject::setErasedState(bool erasing)
{
    if (m_erased == erasing) return;
    m_erased = erasing;
    tellReactors(this, [this, erasing](AcDbObject* r) { r->erased(this, erasing); });
    if (AcDbDatabase* db = database()) db->vtNotifyErased(this, erasing);
    std::vector<AcDbObjectId> owned;
    vtOwnedIds(owned);
    // What it owns through its pointers (an image's IMAGEDEF_REACTOR) goes and comes back with
    // it: read back, an object whose owner is gone is no object of the drawing.
    for (const AcDbObjectId& id : vt::arx::OwnedThroughPointers(*this))
        if (std::find(owned.begin(), owned.end(), id) == owned.end()) owned.push_back(id);
    // Owned objects are changed through their stubs without being opened, so one that is open
    // elsewhere still follows its owner. Each tells its own reactors and database in turn.
    for (const AcDbObjectId& id : owned)
        if (id.isValid()) id.stub()->obj->setErasedState(erasing);
}

// Needs a real write open, and repeating the current state is an error here, while setErasedState
// passes over it silently for owned objects.
Acad::ErrorStatus AcDbObject::erase(bool erasing)
{
    if (!m_writer) return Acad::eNotOpenForWrite;
    if (!m_stub) return Acad::eNotInDatabase;
    if (m_erased == erasing) return erasing ? Acad::eWasErased : Acad::eWasNotErased;
    setErasedState(erasing);
    return Acad::eOk;
}

// The extension dictionary is listed first, even if erased; setErasedState then finds it already
// in the right state or brings it back.
void AcDbObject::vtOwnedIds(std::vector<AcDbObjectId>& out) const
{
    if (!m_xdict.isNull()) out.push_back(m_xdict);
    for (const AcDbObjectId& id : vt::arx::HardOwned(*this)) out.push_back(id);
}

bool AcDbObject::vtCopyFiledFields(const AcDbObject* src)
{
    (void)src;
    return false;
}

// ---- extended data --------------------------------------------------------------------------

static resbuf* itemToRb(const vt::arx::XItem& it)
{
    resbuf* rb = acutNewRb(it.code);
    if (!rb) return nullptr;
    int type = acdbGroupCodeToType(it.code);
    // Binary data is handled ahead of the type lookup because its length travels separately and
    // the bytes may contain nulls. An empty chunk still gets one allocated byte, so the buffer is
    // not null merely for being empty.
    if (it.code == 1004) {
        rb->resval.rbinary.clen = static_cast<short>(it.text.size());
        rb->resval.rbinary.buf = static_cast<char*>(std::malloc(it.text.size() ? it.text.size() : 1));
        if (rb->resval.rbinary.buf) std::memcpy(rb->resval.rbinary.buf, it.text.data(), it.text.size());
    } else if (type == RTSTR) {
        rb->resval.rstring = acutNewString(it.text.c_str());
    } else if (type == RT3DPOINT) {
        for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = it.pt[i];
    } else if (type == RTREAL) {
        rb->resval.rreal = it.real;
    } else if (type == RTSHORT) {
        rb->resval.rint = it.shrt;
    } else if (type == RTLONG) {
        rb->resval.rlong = it.lng;
    }
    return rb;
}

// Builds a new chain that the caller must release. Each application starts with a 1001 name
// followed by its items: two applications with 2 and 1 items make 5 nodes. A null name asks for
// all applications, names compare without case, and no match gives null.
resbuf* AcDbObject::xData(const ACHAR* regappName) const
{
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    auto add = [&](resbuf* rb) {
        if (!rb) return;
        // Keeping the tail lets nodes be linked in order without walking the chain; the first one
        // becomes the head as well.
        if (tail) tail->rbnext = rb;
        else head = rb;
        tail = rb;
    };
    for (const vt::arx::XApp& app : m_xdata) {
        if (regappName && strcasecmp(regappName, app.name.c_str()) != 0) continue;
        resbuf* name = acutNewRb(1001);
        if (name) name->resval.rstring = acutNewString(app.name.c_str());
        add(name);
        for (const vt::arx::XItem& it : app.items) add(itemToRb(it));
    }
    return head;
}

static bool rbToItem(const resbuf* rb, vt::arx::XItem& it)
{
    it.code = rb->restype;
    // Extended data uses codes 1000 to 1071. A code outside that range, or one of a type not
    // handled below, makes setXData fail with eInvalidResBuf.
    if (it.code < 1000 || it.code > 1071) return false;
    int type = acdbGroupCodeToType(it.code);
    if (it.code == 1004) {
        if (rb->resval.rbinary.buf && rb->resval.rbinary.clen > 0)
            it.text.assign(rb->resval.rbinary.buf, static_cast<size_t>(rb->resval.rbinary.clen));
    } else if (type == RTSTR) {
        it.text = rb->resval.rstring ? rb->resval.rstring : "";
    } else if (type == RT3DPOINT) {
        for (int i = 0; i < 3; ++i) it.pt[i] = rb->resval.rpoint[i];
    } else if (type == RTREAL) {
        it.real = rb->resval.rreal;
    } else if (type == RTSHORT) {
        it.shrt = rb->resval.rint;
    } else if (type == RTLONG) {
        it.lng = rb->resval.rlong;
    } else {
        return false;
    }
    return true;
}

static bool appRegistered(AcDbDatabase* db, const std::string& name)
{
    if (!db) return true; // not in a database yet: checked when it is filed
    AcDbRegAppTable* t = nullptr;
    if (db->getRegAppTable(t, AcDb::kForRead) != Acad::eOk) return false;
    // The answer is taken before the table is closed, and the close is needed to give back the
    // read open.
    bool has = t->has(name.c_str());
    t->close();
    return has;
}

// Works in three passes: parse the chain, check the application names, then store. An error in
// either of the first two leaves the existing data as it was. Applications the chain does not name
// keep their items.
Acad::ErrorStatus AcDbObject::setXData(const resbuf* xdata)
{
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    std::vector<vt::arx::XApp> groups;
    for (const resbuf* rb = xdata; rb; rb = rb->rbnext) {
        if (rb->restype == 1001) {
            if (!rb->resval.rstring || !*rb->resval.rstring) return Acad::eInvalidInput;
            groups.push_back({rb->resval.rstring, {}});
            continue;
        }
        // An item ahead of the first 1001 belongs to no application.
        if (groups.empty()) return Acad::eInvalidInput;
        vt::arx::XItem it;
        if (!rbToItem(rb, it)) return Acad::eInvalidResBuf;
        groups.back().items.push_back(std::move(it));
    }
    AcDbDatabase* db = database();
    // An object not yet added to a database has its names checked against the working one.
    if (!db) db = acdbHostApplicationServices()->workingDatabase();
    for (const vt::arx::XApp& g : groups)
        if (!appRegistered(db, g.name)) return Acad::eRegappIdNotFound;
    for (vt::arx::XApp& g : groups) {
        auto it = m_xdata.begin();
        for (; it != m_xdata.end(); ++it)
            if (strcasecmp(it->name.c_str(), g.name.c_str()) == 0) break;
        // A name with no items after it deletes that application's data: a chain of just 1001 "A"
        // removes A. Otherwise the new items replace the old ones as a whole; they are not merged.
        if (g.items.empty()) {
            if (it != m_xdata.end()) m_xdata.erase(it);
        } else if (it != m_xdata.end()) {
            it->items = std::move(g.items);
        } else {
            m_xdata.push_back(std::move(g));
        }
    }
    if (!m_filingIn) m_modified = true;
    return Acad::eOk;
}

// ---- extension dictionary and reactors ---------------------------------------------------------

Acad::ErrorStatus AcDbObject::createExtensionDictionary()
{
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (!m_stub) return Acad::eNotInDatabase;
    // An erased dictionary does not count, so a fresh one may take its place.
    if (!m_xdict.isNull() && !m_xdict.isErased()) return Acad::eAlreadyInDb;
    AcDbDictionary* dict = new AcDbDictionary();
    dict->setTreatElementsAsHard(true);
    // Until this succeeds the dictionary belongs to this method and is deleted on failure.
    // Afterwards it is in the database and is closed instead.
    Acad::ErrorStatus es = m_stub->db->addAcDbObject(dict);
    if (es != Acad::eOk) {
        delete dict;
        return es;
    }
    dict->m_owner = objectId();
    m_xdict = dict->objectId();
    dict->close();
    m_modified = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::releaseExtensionDictionary()
{
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (m_xdict.isNull()) return Acad::eOk;
    AcDbDictionary* dict = nullptr;
    // Opened even if erased, because m_xdict may still name a dictionary that was erased on its
    // own.
    Acad::ErrorStatus es = acdbOpenObject(dict, m_xdict, AcDb::kForWrite, true);
    if (es != Acad::eOk) return es;
    // A dictionary with entries is refused, as releasing it would erase it while objects are still
    // filed under it.
    if (dict->numEntries() > 0) {
        dict->close();
        return Acad::eInvalidInput;
    }
    if (!dict->isErased()) dict->erase();
    dict->close();
    m_xdict.setNull();
    m_modified = true;
    return Acad::eOk;
}

// Null and duplicate ids are ignored before write access is checked, so adding a known reactor
// again is harmless even on an object open for read.
void AcDbObject::addPersistentReactor(AcDbObjectId reactorId)
{
    if (reactorId.isNull() || hasPersistentReactor(reactorId)) return;
    if (!isWriteEnabled()) {
        reportAssert(this, "Write");
        return;
    }
    m_reactors.push_back(reactorId);
    if (!m_filingIn) m_modified = true;
}

Acad::ErrorStatus AcDbObject::removePersistentReactor(AcDbObjectId reactorId)
{
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    for (auto it = m_reactors.begin(); it != m_reactors.end(); ++it)
        if (*it == reactorId) {
            // One removal is enough because the list is kept free of duplicates. The return must
            // follow at once, since erasing invalidates the iterator.
            m_reactors.erase(it);
            m_modified = true;
            return Acad::eOk;
        }
    return Acad::eKeyNotFound;
}

bool AcDbObject::hasPersistentReactor(AcDbObjectId reactorId) const
{
    for (const AcDbObjectId& id : m_reactors)
        if (id == reactorId) return true;
    return false;
}

// The array is a member refilled on each call, so a pointer from an earlier call shows the new
// contents. Each entry is an old id with its lowest bit set as a mark: 0x1000 is stored as 0x1001.
AcDbVoidPtrArray* AcDbObject::reactors()
{
    m_reactorView.removeAll();
    for (const AcDbObjectId& id : m_reactors)
        m_reactorView.append(reinterpret_cast<void*>(id.asOldId() | 1));
    return &m_reactorView;
}

bool acdbIsPersistentReactor(void* reactor) { return (reinterpret_cast<intptr_t>(reactor) & 1) != 0; }

// Takes the mark off again, 0x1001 back to 0x1000. A pointer without the mark is not an id and
// gives a null one.
AcDbObjectId acdbPersistentReactorObjectId(void* reactor)
{
    AcDbObjectId id;
    if (acdbIsPersistentReactor(reactor)) id.setFromOldId(reinterpret_cast<intptr_t>(reactor) & ~intptr_t(1));
    return id;
}

// ---- notifications received as a persistent reactor -------------------------------------------

void AcDbObject::cancelled(const AcDbObject*) {}
// These handlers do nothing by default, so a reactor overrides just the ones it needs.
// setErasedState calls erased; fireClose calls modified and objectClosed.
void AcDbObject::copied(const AcDbObject*, const AcDbObject*) {}
void AcDbObject::erased(const AcDbObject*, bool) {}
void AcDbObject::goodbye(const AcDbObject*) {}
void AcDbObject::openedForModify(const AcDbObject*) {}
void AcDbObject::modified(const AcDbObject*) {}
void AcDbObject::subObjModified(const AcDbObject*, const AcDbObject*) {}
void AcDbObject::modifyUndone(const AcDbObject*) {}
void AcDbObject::modifiedXData(const AcDbObject*) {}
void AcDbObject::unappended(const AcDbObject*) {}
void AcDbObject::reappended(const AcDbObject*) {}
void AcDbObject::objectClosed(const AcDbObjectId) {}

// ---- filing -----------------------------------------------------------------------------------

Acad::ErrorStatus AcDbObject::dwgInFields(AcDbDwgFiler* filer) { return filer->filerStatus(); }
// The common header is not part of the binary form at this level: owner, reactors and extension
// dictionary are not written here.
Acad::ErrorStatus AcDbObject::dwgOutFields(AcDbDwgFiler* filer) const { return filer->filerStatus(); }

// Unless a class says otherwise, a group is kept as read; a class that holds a group in its own
// members must override this.
vt::arx::KeptRule AcDbObject::vtKeptRule(const std::string&, int) const { return vt::arx::KeptRule::kKeep; }

// An object with no kept groups gets every default. One with kept groups gets only defaults it had
// before: if 40 was kept and 41 was not, 41 stays out.
bool AcDbObject::vtWritesDefault(int code) const { return m_kept.empty() || m_kept.has(code); }

void AcDbObject::vtDropKept(int code) { m_kept.drop(code); }

// Writes the part every object shares: handle, reactors, extension dictionary, owner.
// ReadObjectHeader depends on the owner's 330 standing outside the 102 brackets, where it cannot
// be taken for a reactor.
Acad::ErrorStatus AcDbObject::dxfOutFields(AcDbDxfFiler* filer) const
{
    const char* dxf = isA() ? isA()->dxfName() : "";
    AcDbHandle h;
    getAcDbHandle(h);
    // DIMSTYLE records carry their handle under 105 in DXF.
    filer->writeAcDbHandle(std::strcmp(dxf, "DIMSTYLE") == 0 ? 105 : 5, h);
    // An erased reactor is not written (it names the object again once it is unerased).
    if (std::any_of(m_reactors.begin(), m_reactors.end(), [](const AcDbObjectId& id) { return !id.isErased(); })) {
        filer->writeString(102, "{ACAD_REACTORS");
        for (const AcDbObjectId& id : m_reactors)
            if (!id.isErased()) filer->writeObjectId(330, id);
        filer->writeString(102, "}");
    }
    if (!m_xdict.isNull() && !m_xdict.isErased()) {
        filer->writeString(102, "{ACAD_XDICTIONARY");
        filer->writeObjectId(360, m_xdict);
        filer->writeString(102, "}");
    }
    filer->writeObjectId(330, m_owner);
    return filer->filerStatus();
}

// Locates the header parts first and then reads exactly up to head.end, so the first subclass
// marker is still unread when a derived class goes on.
Acad::ErrorStatus AcDbObject::dxfInFields(AcDbDxfFiler* filer)
{
    const size_t from = filer->vtPosition();
    const vt::arx::ObjectHeader head = vt::arx::ReadObjectHeader(filer->groups(), from);
    resbuf rb;
    bool inReactors = false;
    // The index i and the filer's position start together and move one group at a time, which is
    // what lets i be compared with the positions in head.
    for (size_t i = from; i < head.end && filer->readItem(&rb) == Acad::eOk; ++i) {
        AcDbObjectId id;
        if (i == head.reactors) inReactors = true;
        else if (rb.restype == 102) inReactors = false;
        else if (inReactors && rb.restype == 330) {
            acdbGetObjectId(id, rb.resval.rlname);
            // References that did not resolve are dropped, and so are repeats, to keep the list
            // free of duplicates.
            if (!id.isNull() && !hasPersistentReactor(id)) m_reactors.push_back(id);
        } else if (i == head.xdict) {
            acdbGetObjectId(id, rb.resval.rlname);
            m_xdict = id;
        } else if (i == head.owner) {
            acdbGetObjectId(m_owner, rb.resval.rlname);
        }
    }
    return filer->filerStatus();
}

namespace {
// Finds the header by position without reading values. For codes 5, 102 {ACAD_REACTORS, 330, 102
// }, 330, 100 from position 0 it gives handle 0, reactors 1, owner 4 and end 5. Parts not found
// stay at kNone.
template <class Group>
vt::arx::ObjectHeader ReadHeader(const std::vector<Group>& g, size_t from, size_t to)
{
    using vt::arx::ObjectHeader;
    ObjectHeader h;
    // The end may be given larger than the list; it is cut to the list's size.
    to = std::min(to, g.size());
    size_t i = from;
    while (i < to) {
        const int c = g[i].code;
        if (c == 5 || c == 105) {
            if (h.handle == ObjectHeader::kNone) h.handle = i;
            ++i;
        } else if (c == 102) {
            // The next 102 of whatever text closes the bracket. Its contents are stepped over as a
            // block, so a 330 inside is not mistaken for the owner and brackets of other names do
            // not end the header.
            size_t j = i + 1;
            while (j < to && g[j].code != 102) ++j;
            // A bracket that is never closed ends the header at its opening marker, leaving that
            // marker and what follows to the next reader.
            if (j == to) break;
            if (std::string_view(g[i].text) == std::string_view("{ACAD_REACTORS") && h.reactors == ObjectHeader::kNone) h.reactors = i;
            else if (std::string_view(g[i].text) == std::string_view("{ACAD_XDICTIONARY") && h.xdict == ObjectHeader::kNone)
                for (size_t k = i + 1; k < j; ++k)
                    if (g[k].code == 360) h.xdict = k;
            i = j + 1;
        } else if (c == 330 && h.owner == ObjectHeader::kNone) {
            // Only the first 330 outside brackets is the owner; a second one falls through to the
            // break and belongs to the object's own data.
            h.owner = i++;
        } else {
            break;
        }
    }
    h.end = i;
    return h;
}
} // namespace

vt::arx::ObjectHeader vt::arx::ReadObjectHeader(const std::vector<DxfGroup>& g, size_t from, size_t to)
{
    return ReadHeader(g, from, to);
}

vt::arx::ObjectHeader vt::arx::ReadObjectHeader(const std::vector<DxfGroupView>& g, size_t from, size_t to)
{
    return ReadHeader(g, from, to);
}

// ---- opening by id -----------------------------------------------------------------------------

void vt::arx::SetWriteOpenCheck(WriteOpenCheck check)
{
    // One check serves all databases, and null switches it off.
    g_writeOpenCheck = check;
}

// On failure obj is left as it was, so callers must go by the status. The id is tested for null
// and then for validity before its stub is followed to the object.
Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased)
{
    if (id.isNull()) return Acad::eNullObjectId;
    if (!id.isValid()) return Acad::eUnknownHandle;
    // Asked before openFor, so a refusal leaves the object's open state untouched. Read and notify
    // opens do not need the lock.
    if (mode == AcDb::kForWrite && g_writeOpenCheck) {
        Acad::ErrorStatus locked = g_writeOpenCheck(id.database());
        if (locked != Acad::eOk) return locked;
    }
    AcDbObject* o = id.stub()->obj;
    Acad::ErrorStatus es = o->openFor(mode, openErased);
    if (es == Acad::eOk) obj = o;
    return es;
}

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased)
{
    return acdbOpenObject(obj, id, mode, openErased);
}

// ---- id mapping ---------------------------------------------------------------------------------

Acad::ErrorStatus AcDbIdMapping::assign(const AcDbIdPair& pair)
{
    // The source object's stub is the key. Assigning A to X, B to Y and then A to Z leaves two
    // pairs, with A's still in first place but now leading to Z.
    auto it = m_index.find(pair.key().stub());
    if (it != m_index.end()) {
        m_pairs[it->second] = pair;
        return Acad::eOk;
    }
    // The size before the append is the position the new pair will have, so this must come ahead
    // of push_back.
    m_index[pair.key().stub()] = m_pairs.size();
    m_pairs.push_back(pair);
    return Acad::eOk;
}

// Only the key of pair is read. When it is found, the whole pair is overwritten with the stored
// one; otherwise it is left unchanged.
bool AcDbIdMapping::compute(AcDbIdPair& pair) const
{
    auto it = m_index.find(pair.key().stub());
    if (it == m_index.end()) return false;
    pair = m_pairs[it->second];
    return true;
}

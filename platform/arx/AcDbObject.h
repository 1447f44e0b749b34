// AcDbObject.h: the database object: id, handle and owner, the open protocol, erasing,
// extended data per registered application, the extension dictionary, persistent reactors,
// filing and deep cloning.
//
// Open protocol. A new object (not yet in a database) is open for write. acdbOpenObject opens a
// database object: for read any number of times (up to 256 readers) unless it is open for write
// (eWasOpenForWrite, 83); for write only when nobody has it open (eWasOpenForWrite, or
// eWasOpenForRead while readers hold it). An erased object opens only when openErased is asked
// (eWasErased otherwise). close() ends one open; upgradeOpen turns a single read-open into a
// write-open (eWasOpenForRead with other readers; eWasOpenForWrite when already writable),
// downgradeOpen the reverse (closing a changed object's write part first: notifications fire).
// Calls that change an object need it open for write and answer eNotOpenForWrite otherwise.
//
// Notifications, all on close of a write-open (never on read-opens):
//   - the first close after an object was added to a database: database reactors' objectAppended;
//   - a later close of a changed object (a setter or assertWriteEnabled ran): persistent reactors'
//     modified, then database reactors' objectModified;
//   - every close of a write-open: persistent reactors' objectClosed (after the above).
// erase() notifies at once: persistent reactors' erased and database reactors' objectErased.
// During a notification the object is open for read, so a reactor may upgradeOpen it.
// A persistent reactor (an object of the same database) is open for notify while it is told;
// upgradeFromNotify/downgradeToNotify let it change itself.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/arx/AcDbObjectId.h"
#include "platform/arx/AcRxObject.h"
#include "platform/arx/AcadErrorStatus.h"
#include "platform/arx/resbuf.h"

namespace AcDb {
enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum FilerType {
    kFileFiler = 0,
    kCopyFiler = 1,
    kUndoFiler = 2,
    kBagFiler = 3,
    kIdXlateFiler = 4,
    kPageFiler = 5,
    kDeepCloneFiler = 6,
    kIdFiler = 7,
    kPurgeFiler = 8,
    kWblockCloneFiler = 9
};
} // namespace AcDb

class AcDbDwgFiler;
class AcDbDxfFiler;
class AcDbIdMapping;
class AcDbDatabase;

namespace vt::arx {
// One extended-data item of an application (the value kinds of the 1000-1071 group codes).
struct XItem {
    short code = 0;
    std::string text;      // 1000, 1001-1003, 1005 (handle text), 1004 (bytes)
    double pt[3] = {0, 0, 0};
    double real = 0;       // 1040-1042
    int32_t lng = 0;       // 1071
    short shrt = 0;        // 1070
};
struct XApp {
    std::string name;
    std::vector<XItem> items;
};
// The lines of a group as its file wrote them (DxfGroup::raw). Most groups have none: where it
// is empty it costs one pointer, not a string's 32 bytes, in every group a record holds while it
// is read or merged; where it is not, its length and bytes are one block of their own.
class RawLines {
public:
    RawLines() = default;
    RawLines(const RawLines& other) { assign(other.view()); }
    RawLines(RawLines&&) noexcept = default;
    RawLines& operator=(const RawLines& other)
    {
        if (this != &other) assign(other.view());
        return *this;
    }
    RawLines& operator=(RawLines&&) noexcept = default;
    RawLines& operator=(std::string_view lines)
    {
        assign(lines);
        return *this;
    }
    void assign(std::string_view lines)
    {
        if (lines.empty()) {
            m_block.reset();
            return;
        }
        m_block.reset(new char[sizeof(size_t) + lines.size()]);
        const size_t n = lines.size();
        std::memcpy(m_block.get(), &n, sizeof n);
        std::memcpy(m_block.get() + sizeof n, lines.data(), n);
    }
    void assign(const char* p, size_t n) { assign(std::string_view(p, n)); }
    void clear() { m_block.reset(); }
    bool empty() const { return !m_block; }
    size_t size() const
    {
        size_t n = 0;
        if (m_block) std::memcpy(&n, m_block.get(), sizeof n);
        return n;
    }
    const char* data() const { return m_block ? m_block.get() + sizeof(size_t) : ""; }
    std::string_view view() const { return std::string_view(data(), size()); }
    operator std::string_view() const { return view(); }

private:
    std::unique_ptr<char[]> m_block; // the length (a size_t), then the bytes; null when empty
};
// One DXF group as the file holds it: its code and its value as text (a point: dim 2 or 3
// coordinates in pt, text empty).
struct DxfGroup {
    int code = 0;
    int dim = 0; // a point's dimension (its coordinates in pt), 0 for a group of one value
    std::string text;
    double pt[3] = {0, 0, 0};
    // The group's lines as its file wrote them (from its code to its last value, with the line
    // ends between them; a point's coordinates too), where writing the group anew would give
    // other bytes (a padded number, a real of other digits, a bare caret, an escape of a
    // character the code page holds, a tab, a code not aligned as the file aligns codes): a
    // save writes them in place of the group while they still read as its value. Empty
    // otherwise.
    RawLines raw;
};
// A group read where it is kept (KeptGroups::views): what DxfGroup holds, its texts not copied.
struct DxfGroupView {
    int code = 0;
    int dim = 0;
    std::string_view text;
    double pt[3] = {0, 0, 0};
    std::string_view raw;
    DxfGroupView() = default;
    DxfGroupView(const DxfGroup& g) : code(g.code), dim(g.dim), text(g.text), pt{g.pt[0], g.pt[1], g.pt[2]}, raw(g.raw) {}
};
// How a drawing's file writes its lines: each line's end (CR LF, or LF alone) and whether a
// group code stands right-aligned in three places ("  8", as most writers put it) or alone
// ("8"). A save writes the drawing's lines in its file's form.
struct LineForm {
    bool lfOnly = false;
    bool codesAlone = false;
    const char* end() const { return lfOnly ? "\n" : "\r\n"; }
    // The line of a group code.
    std::string code(int c) const
    {
        std::string s = std::to_string(c);
        if (!codesAlone && s.size() < 3) s.insert(0, 3 - s.size(), ' ');
        return s;
    }
};
// Where the groups of an object's header stand in a record's groups [from, to): its handle (5,
// or 105 of a dimension style), its 102 groups with what each encloses (persistent reactors,
// extension dictionary, other applications' groups) and its owner (the first 330). A 102 group
// that is never closed is no group of the header: the header ends before it. Every reader of a
// record's header (objects, table heads, the merge of kept groups, the records that belong to
// an entity) reads it here.
struct ObjectHeader {
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t handle = kNone;   // the handle's group
    size_t reactors = kNone; // the 102 "{ACAD_REACTORS" group; its 330 groups follow up to a 102
    size_t xdict = kNone;    // the 360 group of "{ACAD_XDICTIONARY"
    size_t owner = kNone;    // the owner's group
    size_t end = 0;          // the first group after the header
};
ObjectHeader ReadObjectHeader(const std::vector<DxfGroup>& g, size_t from = 0, size_t to = ObjectHeader::kNone);
ObjectHeader ReadObjectHeader(const std::vector<DxfGroupView>& g, size_t from = 0, size_t to = ObjectHeader::kNone);
// How a save treats a group an object kept from its file, of a code its class writes too, in a
// subclass part of the record (see DxfKept.h): kKeep, the kept groups the model does not
// replace one by one are written as read; kModel, the model decides: kept groups of the code it
// does not write are left out; kStandIn, the model's group is a default it writes for an object
// it made but does not hold: the file's groups are written, not the model's; kRun, the groups of all kRun codes of the part are
// one run (a list of vertices, a dictionary's entries): written as read while the model's run
// has the same values, else replaced by the model's whole; kRunItem, a group the model does not
// hold that belongs to the item of the run before it (a light-weight polyline's vertex
// identifier, 91): where the run is replaced, written with the model's item that was that item
// when the object was read (see DxfKept.h), and not at all where that item is gone.
enum class KeptRule { kKeep, kModel, kStandIn, kRun, kRunItem };
// The groups an object kept from its file, packed into one block of bytes: a drawing keeps
// every record it read for as long as it is open, and a vector of DxfGroup costs some 100 bytes
// a group before its text. Each group is its code, a byte telling the point's dimension, which
// coordinates are not zero and whether raw bytes follow, the text's length and bytes, those
// coordinates, then the raw bytes' length and bytes where there are any; unpacked
// it is the same DxfGroup, bit for bit.
class KeptGroups {
public:
    KeptGroups() = default;
    KeptGroups& operator=(const std::vector<DxfGroup>& groups);
    bool empty() const { return m_bytes.empty(); }
    std::vector<DxfGroup> groups() const;
    // Sets `out` to the groups read where they are kept, none copied: valid while these groups
    // are left as they are.
    void views(std::vector<DxfGroupView>& out) const;
    // Whether a group of the code is kept.
    bool has(int code) const;
    // Whether a group of a code from `first` to `last` is kept.
    bool hasIn(int first, int last) const;
    // Forgets every group of the code.
    void drop(int code);

private:
    // Calls f(group, first byte, byte after it) for each group in order; stops when f is false.
    template <class F> void each(F&& f) const;
    std::string m_bytes;
};
class DatabaseAccess;
} // namespace vt::arx

class AcDbObject : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcDbObject)
public:
    AcDbObject();
    ~AcDbObject() override;
    AcDbObject(const AcDbObject&) = delete;
    AcDbObject& operator=(const AcDbObject&) = delete;

    AcDbObjectId objectId() const;
    AcDbObjectId ownerId() const { return m_owner; }
    virtual Acad::ErrorStatus setOwnerId(AcDbObjectId ownerId);
    void getAcDbHandle(AcDbHandle& handle) const;
    AcDbDatabase* database() const;

    bool isErased() const { return m_erased; }
    bool isReadEnabled() const { return m_readers > 0 || m_writer || m_notify > 0 || m_filing; }
    bool isWriteEnabled() const { return m_writer || m_filingIn; }
    bool isNotifyEnabled() const { return m_notify > 0; }
    bool isNewObject() const { return m_appendPending; }
    bool isModified() const { return m_modified; }
    bool isDatabaseResident() const { return m_stub != nullptr; }

    // Checks the open state. A failure is logged on stderr (the call then goes on): the host
    // treats it as a fatal programming error, the stand-in keeps running.
    void assertReadEnabled() const;
    void assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
    void assertNotifyEnabled() const;

    Acad::ErrorStatus upgradeOpen();
    Acad::ErrorStatus downgradeOpen();
    Acad::ErrorStatus upgradeFromNotify(bool& wasWritable);
    Acad::ErrorStatus downgradeToNotify(bool wasWritable);
    Acad::ErrorStatus close();

    Acad::ErrorStatus erase(bool erasing = true);

    // Extended data. xData gives a new chain (the caller frees it with acutRelRb): that of one
    // application (1001 name first) or, with a null name, of all; null when there is none.
    // setXData takes one or more applications' parts, each beginning with 1001 and its name,
    // and replaces each named application's part (a 1001 without items removes it). A name
    // that is not registered in the database gives eRegappIdNotFound and nothing changes.
    virtual resbuf* xData(const ACHAR* regappName = nullptr) const;
    virtual Acad::ErrorStatus setXData(const resbuf* xdata);

    // The extension dictionary (null id when there is none). Creating one needs the object open
    // for write and in a database; eAlreadyInDb when it has one.
    AcDbObjectId extensionDictionary() const { return m_xdict; }
    Acad::ErrorStatus createExtensionDictionary();
    // Erases an empty extension dictionary; eInvalidInput when it still holds entries.
    Acad::ErrorStatus releaseExtensionDictionary();

    // Persistent reactors: objects of the database told of this object's changes.
    void addPersistentReactor(AcDbObjectId reactorId);
    Acad::ErrorStatus removePersistentReactor(AcDbObjectId reactorId);
    bool hasPersistentReactor(AcDbObjectId reactorId) const;
    // Every reactor as a pointer value; persistent ones are recognised by
    // acdbIsPersistentReactor and named by acdbPersistentReactorObjectId.
    AcDbVoidPtrArray* reactors();
    const std::vector<AcDbObjectId>& persistentReactorIds() const { return m_reactors; }

    // Filing. The base class's part: nothing in binary filing (the database keeps owners,
    // extended data, reactors and extension dictionaries itself); in DXF the object header
    // (5 handle, 102 {ACAD_REACTORS 330... }, 102 {ACAD_XDICTIONARY 360 }, 330 owner).
    virtual Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer);
    virtual Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const;
    virtual Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer);
    virtual Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const;

    // Copies this object (with its extended data, extension dictionary and persistent
    // reactors) into the owner's database, owned by pOwner; the copy is left open for write.
    // Every persistent reactor of the source is told copied(source, copy).
    virtual Acad::ErrorStatus deepClone(AcDbObject* pOwner, AcDbObject*& pClone, AcDbIdMapping& idMap,
                                        bool isPrimary = true) const;

    // Notifications received by an object used as a persistent reactor. They do nothing here.
    virtual void cancelled(const AcDbObject* dbObj);
    virtual void copied(const AcDbObject* dbObj, const AcDbObject* newObj);
    virtual void erased(const AcDbObject* dbObj, bool erasing = true);
    virtual void goodbye(const AcDbObject* dbObj);
    virtual void openedForModify(const AcDbObject* dbObj);
    virtual void modified(const AcDbObject* dbObj);
    virtual void subObjModified(const AcDbObject* dbObj, const AcDbObject* subObj);
    virtual void modifyUndone(const AcDbObject* dbObj);
    virtual void modifiedXData(const AcDbObject* dbObj);
    virtual void unappended(const AcDbObject* dbObj);
    virtual void reappended(const AcDbObject* dbObj);
    virtual void objectClosed(const AcDbObjectId objId);

    // Objects this one owns hard (erased and copied with it): extension dictionary, entries, and
    // the objects its hard-owner groups name that name it as their owner (an image's reactor, a
    // field's child fields: vt::arx::HardOwned).
    virtual void vtOwnedIds(std::vector<AcDbObjectId>& out) const;
    // Gives this fresh copy the fields that filing src out and back in would give it, for a
    // deep clone. True when the class copies them directly; false (nothing changed) when the
    // clone must go through filing.
    virtual bool vtCopyFiledFields(const AcDbObject* src);
    // The extended data as stored (used by the file reader and writer).
    const std::vector<vt::arx::XApp>& vtXData() const { return m_xdata; }
    // The groups of the object's record as read from its file, extended data left out (none for
    // an object made here): a save writes them with the model's values merged in (DxfKept.h).
    const vt::arx::KeptGroups& vtKept() const { return m_kept; }
    // What the model wrote when the object was read (or copied), for a save to write anew only
    // the groups whose value changed since (DxfKept.h): null while the model is as it was then
    // (vtAsRead), or for an object made here. It is taken when the object is first opened for
    // write after the read, before anything can change, and kept packed as the kept groups
    // are: an object opened for write costs no more than its model.
    const vt::arx::KeptGroups* vtReadBase() const { return m_readBase.get(); }
    // Whether the model has not been opened for write since it was read or copied: its kept
    // groups stand for it.
    bool vtAsRead() const { return m_asRead; }
    // Whether a group of the code would be written for a default value the model holds: always
    // for an object made here, for one read from a file only where the file had that code.
    bool vtWritesDefault(int code) const;
    // The merge rule for kept groups of `code` in the part of subclass marker `subclass` ("" before
    // the first marker). kKeep here.
    virtual vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const;

protected:
    // Forgets the kept groups of a code: a value set here replaces them (a colour set anew
    // replaces a true colour).
    void vtDropKept(int code);
    // Setters call this: false (and nothing changes) when the object is not open for write.
    bool vtBeginWrite();
    // Called when the object, appended to a database, is closed for the first time.
    virtual void vtJoined() {}

private:
    friend class AcDbDatabase;
    friend class vt::arx::DatabaseAccess;
    friend Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased);
    Acad::ErrorStatus openFor(AcDb::OpenMode mode, bool openErased);
    void fireClose();
    void setErasedState(bool erasing);

    vt::arx::Stub* m_stub = nullptr;
    AcDbObjectId m_owner;
    AcDbObjectId m_xdict;
    bool m_erased = false;
    int m_readers = 0;
    bool m_writer = true;
    int m_notify = 0;
    bool m_modified = false;
    bool m_appendPending = false;
    bool m_filing = false;
    bool m_filingIn = false;
    bool m_asRead = false;
    std::vector<vt::arx::XApp> m_xdata;
    vt::arx::KeptGroups m_kept;
    std::unique_ptr<vt::arx::KeptGroups> m_readBase;
    // Takes m_readBase when the object read stops being as read.
    void keepReadBase();
    std::vector<AcDbObjectId> m_reactors;
    AcDbVoidPtrArray m_reactorView;
};

// Opens the object of an id. The typed form also checks the class (eNotThatKindOfClass).
namespace vt::arx {
// The host's check of a write-open: asked with the object's database before acdbOpenObject
// opens anything for write; a status other than eOk (the host answers eLockViolation for a
// document it has not write-locked) is returned and nothing is opened. Null: no check.
typedef Acad::ErrorStatus (*WriteOpenCheck)(AcDbDatabase* db);
void SetWriteOpenCheck(WriteOpenCheck check);
} // namespace vt::arx

Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false);
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false);
template <class T>
Acad::ErrorStatus acdbOpenObject(T*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false)
{
    AcDbObject* o = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(o, id, mode, openErased);
    if (es != Acad::eOk) return es;
    T* t = T::cast(o);
    if (!t) {
        o->close();
        return Acad::eNotThatKindOfClass;
    }
    obj = t;
    return Acad::eOk;
}

bool acdbIsPersistentReactor(void* reactor);
AcDbObjectId acdbPersistentReactorObjectId(void* reactor);

// The ids of a copy operation: source id to copy id.
class AcDbIdPair {
public:
    AcDbIdPair() = default;
    AcDbIdPair(AcDbObjectId key, AcDbObjectId value, bool isCloned, bool isPrimary = false)
        : m_key(key), m_value(value), m_cloned(isCloned), m_primary(isPrimary) {}
    AcDbObjectId key() const { return m_key; }
    AcDbObjectId value() const { return m_value; }
    bool isCloned() const { return m_cloned; }
    bool isPrimary() const { return m_primary; }
    void setKey(AcDbObjectId k) { m_key = k; }
    void setValue(AcDbObjectId v) { m_value = v; }

private:
    AcDbObjectId m_key, m_value;
    bool m_cloned = false, m_primary = false;
};

class AcDbIdMapping {
public:
    Acad::ErrorStatus assign(const AcDbIdPair& pair);
    bool compute(AcDbIdPair& pair) const; // fills the value of the pair's key; false when absent
    AcDbDatabase* destDb() const { return m_dest; }
    void setDestDb(AcDbDatabase* db) { m_dest = db; }
    const std::vector<AcDbIdPair>& pairs() const { return m_pairs; }

private:
    std::vector<AcDbIdPair> m_pairs;
    // Where each key's pair is in m_pairs: a copy of many objects looks keys up once per object.
    std::unordered_map<const vt::arx::Stub*, size_t> m_index;
    AcDbDatabase* m_dest = nullptr;
};

// AcDbFiler.h: the two filers objects file themselves through.
//
// AcDbDwgFiler is the binary filer: a byte buffer written and then read back in the same
// order (strings, 8/16/32-bit integers, booleans, doubles, points, handles and ids). Deep cloning
// copies objects through it; when it carries an id mapping (kIdXlateFiler), ids read that the
// mapping knows come back as their copies. Reading past the end sets eEndOfFile as the filer's
// status and leaves the out value untouched.
//
// AcDbDxfFiler is the DXF group filer: a list of (group code, value) items. Writing appends
// items; reading hands them out in order (readItem), one can be pushed back (pushBackItem), and
// atSubclassData(name) consumes a "100 name" marker when it is next. A text handed out by
// readItem is the filer's item itself, not a copy (a record of a million texts is not held
// twice while it is read): valid while the filer's items are left as they are. Reading past
// the last item answers eEndOfFile.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/arx/AcDbObject.h"
#include "platform/mfc/CString.h"

class AcDbDwgFiler {
public:
    explicit AcDbDwgFiler(AcDb::FilerType type = AcDb::kCopyFiler) : m_type(type) {}
    virtual ~AcDbDwgFiler() = default;

    Acad::ErrorStatus filerStatus() const { return m_status; }
    AcDb::FilerType filerType() const { return m_type; }
    void setFilerStatus(Acad::ErrorStatus es) { m_status = es; }
    void resetFilerStatus() { m_status = Acad::eOk; }
    // Starts reading from the beginning of what was written.
    void rewind() { m_pos = 0; m_status = Acad::eOk; }
    // Ids read are mapped through this mapping when it knows them (null: no mapping).
    void setIdMapping(const AcDbIdMapping* map) { m_map = map; }
    // Ids of this database that the mapping does not know are read as null (a copy into
    // another drawing keeps no pointer into the drawing it came from).
    void setDropUnmappedOf(const AcDbDatabase* db) { m_dropOf = db; }

    virtual Acad::ErrorStatus readString(ACHAR** value); // a heap copy; free it with acutDelString
    virtual Acad::ErrorStatus readString(CString& value);
    virtual Acad::ErrorStatus writeString(const ACHAR* value);
    virtual Acad::ErrorStatus writeString(const CString& value);
    virtual Acad::ErrorStatus readBytes(void* buf, uint32_t len);
    virtual Acad::ErrorStatus writeBytes(const void* buf, uint32_t len);
    virtual Acad::ErrorStatus readBool(bool* v);
    virtual Acad::ErrorStatus writeBool(bool v);
    virtual Acad::ErrorStatus readInt8(int8_t* v);
    virtual Acad::ErrorStatus writeInt8(int8_t v);
    virtual Acad::ErrorStatus readInt16(int16_t* v);
    virtual Acad::ErrorStatus writeInt16(int16_t v);
    virtual Acad::ErrorStatus readInt32(int32_t* v);
    virtual Acad::ErrorStatus writeInt32(int32_t v);
    virtual Acad::ErrorStatus readUInt16(uint16_t* v);
    virtual Acad::ErrorStatus writeUInt16(uint16_t v);
    virtual Acad::ErrorStatus readUInt32(uint32_t* v);
    virtual Acad::ErrorStatus writeUInt32(uint32_t v);
    virtual Acad::ErrorStatus readDouble(double* v);
    virtual Acad::ErrorStatus writeDouble(double v);
    virtual Acad::ErrorStatus readPoint2d(AcGePoint2d* v);
    virtual Acad::ErrorStatus writePoint2d(const AcGePoint2d& v);
    virtual Acad::ErrorStatus readPoint3d(AcGePoint3d* v);
    virtual Acad::ErrorStatus writePoint3d(const AcGePoint3d& v);
    virtual Acad::ErrorStatus readVector3d(AcGeVector3d* v);
    virtual Acad::ErrorStatus writeVector3d(const AcGeVector3d& v);
    virtual Acad::ErrorStatus readAcDbHandle(AcDbHandle* v);
    virtual Acad::ErrorStatus writeAcDbHandle(const AcDbHandle& v);
    virtual Acad::ErrorStatus readSoftPointerId(AcDbSoftPointerId* id);
    virtual Acad::ErrorStatus writeSoftPointerId(const AcDbSoftPointerId& id);
    virtual Acad::ErrorStatus readHardPointerId(AcDbHardPointerId* id);
    virtual Acad::ErrorStatus writeHardPointerId(const AcDbHardPointerId& id);
    virtual Acad::ErrorStatus readSoftOwnershipId(AcDbSoftOwnershipId* id);
    virtual Acad::ErrorStatus writeSoftOwnershipId(const AcDbSoftOwnershipId& id);
    virtual Acad::ErrorStatus readHardOwnershipId(AcDbHardOwnershipId* id);
    virtual Acad::ErrorStatus writeHardOwnershipId(const AcDbHardOwnershipId& id);

    const std::string& bytes() const { return m_buf; }

private:
    bool take(void* out, size_t n);
    Acad::ErrorStatus readId(AcDbObjectId* id);
    Acad::ErrorStatus writeId(const AcDbObjectId& id);
    AcDb::FilerType m_type;
    Acad::ErrorStatus m_status = Acad::eOk;
    std::string m_buf;
    size_t m_pos = 0;
    const AcDbIdMapping* m_map = nullptr;
    const AcDbDatabase* m_dropOf = nullptr;
};

// Frees a text given out by a filer or acutNewString.
void acutDelString(ACHAR*& text);

namespace vt::arx {
// DxfGroup (one DXF group as the file holds it) is in AcDbObject.h.

// Binary filing of kept groups: each group as its code, its dimension, its text and three
// coordinates.
void DwgWriteGroup(AcDbDwgFiler* filer, const DxfGroup& g);
// Appends up to count groups read from filer to out; stops at the filer's first error.
void DwgReadGroups(AcDbDwgFiler* filer, uint32_t count, std::vector<DxfGroup>& out);
} // namespace vt::arx

class AcDbDxfFiler {
public:
    explicit AcDbDxfFiler(AcDbDatabase* db = nullptr) : m_db(db) {}
    virtual ~AcDbDxfFiler() = default;
    AcDbDxfFiler(const AcDbDxfFiler&) = delete;
    AcDbDxfFiler& operator=(const AcDbDxfFiler&) = delete;

    Acad::ErrorStatus filerStatus() const { return m_status; }
    AcDb::FilerType filerType() const { return AcDb::kFileFiler; }
    void setError(Acad::ErrorStatus es) { m_status = es; }
    void resetFilerStatus() { m_status = Acad::eOk; }
    AcDbDatabase* database() const { return m_db; }
    int precision() const { return 16; }

    // Reading.
    virtual Acad::ErrorStatus readItem(resbuf* pItem);
    virtual Acad::ErrorStatus readResBuf(resbuf* pItem) { return readItem(pItem); }
    virtual Acad::ErrorStatus pushBackItem();
    virtual bool atSubclassData(const ACHAR* subClassName);
    virtual bool atEOF() const { return m_pos >= m_groups.size(); }
    virtual bool atEndOfObject() const { return atEOF(); }

    // Writing.
    virtual Acad::ErrorStatus writeItem(const resbuf* pItem);
    virtual Acad::ErrorStatus writeResBuf(const resbuf& item) { return writeItem(&item); }
    virtual Acad::ErrorStatus writeString(int code, const ACHAR* value);
    virtual Acad::ErrorStatus writeString(int code, const CString& value) { return writeString(code, value.GetString()); }
    virtual Acad::ErrorStatus writeName(int code, const ACHAR* value) { return writeString(code, value); }
    virtual Acad::ErrorStatus writeBool(int code, bool value);
    virtual Acad::ErrorStatus writeInt8(int code, int8_t value);
    virtual Acad::ErrorStatus writeInt16(int code, int16_t value);
    virtual Acad::ErrorStatus writeInt32(int code, int32_t value);
    virtual Acad::ErrorStatus writeUInt16(int code, uint16_t value) { return writeInt32(code, value); }
    virtual Acad::ErrorStatus writeUInt32(int code, uint32_t value);
    virtual Acad::ErrorStatus writeDouble(int code, double value, int precision = 16);
    virtual Acad::ErrorStatus writePoint2d(int code, const AcGePoint2d& value, int precision = 16);
    virtual Acad::ErrorStatus writePoint3d(int code, const AcGePoint3d& value, int precision = 16);
    virtual Acad::ErrorStatus writeVector3d(int code, const AcGeVector3d& value, int precision = 16);
    virtual Acad::ErrorStatus writeObjectId(int code, const AcDbObjectId& id);
    virtual Acad::ErrorStatus writeAcDbHandle(int code, const AcDbHandle& handle);

    // The groups (read from a file, or written so far).
    std::vector<vt::arx::DxfGroup>& groups() { return m_groups; }
    const std::vector<vt::arx::DxfGroup>& groups() const { return m_groups; }
    void vtAppend(const vt::arx::DxfGroup& g) { m_groups.push_back(g); }
    size_t vtPosition() const { return m_pos; }
    // Groups not read yet.
    size_t vtRemaining() const { return m_pos < m_groups.size() ? m_groups.size() - m_pos : 0; }
    // Whether a group of `code` is among the groups not read yet.
    bool vtAhead(int code) const
    {
        for (size_t i = m_pos; i < m_groups.size(); ++i)
            if (m_groups[i].code == code) return true;
        return false;
    }
    // An object refuses what it read (a size no drawing can have); the reader fails with `why`.
    void vtRefuse(std::string why)
    {
        m_status = Acad::eInvalidDxfCode;
        m_refusal = std::move(why);
    }
    const std::string& vtRefusal() const { return m_refusal; }
    // The text of a double in DXF (the shortest form that reads back to the same value).
    static std::string vtFormatDouble(double v);
    // While a drawing is saved: whether the object `id` names is written to the file too (an
    // object whose owner is not written is left out, and a reference to it must be as well).
    // True when no save asks.
    bool vtWritesObject(const AcDbObjectId& id) const { return !m_writes || m_writes(id); }
    void vtSetWritesObject(std::function<bool(const AcDbObjectId&)> writes) { m_writes = std::move(writes); }

private:
    AcDbDatabase* m_db;
    Acad::ErrorStatus m_status = Acad::eOk;
    std::vector<vt::arx::DxfGroup> m_groups;
    size_t m_pos = 0;
    std::string m_refusal;
    std::function<bool(const AcDbObjectId&)> m_writes;
};

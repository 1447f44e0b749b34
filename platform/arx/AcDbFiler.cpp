// AcDbFiler.cpp: the binary filer over a byte buffer and the DXF group filer over a group list.
#include "platform/arx/AcDbFiler.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/arx/AcDbDatabase.h"

// The text must have come from malloc, because it is released with free. A null pointer is
// accepted, since free ignores it, and the caller's pointer is cleared so that a second call does
// nothing.
void acutDelString(ACHAR*& text)
{
    std::free(text);
    text = nullptr;
}

// ---- binary filer -------------------------------------------------------------------------

namespace vt::arx {

// Files one group as code, dimension, text, coordinates and raw text. DwgReadGroups takes the
// fields back in exactly this order and nothing in the buffer marks where a field begins, so a
// change to one must be matched in the other.
void DwgWriteGroup(AcDbDwgFiler* filer, const DxfGroup& g)
{
    filer->writeInt32(g.code);
    filer->writeInt32(g.dim);
    filer->writeString(CString(g.text.data(), static_cast<int>(g.text.size()))); // whole, zero bytes too
    for (double d : g.pt) filer->writeDouble(d);
    filer->writeString(CString(g.raw.data(), static_cast<int>(g.raw.size())));
}

// Appends to whatever out already holds. The status is tested only between groups, so data that
// ends early stops the loop, but the group it ended in is still added; the caller learns of this
// from filerStatus.
void DwgReadGroups(AcDbDwgFiler* filer, uint32_t count, std::vector<DxfGroup>& out)
{
    for (uint32_t i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
        DxfGroup g;
        int32_t code = 0, dim = 0;
        CString text;
        filer->readInt32(&code);
        filer->readInt32(&dim);
        filer->readString(text);
        for (double& d : g.pt) filer->readDouble(&d);
        CString raw;
        filer->readString(raw);
        g.code = code;
        g.dim = dim;
        g.text = text.str();
        g.raw = raw.str();
        out.push_back(std::move(g));
    }
}

} // namespace vt::arx

// Copies n bytes and advances, or does neither. The first read past the end sets eEndOfFile, and
// later calls then fail at once even if their bytes would fit, so a run of reads can be checked
// once at its end.
bool AcDbDwgFiler::take(void* out, size_t n)
{
    if (m_status != Acad::eOk) return false;
    if (m_pos + n > m_buf.size()) {
        m_status = Acad::eEndOfFile;
        return false;
    }
    std::memcpy(out, m_buf.data() + m_pos, n);
    m_pos += n;
    return true;
}

// Appends at the end of the buffer wherever the read position stands. The status returned is the
// filer's current one, so an earlier failed read still shows here although the bytes were added.
Acad::ErrorStatus AcDbDwgFiler::writeBytes(const void* buf, uint32_t len)
{
    m_buf.append(static_cast<const char*>(buf), len);
    return m_status;
}

Acad::ErrorStatus AcDbDwgFiler::readBytes(void* buf, uint32_t len)
{
    take(buf, len);
    return m_status;
}

// A string is filed as a null flag, a 32-bit length and the bytes without a terminator. Null and
// "" both have length 0 and differ only in the flag.
Acad::ErrorStatus AcDbDwgFiler::writeString(const ACHAR* value)
{
    bool isNull = value == nullptr;
    uint32_t n = isNull ? 0 : static_cast<uint32_t>(std::strlen(value));
    writeBool(isNull);
    writeUInt32(n);
    return writeBytes(value, n);
}

// The length comes from the CString rather than from strlen, so text with zero bytes inside is
// filed whole. The flag is false because a CString is never null.
Acad::ErrorStatus AcDbDwgFiler::writeString(const CString& value)
{
    writeBool(false);
    writeUInt32(static_cast<uint32_t>(value.GetLength()));
    return writeBytes(value.GetString(), static_cast<uint32_t>(value.GetLength()));
}

// Reads what either writeString filed. A null string arrives here as an empty one; the overload
// taking ACHAR** keeps the two apart.
Acad::ErrorStatus AcDbDwgFiler::readString(CString& value)
{
    bool isNull = false;
    uint32_t n = 0;
    if (!take(&isNull, sizeof isNull) || !take(&n, sizeof n)) return m_status;
    // The length comes from the buffer itself, so it is checked against the bytes that remain
    // before a string is built from them. On failure value keeps its old content.
    if (m_pos + n > m_buf.size()) {
        m_status = Acad::eEndOfFile;
        return m_status;
    }
    value = CString(m_buf.data() + m_pos, static_cast<int>(n));
    m_pos += n;
    return m_status;
}

Acad::ErrorStatus AcDbDwgFiler::readString(ACHAR** value)
{
    size_t start = m_pos;
    bool isNull = false;
    if (!take(&isNull, sizeof isNull)) return m_status;
    // The flag was only peeked at. Going back to the start lets the CString overload read the
    // whole record, flag included.
    m_pos = start;
    CString s;
    if (readString(s) != Acad::eOk) return m_status;
    if (value) *value = isNull ? nullptr : acutNewString(s.GetString());
    return m_status;
}

// Defines a read and write pair that copies the value's bytes as they lie in memory. Reading goes
// through a temporary, so a failed read leaves the caller's variable alone, and a null pointer
// skips the value while still advancing.
#define VT_SCALAR(Name, Type)                                                                     \
    Acad::ErrorStatus AcDbDwgFiler::read##Name(Type* v)                                           \
    {                                                                                             \
        Type t{};                                                                                 \
        if (take(&t, sizeof t) && v) *v = t;                                                      \
        return m_status;                                                                          \
    }                                                                                             \
    Acad::ErrorStatus AcDbDwgFiler::write##Name(Type v) { return writeBytes(&v, sizeof v); }
VT_SCALAR(Bool, bool)
VT_SCALAR(Int8, int8_t)
VT_SCALAR(Int16, int16_t)
VT_SCALAR(Int32, int32_t)
VT_SCALAR(UInt16, uint16_t)
VT_SCALAR(UInt32, uint32_t)
VT_SCALAR(Double, double)
#undef VT_SCALAR

Acad::ErrorStatus AcDbDwgFiler::readPoint2d(AcGePoint2d* v)
{
    double d[2];
    // A null v skips the two coordinates; after a failed read v keeps its value. The other point,
    // vector and handle readers work the same way.
    if (take(d, sizeof d) && v) *v = AcGePoint2d(d[0], d[1]);
    return m_status;
}
Acad::ErrorStatus AcDbDwgFiler::writePoint2d(const AcGePoint2d& v)
{
    double d[2] = {v.x, v.y};
    return writeBytes(d, sizeof d);
}
Acad::ErrorStatus AcDbDwgFiler::readPoint3d(AcGePoint3d* v)
{
    double d[3];
    if (take(d, sizeof d) && v) *v = AcGePoint3d(d[0], d[1], d[2]);
    return m_status;
}
Acad::ErrorStatus AcDbDwgFiler::writePoint3d(const AcGePoint3d& v)
{
    double d[3] = {v.x, v.y, v.z};
    return writeBytes(d, sizeof d);
}
Acad::ErrorStatus AcDbDwgFiler::readVector3d(AcGeVector3d* v)
{
    double d[3];
    if (take(d, sizeof d) && v) *v = AcGeVector3d(d[0], d[1], d[2]);
    return m_status;
}
Acad::ErrorStatus AcDbDwgFiler::writeVector3d(const AcGeVector3d& v)
{
    double d[3] = {v.x, v.y, v.z};
    return writeBytes(d, sizeof d);
}
Acad::ErrorStatus AcDbDwgFiler::readAcDbHandle(AcDbHandle* v)
{
    uint64_t h = 0;
    if (take(&h, sizeof h) && v) *v = AcDbHandle(h);
    return m_status;
}
Acad::ErrorStatus AcDbDwgFiler::writeAcDbHandle(const AcDbHandle& v)
{
    uint64_t h = v.value();
    return writeBytes(&h, sizeof h);
}

// Files the id's in-memory value, not its handle, so the bytes have meaning only while the running
// program still holds the objects they refer to.
Acad::ErrorStatus AcDbDwgFiler::writeId(const AcDbObjectId& id)
{
    intptr_t raw = id.asOldId();
    return writeBytes(&raw, sizeof raw);
}

// Besides reading the id, this is where references are redirected through m_map, if one is set. An
// id the map gives a value for becomes that value. An unmapped id becomes null when it belongs to
// the database m_dropOf, and otherwise stays as filed.
Acad::ErrorStatus AcDbDwgFiler::readId(AcDbObjectId* id)
{
    intptr_t raw = 0;
    if (!take(&raw, sizeof raw)) return m_status;
    AcDbObjectId out;
    out.setFromOldId(raw);
    if (m_map && !out.isNull()) {
        // The pair goes in with only its key set; compute supplies the value. An entry whose value
        // is null counts as unmapped.
        AcDbIdPair pair(out, AcDbObjectId::kNull, false);
        if (m_map->compute(pair) && !pair.value().isNull()) out = pair.value();
        else if (m_dropOf && out.database() == m_dropOf) out = AcDbObjectId::kNull;
    }
    if (id) *id = out;
    return m_status;
}

// The four kinds of reference share one format, so the kind is not recorded in the buffer and
// reader and writer must agree on it.
Acad::ErrorStatus AcDbDwgFiler::readSoftPointerId(AcDbSoftPointerId* id) { return readId(id); }
Acad::ErrorStatus AcDbDwgFiler::writeSoftPointerId(const AcDbSoftPointerId& id) { return writeId(id); }
Acad::ErrorStatus AcDbDwgFiler::readHardPointerId(AcDbHardPointerId* id) { return readId(id); }
Acad::ErrorStatus AcDbDwgFiler::writeHardPointerId(const AcDbHardPointerId& id) { return writeId(id); }
Acad::ErrorStatus AcDbDwgFiler::readSoftOwnershipId(AcDbSoftOwnershipId* id) { return readId(id); }
Acad::ErrorStatus AcDbDwgFiler::writeSoftOwnershipId(const AcDbSoftOwnershipId& id) { return writeId(id); }
Acad::ErrorStatus AcDbDwgFiler::readHardOwnershipId(AcDbHardOwnershipId* id) { return readId(id); }
Acad::ErrorStatus AcDbDwgFiler::writeHardOwnershipId(const AcDbHardOwnershipId& id) { return writeId(id); }

// ---- DXF group filer ----------------------------------------------------------------------

std::string AcDbDxfFiler::vtFormatDouble(double v)
{
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // Keeps a real recognisable as one: 1 becomes "1.0", while "0.5" and "1e+30" stay as they are.
    // The n in the search set spares "inf" and "nan".
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

// Codes that writeItem files as points whatever type acdbGroupCodeToType gives them.
static bool isPointCode(int code)
{
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || (code >= 1010 && code <= 1013);
}

// Fills pItem with the next group and advances; a null pItem just skips it. Strings are not
// copied: rstring points into m_groups, so the caller must not free or change it, and must copy it
// before anything is written to this filer, as a growing list may move its texts.
Acad::ErrorStatus AcDbDxfFiler::readItem(resbuf* pItem)
{
    if (m_pos >= m_groups.size()) return Acad::eEndOfFile;
    const vt::arx::DxfGroup& g = m_groups[m_pos++];
    if (!pItem) return Acad::eOk;
    // Clears the whole union, so that members wider than the one set below hold no leftovers from
    // an earlier group.
    std::memset(&pItem->resval, 0, sizeof pItem->resval);
    pItem->rbnext = nullptr;
    pItem->restype = static_cast<short>(g.code);
    int type = acdbGroupCodeToType(g.code);
    // The group's own dimension decides before its code does: if it was stored with coordinates,
    // it is returned as a point.
    if (g.dim > 0) {
        for (int i = 0; i < 3; ++i) pItem->resval.rpoint[i] = g.pt[i];
        return Acad::eOk;
    }
    if (type == RT3DPOINT) { // a code of the point range that holds one number (38 elevation, 39 thickness)
        pItem->resval.rreal = std::strtod(g.text.c_str(), nullptr);
        return Acad::eOk;
    }
    switch (type) {
    case RTSTR:
        pItem->resval.rstring = const_cast<char*>(g.text.c_str());
        break;
    case RTREAL:
        pItem->resval.rreal = std::strtod(g.text.c_str(), nullptr);
        break;
    case RTSHORT:
        pItem->resval.rint = static_cast<short>(std::strtol(g.text.c_str(), nullptr, 10));
        break;
    case RTLONG:
        // Parsed as 64 bits and then narrowed, so a value above the signed range keeps its bits:
        // 4294967295, as writeUInt32 may write it, comes back as -1 rather than being clamped
        // where long has 32 bits.
        pItem->resval.rlong = static_cast<int32_t>(std::strtoll(g.text.c_str(), nullptr, 10));
        break;
    case RTENAME: {
        AcDbObjectId id;
        AcDbHandle h(g.text.c_str());
        // The handle is looked up in the filer's own database. With no database or a null handle,
        // the name stored is that of a null id.
        if (!h.isNull() && m_db) id = AcDbObjectId(m_db->vtStub(h.value(), true));
        acdbGetAdsName(pItem->resval.rlname, id);
        break;
    }
    default:
        if (vtGroupCodeIsInt64(g.code)) {
            pItem->resval.mnInt64 = std::strtoll(g.text.c_str(), nullptr, 10);
        } else {
            pItem->resval.rstring = const_cast<char*>(g.text.c_str());
        }
        break;
    }
    return Acad::eOk;
}

// Steps back one group so that the next readItem returns it again; at the start of the list there
// is nothing to give back.
Acad::ErrorStatus AcDbDxfFiler::pushBackItem()
{
    if (m_pos == 0) return Acad::eInvalidInput;
    --m_pos;
    return Acad::eOk;
}

// Consumes the marker only when it matches. Otherwise the position stays put, so a caller can try
// several class names in turn.
bool AcDbDxfFiler::atSubclassData(const ACHAR* subClassName)
{
    if (m_pos < m_groups.size() && m_groups[m_pos].code == 100 && subClassName &&
        m_groups[m_pos].text == subClassName) {
        ++m_pos;
        return true;
    }
    return false;
}

// The counterpart of readItem: the code selects which member of the union is read, so the caller
// must have filled the member that belongs to that code.
Acad::ErrorStatus AcDbDxfFiler::writeItem(const resbuf* pItem)
{
    if (!pItem) return Acad::eInvalidInput;
    int code = pItem->restype;
    int type = acdbGroupCodeToType(code);
    if (isPointCode(code) || type == RT3DPOINT)
        return writePoint3d(code, AcGePoint3d(pItem->resval.rpoint[0], pItem->resval.rpoint[1], pItem->resval.rpoint[2]));
    switch (type) {
    case RTSTR: return writeString(code, pItem->resval.rstring);
    case RTREAL: return writeDouble(code, pItem->resval.rreal);
    case RTSHORT: return writeInt16(code, pItem->resval.rint);
    case RTLONG: return writeInt32(code, pItem->resval.rlong);
    case RTENAME: {
        AcDbObjectId id;
        acdbGetObjectId(id, pItem->resval.rlname);
        return writeObjectId(code, id);
    }
    default:
        if (vtGroupCodeIsInt64(code)) {
            vt::arx::DxfGroup g;
            g.code = code;
            g.text = std::to_string(pItem->resval.mnInt64);
            m_groups.push_back(g);
            return m_status;
        }
        return writeString(code, pItem->resval.rstring);
    }
}

// Null is stored as empty text, so unlike in the binary filer the difference is lost. The number
// and handle writers end here too, which is why readItem parses text.
Acad::ErrorStatus AcDbDxfFiler::writeString(int code, const ACHAR* value)
{
    vt::arx::DxfGroup g;
    g.code = code;
    g.text = value ? value : "";
    m_groups.push_back(std::move(g));
    return m_status;
}

Acad::ErrorStatus AcDbDxfFiler::writeBool(int code, bool value) { return writeInt16(code, value ? 1 : 0); }
Acad::ErrorStatus AcDbDxfFiler::writeInt8(int code, int8_t value) { return writeInt16(code, value); }
Acad::ErrorStatus AcDbDxfFiler::writeInt16(int code, int16_t value) { return writeString(code, std::to_string(value).c_str()); }
Acad::ErrorStatus AcDbDxfFiler::writeInt32(int code, int32_t value) { return writeString(code, std::to_string(value).c_str()); }
Acad::ErrorStatus AcDbDxfFiler::writeUInt32(int code, uint32_t value) { return writeString(code, std::to_string(value).c_str()); }
// The precision argument is ignored; the text always carries the full value.
Acad::ErrorStatus AcDbDxfFiler::writeDouble(int code, double value, int)
{
    return writeString(code, vtFormatDouble(value).c_str());
}

Acad::ErrorStatus AcDbDxfFiler::writePoint2d(int code, const AcGePoint2d& value, int)
{
    vt::arx::DxfGroup g;
    g.code = code;
    // Records that only x and y were given. readItem still returns three coordinates, the third
    // being whatever a new group starts with.
    g.dim = 2;
    g.pt[0] = value.x;
    g.pt[1] = value.y;
    m_groups.push_back(g);
    return m_status;
}

Acad::ErrorStatus AcDbDxfFiler::writePoint3d(int code, const AcGePoint3d& value, int)
{
    vt::arx::DxfGroup g;
    g.code = code;
    g.dim = 3;
    g.pt[0] = value.x;
    g.pt[1] = value.y;
    g.pt[2] = value.z;
    m_groups.push_back(g);
    return m_status;
}

Acad::ErrorStatus AcDbDxfFiler::writeVector3d(int code, const AcGeVector3d& value, int precision)
{
    return writePoint3d(code, AcGePoint3d(value.x, value.y, value.z), precision);
}

// Only the handle is written, so the reference is resolved against the database of the filer that
// reads it, unlike the in-memory value writeId files.
Acad::ErrorStatus AcDbDxfFiler::writeObjectId(int code, const AcDbObjectId& id)
{
    return writeAcDbHandle(code, id.handle());
}

Acad::ErrorStatus AcDbDxfFiler::writeAcDbHandle(int code, const AcDbHandle& handle)
{
    char buf[32];
    handle.getIntoAsciiBuffer(buf, sizeof buf);
    return writeString(code, buf);
}

// AcDbSymbolTable.cpp: symbol tables, their records and iterators, and their DXF groups.
#include "platform/arx/AcDbSymbolTable.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <set>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/DxfKept.h"
#include "platform/mfc/CString.h"

VT_ARX_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject, "", nullptr)
VT_ARX_DEFINE_MEMBERS(AcDbSymbolTable, AcDbObject, "TABLE", nullptr)
VT_ARX_DEFINE_MEMBERS(AcDbLayerTable, AcDbSymbolTable, "TABLE", new AcDbLayerTable())
VT_ARX_DEFINE_MEMBERS(AcDbLinetypeTable, AcDbSymbolTable, "TABLE", new AcDbLinetypeTable())
VT_ARX_DEFINE_MEMBERS(AcDbTextStyleTable, AcDbSymbolTable, "TABLE", new AcDbTextStyleTable())
VT_ARX_DEFINE_MEMBERS(AcDbViewTable, AcDbSymbolTable, "TABLE", new AcDbViewTable())
VT_ARX_DEFINE_MEMBERS(AcDbUCSTable, AcDbSymbolTable, "TABLE", new AcDbUCSTable())
VT_ARX_DEFINE_MEMBERS(AcDbViewportTable, AcDbSymbolTable, "TABLE", new AcDbViewportTable())
VT_ARX_DEFINE_MEMBERS(AcDbRegAppTable, AcDbSymbolTable, "TABLE", new AcDbRegAppTable())
VT_ARX_DEFINE_MEMBERS(AcDbDimStyleTable, AcDbSymbolTable, "TABLE", new AcDbDimStyleTable())
VT_ARX_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord, "LAYER", new AcDbLayerTableRecord())
VT_ARX_DEFINE_MEMBERS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord, "LTYPE", new AcDbLinetypeTableRecord())
VT_ARX_DEFINE_MEMBERS(AcDbTextStyleTableRecord, AcDbSymbolTableRecord, "STYLE", new AcDbTextStyleTableRecord())
VT_ARX_DEFINE_MEMBERS(AcDbViewTableRecord, AcDbSymbolTableRecord, "VIEW", new AcDbViewTableRecord())
VT_ARX_DEFINE_MEMBERS(AcDbUCSTableRecord, AcDbSymbolTableRecord, "UCS", new AcDbUCSTableRecord())
VT_ARX_DEFINE_MEMBERS(AcDbViewportTableRecord, AcDbSymbolTableRecord, "VPORT", new AcDbViewportTableRecord())
VT_ARX_DEFINE_MEMBERS(AcDbRegAppTableRecord, AcDbSymbolTableRecord, "APPID", new AcDbRegAppTableRecord())
VT_ARX_DEFINE_MEMBERS(AcDbDimStyleTableRecord, AcDbSymbolTableRecord, "DIMSTYLE", new AcDbDimStyleTableRecord())

using vt::arx::DxfGroup;

namespace {

// A name as the index keeps it: ASCII letters in lower case, every other byte as it is (names
// compare as strcasecmp compares them).
std::string Folded(const char* name)
{
    std::string s(name);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

const AcDbSymbolTableRecord* RecordOf(const AcDbObjectId& id)
{
    return id.isValid() ? AcDbSymbolTableRecord::cast(id.stub()->obj) : nullptr;
}

void InsertSorted(std::vector<uint32_t>& positions, uint32_t pos)
{
    positions.insert(std::lower_bound(positions.begin(), positions.end(), pos), pos);
}

// The groups of a record as written: the kept groups of the file in their order, each group of
// a code the record writes replaced by the record's group of that code (the first by the first
// ...; kept groups of the code beyond those the record writes are written as read: a record
// interprets the first group of a code only). A record's group that takes no kept group's place
// (a code the file did not have) follows the record's group written before it, or comes first.
// A stand-in group of a code the file had is not written: the file's is.
std::vector<DxfGroup> MergeKept(const std::vector<DxfGroup>& kept, std::vector<DxfGroup> own,
                                const std::function<bool(int)>& standsIn)
{
    std::set<int> keptCodes;
    for (const DxfGroup& g : kept) keptCodes.insert(g.code);
    own.erase(std::remove_if(own.begin(), own.end(),
                             [&](const DxfGroup& g) { return standsIn(g.code) && keptCodes.count(g.code); }),
              own.end());
    std::set<int> ownCodes;
    for (const DxfGroup& g : own) ownCodes.insert(g.code);
    std::map<int, std::deque<size_t>> places; // kept positions of each code the record writes
    for (size_t k = 0; k < kept.size(); ++k)
        if (ownCodes.count(kept[k].code)) places[kept[k].code].push_back(k);
    std::vector<const DxfGroup*> replacement(kept.size(), nullptr);
    std::vector<std::vector<const DxfGroup*>> after(kept.size() + 1); // [0]: first; [k + 1]: after kept k
    size_t anchor = 0;
    for (const DxfGroup& g : own) {
        std::deque<size_t>& slots = places[g.code];
        if (slots.empty()) {
            after[anchor].push_back(&g);
            continue;
        }
        replacement[slots.front()] = &g;
        anchor = slots.front() + 1;
        slots.pop_front();
    }
    std::vector<DxfGroup> out;
    out.reserve(kept.size() + own.size());
    for (const DxfGroup* g : after[0]) out.push_back(*g);
    for (size_t k = 0; k < kept.size(); ++k) {
        // A group of the value of the file's is written as the file's (its digits, its padding).
        out.push_back(replacement[k] && !vt::arx::SameGroup(*replacement[k], kept[k]) ? *replacement[k] : kept[k]);
        for (const DxfGroup* g : after[k + 1]) out.push_back(*g);
    }
    return out;
}

} // namespace

// ---- records -------------------------------------------------------------------------------

Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& name) const
{
    assertReadEnabled();
    name = m_name.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(ACHAR*& name) const
{
    name = acutNewString(m_name.c_str());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(CString& name) const
{
    name = m_name.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* name)
{
    if (!name || !*name) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    if (!ownerId().isNull() && ownerId().isValid()) {
        AcDbSymbolTable* t = AcDbSymbolTable::cast(ownerId().stub()->obj);
        AcDbObjectId other;
        if (t && t->getAt(name, other) == Acad::eOk && other != objectId()) return Acad::eDuplicateRecordName;
    }
    std::string old = std::move(m_name);
    m_name = name;
    vtNameChanged(old);
    return Acad::eOk;
}

void AcDbSymbolTableRecord::vtNameChanged(const std::string& old)
{
    if (old == m_name || !ownerId().isValid()) return;
    if (AcDbSymbolTable* t = AcDbSymbolTable::cast(ownerId().stub()->obj)) t->vtRenamed(this, old);
}

void AcDbSymbolTableRecord::vtForgetKept(int code)
{
    m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(), [code](const DxfGroup& g) { return g.code == code; }),
                 m_kept.end());
}

Acad::ErrorStatus AcDbSymbolTableRecord::dwgOutFields(AcDbDwgFiler* filer) const
{
    AcDbObject::dwgOutFields(filer);
    filer->writeString(m_name.c_str());
    filer->writeInt32(m_flags);
    filer->writeUInt32(static_cast<uint32_t>(m_kept.size()));
    for (const DxfGroup& g : m_kept) vt::arx::DwgWriteGroup(filer, g);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTableRecord::dwgInFields(AcDbDwgFiler* filer)
{
    AcDbObject::dwgInFields(filer);
    CString n;
    int32_t f = 0;
    uint32_t count = 0;
    filer->readString(n);
    filer->readInt32(&f);
    filer->readUInt32(&count);
    std::vector<DxfGroup> kept;
    vt::arx::DwgReadGroups(filer, count, kept);
    std::string old = std::move(m_name);
    m_name = n.str();
    m_flags = f;
    m_kept = std::move(kept);
    vtNameChanged(old);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfOutFields(AcDbDxfFiler* filer) const
{
    const size_t head = filer->groups().size();
    AcDbObject::dxfOutFields(filer);
    // A header that holds what the file's holds is the file's, as read.
    if (!m_keptHead.empty()) {
        std::vector<DxfGroup>& groups = filer->groups();
        std::vector<DxfGroup> own(groups.begin() + static_cast<std::ptrdiff_t>(head), groups.end());
        vt::arx::KeepFileOwner(*this, m_keptHead, own);
        if (vt::arx::SameHeader(m_keptHead, own)) {
            groups.resize(head);
            groups.insert(groups.end(), m_keptHead.begin(), m_keptHead.end());
        }
    }
    // The record's own groups are written to the end of the filer, then merged with the kept
    // ones in their place.
    const size_t from = filer->groups().size();
    ownGroups(filer);
    if (m_kept.empty()) return filer->filerStatus();
    std::vector<DxfGroup>& groups = filer->groups();
    std::vector<DxfGroup> own(std::make_move_iterator(groups.begin() + static_cast<std::ptrdiff_t>(from)),
                              std::make_move_iterator(groups.end()));
    groups.resize(from);
    // A group the file did not have that the record writes as it did when it was read is a
    // default the file left out: it stays out.
    std::set<int> keptCodes;
    for (const DxfGroup& g : m_kept) keptCodes.insert(g.code);
    own.erase(std::remove_if(own.begin(), own.end(),
                             [&](const DxfGroup& g) {
                                 if (g.code == 100 || keptCodes.count(g.code)) return false; // markers stay
                                 auto was = std::find_if(m_readOwn.begin(), m_readOwn.end(), [&](const DxfGroup& r) { return r.code == g.code; });
                                 return was != m_readOwn.end() && vt::arx::SameGroup(*was, g);
                             }),
              own.end());
    for (DxfGroup& g : MergeKept(m_kept, std::move(own), [this](int code) { return vtStandsIn(code); }))
        groups.push_back(std::move(g));
    return filer->filerStatus();
}

void AcDbSymbolTableRecord::ownGroups(AcDbDxfFiler* filer) const
{
    filer->writeString(100, "AcDbSymbolTableRecord");
    filer->writeString(100, vtSubclass());
    filer->writeString(2, m_name.c_str());
    if (vtFlagsInGroup70()) filer->writeInt16(70, static_cast<int16_t>(m_flags));
    vtWriteDxf(filer);
}

void AcDbSymbolTableRecord::vtRememberRead()
{
    AcDbDxfFiler f(database());
    vt::arx::DatabaseAccess::setFiling(this, true);
    ownGroups(&f);
    vt::arx::DatabaseAccess::setFiling(this, false);
    m_readOwn = std::move(f.groups());
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfInFields(AcDbDxfFiler* filer)
{
    const size_t start = filer->vtPosition();
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    std::string old = m_name;
    const std::vector<DxfGroup>& groups = filer->groups();
    if (!filer->database() || !filer->database()->vtFileVersion().empty())
        m_keptHead.assign(groups.begin() + static_cast<std::ptrdiff_t>(std::min(start, groups.size())),
                          groups.begin() + static_cast<std::ptrdiff_t>(std::min(filer->vtPosition(), groups.size())));
    m_kept.assign(groups.begin() + static_cast<std::ptrdiff_t>(std::min(filer->vtPosition(), groups.size())),
                  groups.end());
    // The first group of each code is the record's (a dimension style's second group 70 is
    // a value of the style, kept as read).
    std::set<int> seen;
    resbuf rb;
    while (filer->readItem(&rb) == Acad::eOk) {
        if (!seen.insert(rb.restype).second) continue;
        m_itemText = &groups[filer->vtPosition() - 1].text;
        if (rb.restype == 2) m_name = rb.resval.rstring ? rb.resval.rstring : "";
        else if (rb.restype == 70 && vtFlagsInGroup70()) m_flags = rb.resval.rint;
        else if (rb.restype != 100) vtReadDxf(rb);
    }
    m_itemText = nullptr;
    vtNameChanged(old);
    return Acad::eOk;
}

void AcDbSymbolTableRecord::vtWriteText(AcDbDxfFiler* filer, int code, const std::string& text)
{
    DxfGroup g;
    g.code = code;
    g.text = text;
    filer->vtAppend(g);
}

void AcDbLayerTableRecord::setColorIndex(int c)
{
    if (!vtBeginWrite()) return;
    m_color = c;
    vtForgetKept(420); // true colour
    vtForgetKept(430); // colour name
}

void AcDbLayerTableRecord::vtWriteDxf(AcDbDxfFiler* filer) const
{
    filer->writeInt16(62, static_cast<int16_t>(m_color));
    filer->writeString(6, m_linetype.c_str());
}
void AcDbLayerTableRecord::vtReadDxf(const resbuf& rb)
{
    if (rb.restype == 62) m_color = rb.resval.rint;
    else if (rb.restype == 6 && rb.resval.rstring) m_linetype = rb.resval.rstring;
}

void AcDbLinetypeTableRecord::vtWriteDxf(AcDbDxfFiler* filer) const
{
    vtWriteText(filer, 3, m_description);
    filer->writeInt16(72, 65);
    filer->writeInt16(73, 0);
    filer->writeDouble(40, 0.0);
}
void AcDbLinetypeTableRecord::vtReadDxf(const resbuf& rb)
{
    if (rb.restype == 3) m_description = vtItemText(); // whole, a zero byte in it too
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setTextSize(double size)
{
    if (size < 0) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_size = size;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setXScale(double s)
{
    if (s <= 0) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_xscale = s;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setObliquingAngle(double a)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_oblique = a;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setFileName(const ACHAR* name)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_font = name ? name : "";
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setBigFontFileName(const ACHAR* name)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_bigFont = name ? name : "";
    return Acad::eOk;
}
void AcDbTextStyleTableRecord::vtWriteDxf(AcDbDxfFiler* filer) const
{
    filer->writeDouble(40, m_size);
    filer->writeDouble(41, m_xscale);
    filer->writeDouble(50, m_oblique);
    filer->writeInt16(71, 0);
    filer->writeDouble(42, m_lastHeight);
    vtWriteText(filer, 3, m_font);
    vtWriteText(filer, 4, m_bigFont);
}
void AcDbTextStyleTableRecord::vtReadDxf(const resbuf& rb)
{
    switch (rb.restype) {
    case 40: m_size = rb.resval.rreal; break;
    case 41: m_xscale = rb.resval.rreal; break;
    case 50: m_oblique = rb.resval.rreal; break;
    case 42: m_lastHeight = rb.resval.rreal; break;
    case 3: m_font = vtItemText(); break; // whole, a zero byte in it too
    case 4: m_bigFont = vtItemText(); break;
    default: break;
    }
}

void AcDbViewportTableRecord::vtWriteDxf(AcDbDxfFiler* filer) const
{
    filer->writePoint2d(10, AcGePoint2d(0, 0));
    filer->writePoint2d(11, AcGePoint2d(1, 1));
    filer->writePoint2d(12, m_center);
    filer->writePoint2d(13, AcGePoint2d(0, 0));
    filer->writePoint2d(14, AcGePoint2d(0.5, 0.5));
    filer->writePoint2d(15, AcGePoint2d(0.5, 0.5));
    filer->writePoint3d(16, AcGePoint3d(0, 0, 1));
    filer->writePoint3d(17, AcGePoint3d(0, 0, 0));
    filer->writeDouble(40, m_height);
    // Width and height are each above 0 (as their setters keep them), but their ratio can
    // still leave the numbers: a ratio that does not read back is written as 1.
    const double aspect = m_readAspect > 0 && m_width == m_height * m_readAspect ? m_readAspect : m_width / m_height;
    filer->writeDouble(41, std::isfinite(aspect) && aspect > 0 ? aspect : 1.0);
    filer->writeDouble(42, 50.0);
}
void AcDbViewportTableRecord::vtReadDxf(const resbuf& rb)
{
    // The file gives the height and the aspect ratio (group 41, read after group 40). Like the
    // setters, reading takes only sizes above 0: a height of 0 would give an endless ratio when
    // saved, and that ratio a width that is no number.
    auto usable = [](double v) { return std::isfinite(v) && v > 0; };
    if (rb.restype == 12) m_center = AcGePoint2d(rb.resval.rpoint[0], rb.resval.rpoint[1]);
    else if (rb.restype == 40 && usable(rb.resval.rreal)) {
        m_height = rb.resval.rreal;
        // A ratio read before the height gives the width with this height.
        if (m_readAspect > 0 && usable(m_height * m_readAspect)) m_width = m_height * m_readAspect;
    } else if (rb.restype == 41 && usable(rb.resval.rreal) && usable(m_height * rb.resval.rreal)) {
        m_width = m_height * rb.resval.rreal;
        m_readAspect = rb.resval.rreal;
    }
}

// ---- tables --------------------------------------------------------------------------------

void AcDbSymbolTable::vtIndexNew() const
{
    // Records that were not in memory when they were indexed join once they are.
    if (!m_unnamed.empty()) {
        std::vector<uint32_t> still;
        for (uint32_t pos : m_unnamed) {
            if (const AcDbSymbolTableRecord* r = RecordOf(m_records[pos]))
                InsertSorted(m_byName[Folded(r->vtName().c_str())], pos);
            else
                still.push_back(pos);
        }
        m_unnamed.swap(still);
    }
    for (; m_indexed < m_records.size(); ++m_indexed) {
        const uint32_t pos = static_cast<uint32_t>(m_indexed);
        if (const AcDbSymbolTableRecord* r = RecordOf(m_records[pos]))
            m_byName[Folded(r->vtName().c_str())].push_back(pos);
        else
            m_unnamed.push_back(pos);
    }
}

void AcDbSymbolTable::vtResetIndex()
{
    m_byName.clear();
    m_unnamed.clear();
    m_indexed = 0;
}

void AcDbSymbolTable::vtRenamed(const AcDbSymbolTableRecord* rec, const std::string& old)
{
    if (!old.empty()) m_renames.push_back({rec->objectId(), Folded(old.c_str()), Folded(rec->vtName().c_str())});
    // A record not indexed yet joins under its new name when it is.
    auto it = m_byName.find(Folded(old.c_str()));
    if (it == m_byName.end()) return;
    std::vector<uint32_t>& positions = it->second;
    for (size_t k = 0; k < positions.size(); ++k) {
        const uint32_t pos = positions[k];
        if (m_records[pos] != rec->objectId()) continue;
        positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(k));
        if (positions.empty()) m_byName.erase(it);
        InsertSorted(m_byName[Folded(rec->vtName().c_str())], pos);
        return;
    }
}

const AcDbSymbolTableRecord* AcDbSymbolTable::vtRenamedFrom(const std::string& name, size_t since) const
{
    if (since >= m_renames.size()) return nullptr;
    const std::string folded = Folded(name.c_str());
    AcDbObjectId holder;
    bool known = false;
    if (since == 0 && m_followedAt == m_renames.size()) {
        auto it = m_followed.find(folded);
        if (it != m_followed.end()) holder = it->second, known = true;
    }
    if (!known) {
        // The record that left the name first is the one that held it; then its own renames.
        std::string now = folded;
        for (size_t i = since; i < m_renames.size(); ++i) {
            const Rename& r = m_renames[i];
            if (r.from == now && (holder.isNull() || holder == r.record)) {
                holder = r.record;
                now = r.to;
            }
        }
        if (since == 0) {
            if (m_followedAt != m_renames.size()) m_followed.clear();
            m_followedAt = m_renames.size();
            m_followed[folded] = holder;
        }
    }
    if (holder.isNull()) return nullptr;
    const AcDbSymbolTableRecord* r = RecordOf(holder);
    if (!r || r->isErased() || strcasecmp(r->vtName().c_str(), name.c_str()) == 0) return nullptr;
    return r;
}

const std::string& AcDbSymbolTable::vtNameNow(const AcDbObjectId& table, const std::string& name, size_t since)
{
    const AcDbSymbolTable* t = table.isValid() ? AcDbSymbolTable::cast(table.stub()->obj) : nullptr;
    const AcDbSymbolTableRecord* r = t ? t->vtRenamedFrom(name, since) : nullptr;
    return r ? r->vtName() : name;
}

size_t AcDbSymbolTable::vtRenamesOf(const AcDbObjectId& table)
{
    const AcDbSymbolTable* t = table.isValid() ? AcDbSymbolTable::cast(table.stub()->obj) : nullptr;
    return t ? t->vtRenames() : 0;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbObjectId& recordId, bool getErasedRecord) const
{
    assertReadEnabled();
    return vtFind(name, recordId, getErasedRecord);
}

Acad::ErrorStatus AcDbSymbolTable::vtFind(const ACHAR* name, AcDbObjectId& recordId, bool getErasedRecord) const
{
    if (!name) return Acad::eInvalidInput;
    vtIndexNew();
    auto it = m_byName.find(Folded(name));
    if (it == m_byName.end()) return Acad::eKeyNotFound;
    // The first record added of that name; the index is checked against the record itself.
    for (uint32_t pos : it->second) {
        const AcDbObjectId& id = m_records[pos];
        const AcDbSymbolTableRecord* r = RecordOf(id);
        if (!r || strcasecmp(r->vtName().c_str(), name) != 0) continue;
        if (r->isErased() && !getErasedRecord) continue;
        recordId = id;
        return Acad::eOk;
    }
    return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                                         bool openErasedRec) const
{
    return getTyped(name, rec, mode, openErasedRec);
}

bool AcDbSymbolTable::has(const ACHAR* name) const
{
    AcDbObjectId id;
    return getAt(name, id) == Acad::eOk;
}

bool AcDbSymbolTable::has(AcDbObjectId id) const
{
    for (const AcDbObjectId& r : m_records)
        if (r == id && !id.isErased()) return true;
    return false;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& recordId, AcDbSymbolTableRecord* rec)
{
    if (!rec) return Acad::eNullObjectPointer;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (rec->vtName().empty()) return Acad::eInvalidInput;
    if (rec->database()) return Acad::eAlreadyInDb;
    if (has(rec->vtName().c_str())) return Acad::eDuplicateRecordName;
    AcDbDatabase* db = database();
    if (!db) return Acad::eNotInDatabase;
    Acad::ErrorStatus es = db->addAcDbObject(rec);
    if (es != Acad::eOk) return es;
    vtBeginWrite();
    vt::arx::DatabaseAccess::setOwner(rec, objectId());
    m_records.push_back(rec->objectId());
    recordId = rec->objectId();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* rec)
{
    AcDbObjectId id;
    return add(id, rec);
}

Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning,
                                               bool skipDeleted) const
{
    assertReadEnabled();
    iterator = new AcDbSymbolTableIterator(m_records, atBeginning, skipDeleted);
    return Acad::eOk;
}

void AcDbSymbolTable::vtOwnedIds(std::vector<AcDbObjectId>& out) const
{
    AcDbObject::vtOwnedIds(out);
    out.insert(out.end(), m_records.begin(), m_records.end());
}

Acad::ErrorStatus AcDbSymbolTable::dwgOutFields(AcDbDwgFiler* filer) const
{
    AcDbObject::dwgOutFields(filer);
    filer->writeUInt32(static_cast<uint32_t>(m_records.size()));
    for (const AcDbObjectId& id : m_records) filer->writeHardOwnershipId(id);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTable::dwgInFields(AcDbDwgFiler* filer)
{
    AcDbObject::dwgInFields(filer);
    uint32_t n = 0;
    filer->readUInt32(&n);
    m_records.clear();
    vtResetIndex();
    for (uint32_t i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
        AcDbHardOwnershipId id;
        filer->readHardOwnershipId(&id);
        m_records.push_back(id);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTable::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbObject::dxfOutFields(filer);
    filer->writeString(100, "AcDbSymbolTable");
    int n = 0;
    for (const AcDbObjectId& id : m_records)
        if (!id.isErased()) ++n;
    filer->writeInt16(70, static_cast<int16_t>(n));
    // A dimension style table's part of its own: written for a table made here, and for one
    // read where the file had it: the count of its styles and each style (a style added or
    // erased since the read changes the list, which is otherwise written as read).
    if (std::string(vtTableName()) == "DIMSTYLE" && (vtKept().empty() || vtKept().has(71))) {
        filer->writeString(100, "AcDbDimStyleTable");
        filer->writeInt16(71, static_cast<int16_t>(n));
        for (const AcDbObjectId& id : m_records)
            if (!id.isErased()) filer->writeObjectId(340, id);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTable::dxfInFields(AcDbDxfFiler* filer)
{
    AcDbObject::dxfInFields(filer);
    resbuf rb;
    while (filer->readItem(&rb) == Acad::eOk) {
    }
    return Acad::eOk;
}

void AcDbSymbolTable::vtRememberRead()
{
    if (vtKept().empty()) return;
    vt::arx::DatabaseAccess::setFiling(this, true); // read-enabled for filing out, nothing told
    vt::arx::KeepReadGroups(this, database(), m_readHead);
    vt::arx::DatabaseAccess::setFiling(this, false);
}

// ---- iterator ------------------------------------------------------------------------------

AcDbSymbolTableIterator::AcDbSymbolTableIterator(std::vector<AcDbObjectId> ids, bool atBeginning, bool skipDeleted)
    : m_ids(std::move(ids))
{
    start(atBeginning, skipDeleted);
}

void AcDbSymbolTableIterator::skip(bool forward, bool skipDeleted)
{
    if (!skipDeleted) return;
    while (!done() && (!m_ids[static_cast<size_t>(m_pos)].isValid() || m_ids[static_cast<size_t>(m_pos)].isErased()))
        m_pos += forward ? 1 : -1;
}

void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted)
{
    m_pos = atBeginning ? 0 : static_cast<int>(m_ids.size()) - 1;
    skip(atBeginning, skipDeleted);
}

void AcDbSymbolTableIterator::step(bool forward, bool skipDeleted)
{
    if (done()) return;
    m_pos += forward ? 1 : -1;
    skip(forward, skipDeleted);
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const
{
    if (done()) return Acad::eInvalidIndex;
    id = m_ids[static_cast<size_t>(m_pos)];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                                                     bool openErasedRec) const
{
    return getRecord<AcDbSymbolTableRecord>(rec, mode, openErasedRec);
}

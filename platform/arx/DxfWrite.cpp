// DxfWrite.cpp: saving a drawing as ASCII DXF (in a file named ".dwg").
//
// Saving writes HEADER, CLASSES, TABLES, BLOCKS, ENTITIES and OBJECTS in the format the drawing
// was read in (AC1015 and later; a new drawing and an R12 one in AC1021, UTF-8) and puts them in
// place of the drawing's file as DrawingFile.h says (a temporary file renamed over it, so a
// failed save leaves the former file whole). Strings are written whole (no length limit) in the
// form the drawing's file holds them (DrawingText::encode: code page, escapes, carets); a string
// the program did not change keeps the bytes it was read from. Erased objects and objects no
// container holds are not written (but those the file held without an owner: they are written
// back as read). A drawing read in AC1015 or later keeps its lines' form, its header's order
// and its OBJECTS' order. A save its caller stops (DrawingStop.h) ends with eUserBreak and
// writes nothing.
#include "platform/arx/AcDbDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <sys/stat.h>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/DrawingLinks.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DrawingCodePage.h"
#include "platform/arx/DrawingFile.h"
#include "platform/arx/DrawingStop.h"
#include "platform/arx/DxfBinary.h"
#include "platform/arx/DxfFile.h"
#include "platform/arx/DxfKept.h"

using vt::arx::DxfGroup;
using vt::arx::dxf::isBuiltin;
using vt::arx::dxf::live;
using vt::arx::dxf::mapPath;
using vt::arx::dxf::registerBuiltins;
using vt::arx::dxf::writeBlockRecord;
using vt::arx::dxf::writeEntity;
using vt::arx::dxf::writeObject;
using vt::arx::dxf::writeObjectGroups;
using vt::arx::dxf::Writer;

namespace {

// Whether two POSIX paths name one file (the second need not exist yet).
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return a == b;
}


using KeptSection = AcDbDatabase::KeptSection;

// Whether kept section `i` came right after the kept section before it in the file read (its
// `after` names no section the drawing writes): it belongs to that section's run.
bool continuesRun(const std::vector<KeptSection>& kept, size_t i)
{
    static const std::set<std::string> known = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
    return i > 0 && !known.count(kept[i].after);
}

// The runs of kept sections that followed section `after` in the file read ("" the start of
// the file), each section of a run in its order. Every kept section belongs to one run, so it
// is written once, whatever names the sections have.
void writeKeptSections(Writer& w, const std::vector<KeptSection>& kept, const std::string& after)
{
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].after != after || continuesRun(kept, i)) continue;
        for (size_t k = i; k < kept.size() && (k == i || continuesRun(kept, k)); ++k) {
            w.str(0, "SECTION");
            for (const auto& [code, value] : kept[k].groups) w.group(code, value);
            w.str(0, "ENDSEC");
        }
    }
}

} // namespace

void AcDbDatabase::vtSetHeader(const std::string& name, const std::vector<std::pair<int, std::string>>& groups)
{
    const auto [at, added] = m_headerAt.emplace(name, m_extraHeader.size());
    if (added) m_extraHeader.emplace_back(name, groups);
    else m_extraHeader[at->second].second = groups;
}

std::vector<DxfGroup> AcDbDatabase::otherHeader(const std::string& name) const
{
    std::vector<DxfGroup> out;
    const auto at = m_headerAt.find(name);
    if (at == m_headerAt.end()) return out;
    if (!m_fileVersion.empty()) { // its groups as read, up to the next variable's name
        for (size_t k = at->second + 1; k < m_headerRead.size() && m_headerRead[k].code != 9; ++k) out.push_back(m_headerRead[k]);
        return out;
    }
    for (const auto& [code, text] : m_extraHeader[at->second].second) {
        DxfGroup g;
        g.code = code;
        g.text = text;
        out.push_back(std::move(g));
    }
    return out;
}

std::string AcDbDatabase::vtCodePageName() const
{
    const std::vector<DxfGroup> groups = otherHeader("$DWGCODEPAGE");
    if (!groups.empty() && groups.front().code == 3) return groups.front().text;
    return "ANSI_1252";
}

namespace {

// Kinds of object that formats before `version` cannot hold, each with the CLASS entry that
// declares it in a drawing (its DXF name, class name, application, proxy flags, and whether it
// is an entity). A drawing that holds one made since the read is saved in `version` at least.
struct LaterKind {
    bool (*is)(const AcDbObject*);
    const char* version;
    const char* what;
    const char* dxfName;
    const char* className;
    int proxyFlags;
    bool entity;
};

const LaterKind kLaterKinds[] = {
    {[](const AcDbObject* o) { return AcDbTable::cast(o) != nullptr; }, "AC1018", "a table", "ACAD_TABLE", "AcDbTable",
     1025, true},
    {[](const AcDbObject* o) { return AcDbTableStyle::cast(o) != nullptr; }, "AC1018", "a table style", "TABLESTYLE",
     "AcDbTableStyle", 4095, false},
};

// Whether o is a live object made since the drawing was read.
bool madeHere(const AcDbDatabase& db, const AcDbObject* o)
{
    return o && !o->isErased() && o->objectId().handle().value() >= db.vtSeedAtRead();
}

// The kind of a later format than `version` that the objects made since the read need most (the
// latest format, the first such kind of the list); null where none does.
const LaterKind* latestKindMade(const AcDbDatabase& db, const std::string& version)
{
    std::string newest;
    for (const LaterKind& k : kLaterKinds) newest = std::max(newest, std::string(k.version));
    if (version >= newest) return nullptr;
    const LaterKind* latest = nullptr;
    for (const auto& [h, stub] : db.vtStubs()) {
        (void)h;
        const AcDbObject* o = stub->obj;
        if (!madeHere(db, o)) continue;
        for (const LaterKind& k : kLaterKinds)
            if (k.version > version && k.is(o) &&
                (!latest || std::string(k.version) > latest->version || (k.version == std::string(latest->version) && &k < latest)))
                latest = &k;
    }
    return latest;
}

// The CLASS entries of the later kinds that the drawing holds one of made here and that the
// file's classes (`named`) do not declare, each with its count of objects from AC1018 on.
// Whether writeLaterClasses writes a class.
bool writesLaterClasses(const AcDbDatabase& db, const std::set<std::string>& named)
{
    for (const LaterKind& k : kLaterKinds) {
        if (named.count(k.dxfName)) continue;
        for (const auto& [h, stub] : db.vtStubs()) {
            (void)h;
            const AcDbObject* o = stub->obj;
            if (o && !o->isErased() && k.is(o) && madeHere(db, o)) return true;
        }
    }
    return false;
}

void writeLaterClasses(Writer& w, const AcDbDatabase& db, const std::string& version, const std::set<std::string>& named)
{
    for (const LaterKind& k : kLaterKinds) {
        if (named.count(k.dxfName)) continue;
        int count = 0;
        bool made = false;
        for (const auto& [h, stub] : db.vtStubs()) {
            (void)h;
            const AcDbObject* o = stub->obj;
            if (!o || o->isErased() || !k.is(o)) continue;
            ++count;
            made = made || madeHere(db, o);
        }
        if (!made) continue;
        w.str(0, "CLASS");
        w.str(1, k.dxfName);
        w.str(2, k.className);
        w.str(3, "ObjectDBX Classes");
        w.num(90, k.proxyFlags);
        if (version >= "AC1018") w.num(91, count); // the instance count came with AC1018
        w.num(280, 0);
        w.num(281, k.entity ? 1 : 0);
    }
}

} // namespace

std::string AcDbDatabase::vtSavedVersion() const
{
    if (m_fileVersion.empty()) return "AC1021";
    const LaterKind* k = latestKindMade(*this, m_fileVersion);
    return k ? k->version : m_fileVersion;
}

std::string AcDbDatabase::vtUpgradedFor() const
{
    if (m_fileVersion.empty()) return "";
    const LaterKind* k = latestKindMade(*this, m_fileVersion);
    return k ? k->what : "";
}

AcDbDatabase::HeaderVariables AcDbDatabase::vtHeaderVariables(const std::string& version, const std::string& codePage,
                                                              bool allOthers) const
{
    HeaderVariables out;
    auto group = [](int code, std::string text) {
        DxfGroup g;
        g.code = code;
        g.text = std::move(text);
        return g;
    };
    auto point = [](const AcGePoint3d& p) {
        DxfGroup g;
        g.code = 10;
        g.dim = 3;
        g.pt[0] = p.x, g.pt[1] = p.y, g.pt[2] = p.z;
        return g;
    };
    auto real = [&](double v) { return group(40, AcDbDxfFiler::vtFormatDouble(v)); };
    auto add = [&](const char* name, DxfGroup g) { out.push_back({name, {std::move(g)}}); };
    add("$ACADVER", group(1, version));
    // The header keeps the name of the drawing's own code page (the one it was read in, or
    // named), as other programs write it, also where the text is UTF-8 (AC1021 and later).
    add("$DWGCODEPAGE", group(3, codePage));
    add("$INSBASE", point(m_insbase));
    add("$EXTMIN", point(m_extmin));
    add("$EXTMAX", point(m_extmax));
    add("$TEXTSIZE", real(m_textsize));
    add("$TEXTSTYLE", group(7, vt::arx::TextStyleName(m_textstyle)));
    // A variable that names a record by a name it had before a rename names it by its new one.
    auto named = [&](const AcDbObjectId& table, const std::string& name) {
        const AcDbSymbolTable* t = live(table) ? AcDbSymbolTable::cast(table.stub()->obj) : nullptr;
        const AcDbSymbolTableRecord* r = t ? t->vtRenamedFrom(name) : nullptr;
        return r ? r->vtName() : name;
    };
    const std::pair<const char*, AcDbObjectId> namesRecord[] = {
        {"$CELTYPE", m_linetypeTable}, {"$DIMSTYLE", m_dimStyleTable}, {"$DIMTXSTY", m_textStyleTable}};
    // The current layer: the one the file named (kept with the header's other variables), or 0.
    std::string layer = "0";
    if (const std::vector<DxfGroup> clayer = otherHeader("$CLAYER"); !clayer.empty()) layer = clayer.front().text;
    add("$CLAYER", group(8, named(m_layerTable, layer)));
    add("$DIMSCALE", real(m_dimscale));
    add("$DIMTXT", real(m_dimtxt));
    add("$LUNITS", group(70, std::to_string(m_lunits)));
    add("$LUPREC", group(70, std::to_string(m_luprec)));
    add("$OSMODE", group(70, std::to_string(m_osmode)));
    add("$TILEMODE", group(70, m_tilemode ? "1" : "0"));
    add("$UCSORG", point(m_ucsorg));
    add("$UCSXDIR", point(AcGePoint3d(m_ucsx.x, m_ucsx.y, m_ucsx.z)));
    add("$UCSYDIR", point(AcGePoint3d(m_ucsy.x, m_ucsy.y, m_ucsy.z)));
    auto other = [&](const std::string& name, std::vector<DxfGroup> gs) {
        for (const auto& [variable, table] : namesRecord)
            if (name == variable && gs.size() == 1 && named(table, gs.front().text) != gs.front().text) {
                gs.front().text = named(table, gs.front().text);
                gs.front().raw.clear();
            }
        out.push_back({name, std::move(gs)});
    };
    if (allOthers) {
        for (auto& [name, groups] : m_extraHeader) {
            if (name == "$DWGCODEPAGE" || name == "$CLAYER") continue; // above
            std::vector<DxfGroup> gs;
            for (auto& [code, v] : groups) gs.push_back(group(code, v));
            other(name, std::move(gs));
        }
    } else {
        for (const auto& [variable, table] : namesRecord)
            if (m_headerAt.count(variable)) other(variable, otherHeader(variable));
    }
    char seed[32];
    AcDbHandle(m_handseed).getIntoAsciiBuffer(seed, sizeof seed);
    add("$HANDSEED", group(5, seed));
    return out;
}

namespace vt::arx::dxf {

void Writer::string(std::string_view value)
{
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '^' && c != '\\'; });
    if (!m_strings) {
        if (plain) m_out += value;
        else m_out += vt::arx::EncodeCarets(value);
    } else if (m_ascii) {
        m_out += m_strings->encodeAscii(value);
    } else if (plain && m_strings->keepsAscii()) {
        m_out += value;
    } else {
        m_out += m_strings->encode(value);
    }
}

void Writer::rawAscii(std::string_view raw)
{
    int code = 0;
    bool isCode = true;
    for (size_t at = 0; at <= raw.size();) {
        const size_t nl = std::min(raw.find('\n', at), raw.size());
        std::string_view line = raw.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (at > 0) m_out += m_form.end();
        if (isCode) {
            long long c = 0;
            code = parseInt(line, c) ? static_cast<int>(c) : 0;
            m_out += line;
        } else if (acdbGroupCodeToType(code) == RTSTR) {
            m_out += m_strings->encodeAscii(m_strings->value(line));
        } else {
            m_out += line;
        }
        isCode = !isCode;
        at = nl + 1;
    }
}

void Writer::Utf8State::feed(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size() && valid; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (need > 0) {
            if (c < low || c > high) valid = false;
            --need;
            low = 0x80, high = 0xBF;
            continue;
        }
        if (c < 0x80) continue;
        beyond = true;
        // As IsUtf8BeyondAscii: no C1 control (0xC2 0x80-0x9F), nothing of U+0700 to U+08FF.
        if (c == 0xC2) need = 1, low = 0xA0;
        else if (c >= 0xC3 && c <= 0xDB) need = 1;
        else if (c == 0xE0) need = 2, low = 0xA4;
        else if (c == 0xED) need = 2, high = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF) need = 2;
        else if (c == 0xF0) need = 3, low = 0x90;
        else if (c == 0xF4) need = 3, high = 0x8F;
        else if (c >= 0xF1 && c <= 0xF3) need = 3;
        else valid = false;
    }
}

bool Writer::flush()
{
    if (!m_sink) return !stopped;
    if (!stopped) {
        m_utf8.feed(m_out);
        if (!m_sink(m_out)) stopped = true;
    }
    m_out.clear();
    return !stopped;
}

} // namespace vt::arx::dxf

void AcDbDatabase::writeHeader(Writer& w, const std::string& version, const std::string& codePage) const
{
    // A drawing that keeps its header as read writes the variables the model does not hold
    // from there; the others write them all.
    const bool keepsHeader = !m_fileVersion.empty() && !m_headerRead.empty();
    const HeaderVariables own = vtHeaderVariables(version, codePage, !keepsHeader);
    if (!m_fileVersion.empty()) w.groups(m_comments);
    w.str(0, "SECTION");
    w.str(2, "HEADER");
    // Variables found by name in constant time: a header of many variables is written in time
    // in proportion to its size.
    std::unordered_map<std::string_view, size_t> ownAt, baseAt;
    ownAt.reserve(own.size());
    for (size_t k = 0; k < own.size(); ++k) ownAt.emplace(own[k].first, k);
    baseAt.reserve(m_headerBase.size());
    for (size_t k = 0; k < m_headerBase.size(); ++k) baseAt.emplace(m_headerBase[k].first, k);
    // Whether the model's value of variable own[k] is the one it had when the file was read.
    auto asRead = [&](size_t k) {
        const auto b = baseAt.find(own[k].first);
        if (b == baseAt.end() || m_headerBase[b->second].second.size() != own[k].second.size()) return false;
        for (size_t g = 0; g < own[k].second.size(); ++g)
            if (!vt::arx::SameGroup(own[k].second[g], m_headerBase[b->second].second[g])) return false;
        return true;
    };
    std::vector<char> written(own.size(), 0);
    if (!m_fileVersion.empty()) {
        // The file's variables in its order, as read where the model's value did not change.
        size_t count = 0;
        for (size_t i = 0; i < m_headerRead.size() && !w.stopped;) {
            size_t end = i + 1;
            while (end < m_headerRead.size() && m_headerRead[end].code != 9) ++end;
            const std::string_view name = vt::arx::dxf::trimView(m_headerRead[i].text);
            const auto found = ownAt.find(name);
            const size_t k = found == ownAt.end() ? own.size() : found->second;
            w.one(m_headerRead[i]);
            if (k < own.size() && !written[k] && !asRead(k)) {
                w.groups(own[k].second);
            } else {
                for (size_t g = i + 1; g < end; ++g) w.one(m_headerRead[g]);
            }
            if (k < own.size()) written[k] = 1;
            i = end;
            if (++count % 4096 == 0 && vt::arx::DrawingStopRequested()) w.stopped = true;
        }
    }
    // The model's variables the file did not hold: those whose value the program set.
    for (size_t k = 0; k < own.size(); ++k) {
        if (written[k] || (keepsHeader && asRead(k))) continue;
        w.str(9, own[k].first);
        w.groups(own[k].second);
    }
    w.str(0, "ENDSEC");
}

void AcDbDatabase::giveSaveHandles()
{
    for (auto& [h, stub] : m_stubs) {
        (void)h;
        if (AcDbBlockTableRecord* b = AcDbBlockTableRecord::cast(stub->obj)) {
            if (!b->vtBeginHandle) b->vtBeginHandle = vtNewHandle();
            if (!b->vtEndHandle) b->vtEndHandle = vtNewHandle();
        }
        // A reference with attributes, or whose file said attributes follow (66 1), ends them
        // with a SEQEND (writeEntity).
        if (AcDbBlockReference* br = AcDbBlockReference::cast(stub->obj); br && !br->vtSeqendHandle) {
            bool follow = !br->vtAttributes().empty();
            if (!follow && br->vtKept().has(66))
                for (const DxfGroup& g : br->vtKept().groups())
                    if (g.code == 66) follow = follow || std::atoi(g.text.c_str()) == 1;
            if (follow) br->vtSeqendHandle = vtNewHandle();
        }
    }
}

void AcDbDatabase::writeClasses(Writer& w, const std::string& version) const
{
    std::map<const AcRxClass*, int> used, counts; // of this system's classes; of every class
    for (auto& [h, stub] : m_stubs) {
        (void)h;
        if (!stub->obj || stub->obj->isErased()) continue;
        ++counts[stub->obj->isA()];
        if (!isBuiltin(stub->obj->isA())) ++used[stub->obj->isA()];
    }
    // A drawing whose file had no CLASSES section (dxflib writes none) gets none while it
    // declares no class.
    if (!m_fileVersion.empty() && !m_readClasses && m_proxyClasses.empty() && used.empty() &&
        !writesLaterClasses(*this, {}))
        return;
    w.str(0, "SECTION");
    w.str(2, "CLASSES");
    // The file's classes as read (the instance count of a class of this system's objects
    // brought up to date), then those of this system's objects the file did not name.
    std::set<std::string> named;
    for (auto& groups : m_proxyClasses) {
        const AcRxClass* cls = nullptr;
        for (auto& [code, v] : groups)
            if (code == 1) {
                named.insert(v);
                cls = vtAcrxClassByDxfName(v.c_str());
            }
        auto count = cls ? used.find(cls) : used.end();
        // An entry of a format before AC1018 saved in a later one gets the count that came then.
        const bool counted = m_fileVersion >= "AC1018" ||
                             std::any_of(groups.begin(), groups.end(), [](const auto& g) { return g.first == 91; });
        w.str(0, "CLASS");
        for (auto& [code, v] : groups) {
            if (code == 91 && count != used.end() && std::atoi(v.c_str()) != count->second) w.num(91, count->second);
            else w.group(code, v);
            if (code == 90 && !counted && version >= "AC1018") w.num(91, cls && counts.count(cls) ? counts[cls] : 0);
        }
    }
    for (auto& [cls, count] : used) {
        if (named.count(cls->dxfName())) continue;
        w.str(0, "CLASS");
        w.str(1, cls->dxfName());
        w.str(2, cls->name());
        w.str(3, cls->appName());
        w.num(90, cls->proxyFlags());
        if (version >= "AC1018") w.num(91, count); // the instance count came with AC1018
        w.num(280, 0);
        w.num(281, cls->isDerivedFrom(AcDbEntity::desc()) ? 1 : 0);
    }
    writeLaterClasses(w, *this, version, named);
    w.str(0, "ENDSEC");
}

void AcDbDatabase::writeTables(Writer& w)
{
    w.str(0, "SECTION");
    w.str(2, "TABLES");
    for (AcDbObjectId tid : {m_viewportTable, m_linetypeTable, m_layerTable, m_textStyleTable, m_viewTable,
                             m_ucsTable, m_regAppTable, m_dimStyleTable, m_blockTable}) {
        if (!tid.isValid()) continue;
        AcDbSymbolTable* t = AcDbSymbolTable::cast(tid.stub()->obj);
        w.str(0, "TABLE");
        if (t->vtNameGroup().code == 2) w.one(t->vtNameGroup());
        else w.str(2, t->vtTableName());
        writeObjectGroups(w, t, this);
        for (const AcDbObjectId& rid : t->vtRecords())
            if (live(rid)) writeObject(w, rid.stub()->obj, this);
        w.str(0, "ENDTAB");
    }
    w.str(0, "ENDSEC");
}

void AcDbDatabase::writeBlockBegin(Writer& w, AcDbBlockTableRecord* b)
{
    AcDbDxfFiler begin(this);
    begin.writeAcDbHandle(5, AcDbHandle(b->vtBeginHandle));
    begin.writeAcDbHandle(330, b->objectId().handle());
    begin.writeString(100, "AcDbEntity");
    begin.writeString(8, "0");
    begin.writeString(100, "AcDbBlockBegin");
    begin.writeString(2, b->vtName().c_str());
    begin.writeInt16(70, static_cast<int16_t>(b->vtFlags()));
    begin.writePoint3d(10, b->origin());
    begin.writeString(3, b->vtName().c_str());
    const ACHAR* path = "";
    b->pathName(path);
    // A record read without a path (group 1) is written without one while it has none.
    const bool pathRead = b->vtBeginGroups.empty() ||
                          std::any_of(b->vtBeginGroups.begin(), b->vtBeginGroups.end(), [](const DxfGroup& g) { return g.code == 1; });
    if (pathRead || *path) begin.writeString(1, path);
    if (!m_fileVersion.empty()) vt::arx::KeepFileOwner(b->vtBeginGroups, begin.groups());
    writeBlockRecord(w, "BLOCK", b->vtBeginGroups, std::move(begin.groups()), this);
}

void AcDbDatabase::writeBlockEnd(Writer& w, AcDbBlockTableRecord* b)
{
    AcDbDxfFiler end(this);
    end.writeAcDbHandle(5, AcDbHandle(b->vtEndHandle));
    end.writeAcDbHandle(330, b->objectId().handle());
    end.writeString(100, "AcDbEntity");
    end.writeString(8, "0");
    end.writeString(100, "AcDbBlockEnd");
    if (!m_fileVersion.empty()) vt::arx::KeepFileOwner(b->vtEndGroups, end.groups());
    writeBlockRecord(w, "ENDBLK", b->vtEndGroups, std::move(end.groups()), this);
}

void AcDbDatabase::writeBlocks(Writer& w)
{
    AcDbSymbolTable* blockTable = m_blockTable.isValid() ? AcDbSymbolTable::cast(m_blockTable.stub()->obj) : nullptr;
    w.str(0, "SECTION");
    w.str(2, "BLOCKS");
    if (blockTable)
        for (const AcDbObjectId& rid : blockTable->vtRecords()) {
            AcDbBlockTableRecord* b = live(rid) ? AcDbBlockTableRecord::cast(rid.stub()->obj) : nullptr;
            if (!b) continue;
            writeBlockBegin(w, b);
            // The entities of model space and of the active paper layout are the ENTITIES
            // section's; every other layout's are its block's. An external reference's entities
            // are its drawing's: they are read from there.
            if (rid != m_modelSpace && rid != m_paperSpace && !b->isFromExternalReference())
                for (const AcDbObjectId& eid : b->vtEntities()) writeEntity(w, eid, this);
            writeBlockEnd(w, b);
        }
    w.str(0, "ENDSEC");
}

void AcDbDatabase::writeEntities(Writer& w)
{
    w.str(0, "SECTION");
    w.str(2, "ENTITIES");
    for (AcDbObjectId space : {m_modelSpace, m_paperSpace}) {
        AcDbBlockTableRecord* b = space.isValid() ? AcDbBlockTableRecord::cast(space.stub()->obj) : nullptr;
        if (b)
            for (const AcDbObjectId& eid : b->vtEntities()) writeEntity(w, eid, this);
    }
    w.str(0, "ENDSEC");
}

void AcDbDatabase::writeObjects(Writer& w)
{
    // The root dictionary first, then every other object that a written container holds,
    // directly or through other objects. An object whose owner is not written (an orphan, or
    // one held by such an object) is left out: read back, it would have no owner and be left
    // out then, so the file would not read back as it was written.
    w.str(0, "SECTION");
    w.str(2, "OBJECTS");
    std::vector<AcDbObject*> objects;
    for (auto& [h, stub] : m_stubs) {
        (void)h;
        AcDbObject* o = stub->obj;
        if (!o || o->isErased() || o->objectId() == m_nod) continue;
        if (AcDbEntity::cast(o) || AcDbSymbolTable::cast(o) || AcDbSymbolTableRecord::cast(o)) continue;
        if (!live(o->ownerId())) continue;
        objects.push_back(o);
    }
    // Whether each object of the section is held by a written container. Each owner chain is
    // walked once: the answer found at its top holds for every object on it. What was written
    // before (tables, blocks, entities) and the root dictionary are held.
    std::unordered_map<const AcDbObject*, bool> held;
    const AcDbObject* root = live(m_nod) ? m_nod.stub()->obj : nullptr;
    // An object the file held with no owner (its owner group names none or 0) and that nothing
    // adopted is written back as read, in its place: read back, it is the same.
    for (const AcDbObjectId& id : m_ownerlessRead) {
        AcDbObject* o = id.isValid() ? id.stub()->obj : nullptr;
        if (o && !o->isErased() && o->ownerId().isNull() && o->objectId() != m_nod) {
            held[o] = true;
            objects.push_back(o);
        }
    }
    auto known = [&](const AcDbObject* o, bool& answer) {
        if (o == root || w.written().has(o)) return answer = true;
        const auto it = held.find(o);
        if (it == held.end()) return false;
        answer = it->second;
        return true;
    };
    std::unordered_set<const AcDbObject*> candidate(objects.begin(), objects.end());
    for (AcDbObject* o : objects) {
        std::vector<const AcDbObject*> chain;
        std::unordered_set<const AcDbObject*> onChain;
        const AcDbObject* at = o;
        bool answer = false;
        while (!known(at, answer)) {
            if (!candidate.count(at) || !onChain.insert(at).second) break; // not written, or a cycle
            chain.push_back(at);
            at = at->ownerId().stub()->obj;
        }
        for (const AcDbObject* c : chain) held[c] = answer;
    }
    auto isHeld = [&](const AcDbObject* o) {
        bool answer = false;
        return known(o, answer) && answer;
    };
    // Which objects the file holds is known now, before any of them is written: a reference
    // from one of them (a dictionary's entry) to an object left out is left out too.
    w.writes = [&](const AcDbObjectId& id) {
        const AcDbObject* o = id.isValid() ? id.stub()->obj : nullptr;
        return o && isHeld(o);
    };
    // The root dictionary, then the objects in the order read, then the others by handle.
    if (root) writeObject(w, root, this);
    for (const AcDbObjectId& id : m_objectOrder) {
        AcDbObject* o = id.isValid() ? id.stub()->obj : nullptr;
        if (o && candidate.count(o) && isHeld(o) && !w.written().has(o)) writeObject(w, o, this);
    }
    for (AcDbObject* o : objects)
        if (isHeld(o) && !w.written().has(o)) writeObject(w, o, this);
    w.writes = nullptr;
    w.str(0, "ENDSEC");
}

bool AcDbDatabase::writeDrawing(Writer& w, const std::string& version, const std::string& codePage)
{
    writeHeader(w, version, codePage);
    // Sections the file held before its header follow it: a reader finds the version and code
    // page in the header only where it comes first.
    writeKeptSections(w, m_keptSections, "");
    writeKeptSections(w, m_keptSections, "HEADER");
    writeClasses(w, version);
    writeKeptSections(w, m_keptSections, "CLASSES");
    writeTables(w);
    writeKeptSections(w, m_keptSections, "TABLES");
    writeBlocks(w);
    writeKeptSections(w, m_keptSections, "BLOCKS");
    writeEntities(w);
    writeKeptSections(w, m_keptSections, "ENTITIES");
    writeObjects(w);
    writeKeptSections(w, m_keptSections, "OBJECTS");
    w.str(0, "EOF");
    // The last line as the file ended it (the EOF's line end, held until the flush, left out).
    if (m_lastLineOpen && !m_readBinary) {
        std::string& held = w.text();
        const std::string end = m_lineForm.end();
        if (held.size() >= end.size() + 3 && held.compare(held.size() - end.size() - 3, 3 + end.size(), "EOF" + end) == 0)
            held.resize(held.size() - end.size());
    }
    return w.flush();
}

Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR* fileName, const void*)
{
    const vt::arx::DrawingWork work(this); // whose stop the save asks (DrawingStop.h)
    registerBuiltins();
    std::string posix = mapPath(fileName);
    if (posix.empty()) {
        m_lastFileError = "the path names no folder of this machine";
        return Acad::eFileAccessErr;
    }
    if (!m_xrefSource.empty() && sameFile(posix, m_xrefSource)) {
        m_lastFileError = "the drawing of an external reference is never saved into its own file";
        return Acad::eNotApplicable;
    }
    // A hatch moved one object at a time otherwise than its boundary is saved without its
    // association (DrawingLinks.h).
    vt::arx::SettleHatchMoves(this);
    updateExt();
    // A drawing read in AC1015 (R2000) or later is written in its format, its strings in the
    // form they were read in (an older format's code page); a new one, and one of R12, in the
    // current format.
    const std::string version = vtSavedVersion();
    const std::string codePage = vtCodePageName();
    vt::arx::DrawingText strings;
    std::string why;
    if (!strings.open(version, codePage, m_fileVersion.empty() || m_readsUtf8, why)) {
        m_lastFileError = why;
        return Acad::eFileAccessErr;
    }
    // Every handle the file will need is given before the header (its seed) is written.
    giveSaveHandles();
    vt::arx::DrawingFileWriter file;
    if (const Acad::ErrorStatus es = file.open(posix, why); es != Acad::eOk) {
        m_lastFileError = why;
        return es;
    }
    // The drawing goes to its file as it is written. A reader takes an older drawing as UTF-8
    // where its whole text is UTF-8 holding more than ASCII, else in its code page: where that
    // is not the form its strings were written in (a text in the code page that happens to be
    // UTF-8, a drawing read as UTF-8 whose text is ASCII now), the drawing is written again
    // with every string in ASCII alone, which reads the same either way.
    bool ascii = false;
    for (int pass = 0; pass < 3; ++pass) {
        const uint64_t seed = m_handseed;
        // A drawing read from binary DXF is written so again, a piece at a time (DxfBinary.h).
        Writer w(&strings, m_lineForm, ascii, [&file, binary = m_readBinary, first = true](std::string_view piece) mutable {
            if (!binary) return file.write(piece);
            const std::string bytes = vt::arx::dxf::TextToBinaryDxf(piece, first);
            first = false;
            return file.write(bytes);
        });
        w.sectionComments = &m_sectionComments;
        if (!writeDrawing(w, version, codePage)) {
            if (file.ok()) file.stop(); // the caller asked the save to stop; else the file said why
            break;
        }
        // A handle given while writing (none should be) is above the seed the header wrote.
        const bool seedKept = m_handseed == seed;
        const bool formKept = ascii || strings.takenAsWritten(w.utf8BeyondAscii());
        if (seedKept && formKept) break;
        ascii = !formKept || ascii;
        if (!file.restart()) break;
    }
    if (const Acad::ErrorStatus es = file.commit(why); es != Acad::eOk) {
        m_lastFileError = why;
        return es;
    }
    m_fileName = fileName;
    m_lastFileError.clear();
    return Acad::eOk;
}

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
#include <sys/stat.h>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DrawingCodePage.h"
#include "platform/arx/DrawingFile.h"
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

// `text`, a file that Writer wrote with `strings`, with every string value written again in
// ASCII alone (DrawingText::encodeAscii), so that it reads the same whichever form a reader
// takes the file in. Every line ends in `lineEnd` (the file's), and no value holds a line feed.
std::string asciiStrings(const std::string& text, const vt::arx::DrawingText& strings, const char* lineEnd)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    int code = 0;
    bool isCode = true;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line(text.data() + at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (isCode) code = std::atoi(std::string(line).c_str());
        if (!isCode && acdbGroupCodeToType(code) == RTSTR) out += strings.encodeAscii(strings.value(line));
        else out += line;
        out += lineEnd;
        isCode = !isCode;
        at = end + 1;
    }
    return out;
}

} // namespace

void AcDbDatabase::vtSetHeader(const std::string& name, const std::vector<std::pair<int, std::string>>& groups)
{
    for (auto& [n, g] : m_extraHeader)
        if (n == name) {
            g = groups;
            return;
        }
    m_extraHeader.emplace_back(name, groups);
}

void AcDbDatabase::vtWriteHeader(std::vector<std::pair<std::string, std::vector<std::pair<int, std::string>>>>& out) const
{
    out = m_extraHeader;
}

std::string AcDbDatabase::vtCodePageName() const
{
    for (auto& [name, groups] : m_extraHeader)
        if (name == "$DWGCODEPAGE" && !groups.empty() && groups.front().first == 3) return groups.front().second;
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

AcDbDatabase::HeaderVariables AcDbDatabase::vtHeaderVariables(const std::string& version, const std::string& codePage) const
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
    for (auto& [name, groups] : m_extraHeader)
        if (name == "$CLAYER" && !groups.empty()) layer = groups.front().second;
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
    for (auto& [name, groups] : m_extraHeader) {
        if (name == "$DWGCODEPAGE" || name == "$CLAYER") continue; // above
        std::vector<DxfGroup> gs;
        for (auto& [code, v] : groups) gs.push_back(group(code, v));
        for (const auto& [variable, table] : namesRecord)
            if (name == variable && gs.size() == 1) gs.front().text = named(table, gs.front().text);
        out.push_back({name, std::move(gs)});
    }
    char seed[32];
    AcDbHandle(m_handseed).getIntoAsciiBuffer(seed, sizeof seed);
    add("$HANDSEED", group(5, seed));
    return out;
}

void AcDbDatabase::writeHeader(Writer& w, const std::string& version, const std::string& codePage) const
{
    const HeaderVariables own = vtHeaderVariables(version, codePage);
    if (!m_fileVersion.empty()) w.groups(m_comments);
    w.str(0, "SECTION");
    w.str(2, "HEADER");
    auto at = [](const HeaderVariables& vars, const std::string& name) {
        for (size_t k = 0; k < vars.size(); ++k)
            if (vars[k].first == name) return k;
        return vars.size();
    };
    // Whether the model's value of variable own[k] is the one it had when the file was read.
    auto asRead = [&](size_t k) {
        const size_t b = at(m_headerBase, own[k].first);
        if (b == m_headerBase.size() || m_headerBase[b].second.size() != own[k].second.size()) return false;
        for (size_t g = 0; g < own[k].second.size(); ++g)
            if (!vt::arx::SameGroup(own[k].second[g], m_headerBase[b].second[g])) return false;
        return true;
    };
    std::vector<char> written(own.size(), 0);
    if (!m_fileVersion.empty()) {
        // The file's variables in its order, as read where the model's value did not change.
        for (size_t i = 0; i < m_headerRead.size();) {
            size_t end = i + 1;
            while (end < m_headerRead.size() && m_headerRead[end].code != 9) ++end;
            std::string name = m_headerRead[i].text;
            name.erase(0, std::min(name.find_first_not_of(' '), name.size()));
            name.erase(name.find_last_not_of(' ') + 1);
            const size_t k = at(own, name);
            w.one(m_headerRead[i]);
            if (k < own.size() && !written[k] && !asRead(k)) {
                w.groups(own[k].second);
            } else {
                for (size_t g = i + 1; g < end; ++g) w.one(m_headerRead[g]);
            }
            if (k < own.size()) written[k] = 1;
            i = end;
        }
    }
    // The model's variables the file did not hold: those whose value the program set.
    for (size_t k = 0; k < own.size(); ++k) {
        if (written[k] || (!m_fileVersion.empty() && !m_headerRead.empty() && asRead(k))) continue;
        w.str(9, own[k].first);
        w.groups(own[k].second);
    }
    w.str(0, "ENDSEC");
}

Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR* fileName, const void*)
{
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
    updateExt();
    // A drawing read in AC1015 (R2000) or later is written in its format, its strings in the
    // form they were read in (an older format's code page); a new one, and one of R12, in the
    // current format.
    const std::string version = vtSavedVersion();
    const std::string codePage = vtCodePageName();
    vt::arx::DrawingText strings;
    {
        std::string why;
        if (!strings.open(version, codePage, m_fileVersion.empty() || m_readsUtf8, why)) {
            m_lastFileError = why;
            return Acad::eFileAccessErr;
        }
    }
    Writer w(&strings, m_lineForm);
    // Make sure every handle the file will need exists before the seed is written.
    for (const AcDbObjectId& id : {m_modelSpace, m_paperSpace}) (void)id;
    for (auto& [h, stub] : m_stubs) {
        (void)h;
        if (AcDbBlockTableRecord* b = AcDbBlockTableRecord::cast(stub->obj)) {
            if (!b->vtBeginHandle) b->vtBeginHandle = vtNewHandle();
            if (!b->vtEndHandle) b->vtEndHandle = vtNewHandle();
        }
        if (AcDbBlockReference* br = AcDbBlockReference::cast(stub->obj))
            if (!br->vtSeqendHandle && !br->vtAttributes().empty()) br->vtSeqendHandle = vtNewHandle();
    }

    // CLASSES
    w.str(0, "SECTION");
    w.str(2, "CLASSES");
    std::map<const AcRxClass*, int> used, counts; // of this system's classes; of every class
    for (auto& [h, stub] : m_stubs) {
        (void)h;
        if (!stub->obj || stub->obj->isErased()) continue;
        ++counts[stub->obj->isA()];
        if (!isBuiltin(stub->obj->isA())) ++used[stub->obj->isA()];
    }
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
    writeKeptSections(w, m_keptSections, "CLASSES");

    // TABLES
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
    writeKeptSections(w, m_keptSections, "TABLES");

    // BLOCKS
    AcDbBlockTableRecord* bt = nullptr;
    AcDbSymbolTable* blockTable = m_blockTable.isValid() ? AcDbSymbolTable::cast(m_blockTable.stub()->obj) : nullptr;
    (void)bt;
    w.str(0, "SECTION");
    w.str(2, "BLOCKS");
    if (blockTable)
        for (const AcDbObjectId& rid : blockTable->vtRecords()) {
            if (!live(rid)) continue;
            AcDbBlockTableRecord* b = AcDbBlockTableRecord::cast(rid.stub()->obj);
            if (!b) continue;
            AcDbDxfFiler begin(this), end(this);
            begin.writeAcDbHandle(5, AcDbHandle(b->vtBeginHandle));
            begin.writeAcDbHandle(330, rid.handle());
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
            // The entities of model space and of the active paper layout are the ENTITIES
            // section's; every other layout's are its block's. An external reference's entities
            // are its drawing's: they are read from there.
            if (rid != m_modelSpace && rid != m_paperSpace && !b->isFromExternalReference())
                for (const AcDbObjectId& eid : b->vtEntities()) writeEntity(w, eid, this);
            end.writeAcDbHandle(5, AcDbHandle(b->vtEndHandle));
            end.writeAcDbHandle(330, rid.handle());
            end.writeString(100, "AcDbEntity");
            end.writeString(8, "0");
            end.writeString(100, "AcDbBlockEnd");
            if (!m_fileVersion.empty()) vt::arx::KeepFileOwner(b->vtEndGroups, end.groups());
            writeBlockRecord(w, "ENDBLK", b->vtEndGroups, std::move(end.groups()), this);
        }
    w.str(0, "ENDSEC");
    writeKeptSections(w, m_keptSections, "BLOCKS");

    // ENTITIES
    w.str(0, "SECTION");
    w.str(2, "ENTITIES");
    for (AcDbObjectId space : {m_modelSpace, m_paperSpace}) {
        if (!space.isValid()) continue;
        AcDbBlockTableRecord* b = AcDbBlockTableRecord::cast(space.stub()->obj);
        if (b)
            for (const AcDbObjectId& eid : b->vtEntities()) writeEntity(w, eid, this);
    }
    w.str(0, "ENDSEC");
    writeKeptSections(w, m_keptSections, "ENTITIES");

    // OBJECTS: the root dictionary first, then every other object that a written container
    // holds, directly or through other objects. An object whose owner is not written (an
    // orphan, or one held by such an object) is left out: read back, it would have no owner
    // and be left out then, so the file would not read back as it was written.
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
    // Each owner chain is walked once: the answer found at its top holds for every object on it.
    std::map<const AcDbObject*, bool> held;
    // An object the file held with no owner (its owner group names none or 0) and that nothing
    // adopted is written back as read, in its place: read back, it is the same.
    for (const AcDbObjectId& id : m_ownerlessRead) {
        AcDbObject* o = id.isValid() ? id.stub()->obj : nullptr;
        if (o && !o->isErased() && o->ownerId().isNull() && o->objectId() != m_nod) {
            held[o] = true;
            objects.push_back(o);
        }
    }
    for (const AcDbObject* o : w.written()) held[o] = true;
    if (live(m_nod)) held[m_nod.stub()->obj] = true;
    std::set<const AcDbObject*> candidate(objects.begin(), objects.end());
    for (AcDbObject* o : objects) {
        std::vector<const AcDbObject*> chain;
        std::set<const AcDbObject*> onChain;
        const AcDbObject* at = o;
        bool answer = false;
        while (true) {
            auto known = held.find(at);
            if (known != held.end()) {
                answer = known->second;
                break;
            }
            if (!candidate.count(at) || !onChain.insert(at).second) break; // not written, or a cycle
            chain.push_back(at);
            at = at->ownerId().stub()->obj;
        }
        for (const AcDbObject* c : chain) held[c] = answer;
    }
    // Which objects the file holds is known now, before any of them is written: a reference
    // from one of them (a dictionary's entry) to an object left out is left out too.
    w.writes = [&](const AcDbObjectId& id) {
        const AcDbObject* o = id.isValid() ? id.stub()->obj : nullptr;
        if (!o) return false;
        auto it = held.find(o);
        return it != held.end() ? it->second : w.written().count(o) > 0;
    };
    // The root dictionary, then the objects in the order read, then the others by handle.
    if (live(m_nod)) writeObject(w, m_nod.stub()->obj, this);
    for (const AcDbObjectId& id : m_objectOrder) {
        AcDbObject* o = id.isValid() ? id.stub()->obj : nullptr;
        if (o && candidate.count(o) && held[o] && !w.written().count(o)) writeObject(w, o, this);
    }
    for (AcDbObject* o : objects)
        if (held[o] && !w.written().count(o)) writeObject(w, o, this);
    w.str(0, "ENDSEC");
    writeKeptSections(w, m_keptSections, "OBJECTS");
    w.str(0, "EOF");
    if (w.stopped) {
        m_lastFileError = "stopped";
        return Acad::eUserBreak;
    }

    // The header, now that every handle is given (the seed), before the rest.
    {
        Writer h(&strings, m_lineForm);
        writeHeader(h, version, codePage);
        // Sections the file held before its header follow it: a reader finds the version and
        // code page in the header only where it comes first.
        writeKeptSections(h, m_keptSections, "");
        writeKeptSections(h, m_keptSections, "HEADER");
        w.text().insert(0, h.text());
    }

    // A reader takes an older drawing as UTF-8 where its whole text is UTF-8 holding more than
    // ASCII, else in its code page: where that is not the form its strings were written in (a
    // text in the code page that happens to be UTF-8, a drawing read as UTF-8 whose text is
    // ASCII now), every string is written again in ASCII alone, which reads the same either way.
    if (!strings.takenAsWritten(w.text())) w.text() = asciiStrings(w.text(), strings, m_lineForm.end());

    // Put in place of the drawing's file (see DrawingFile.h).
    std::string why;
    if (const Acad::ErrorStatus es = vt::arx::WriteDrawingFile(posix, w.text(), why); es != Acad::eOk) {
        m_lastFileError = why;
        return es;
    }
    m_fileName = fileName;
    m_lastFileError.clear();
    return Acad::eOk;
}

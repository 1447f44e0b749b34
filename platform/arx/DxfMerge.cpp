// DxfMerge.cpp: the records a save writes, each from its object's kept groups and its model.
//
// An object read from a file is written as the groups its record held with the model's values
// merged in (DxfKept.h); a proxy as read, with its handle and owner of now. A block's BLOCK and
// ENDBLK records, an old-style polyline's VERTEX records and SEQEND and a reference's ATTRIBs
// and SEQEND are written with the entity or block they belong to, their handles and owner
// groups naming what they belong to now (a copy's records name the copy).
#include "platform/arx/DxfFile.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbProxyObject.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DrawingLinks.h"
#include "platform/arx/DrawingStop.h"
#include "platform/arx/DxfKept.h"

using vt::arx::DatabaseAccess;
using vt::arx::DxfGroup;

namespace vt::arx::dxf {

namespace {

bool isHandleCode(int code)
{
    return code == 5 || code == 105 || (code >= 320 && code <= 329) || code == 1005 || acdbGroupCodeToType(code) == RTENAME;
}

// A number or point of extended data as its file wrote it (XItem::text holds its lines where
// they are not the ones a save writes anew), while they read as its value.
bool writeXNumberAsRead(Writer& w, const vt::arx::XItem& it)
{
    if (it.text.empty()) return false;
    DxfGroup g;
    g.code = it.code;
    g.raw = it.text;
    const int type = acdbGroupCodeToType(it.code);
    if (type == RT3DPOINT) {
        g.dim = 3;
        for (int k = 0; k < 3; ++k) g.pt[k] = it.pt[k];
        // A point of two coordinates reads back with z 0.
        if (!RawReadsAs(g, nullptr)) {
            g.dim = 2;
            if (it.pt[2] != 0 || !RawReadsAs(g, nullptr)) return false;
        }
    } else {
        g.text = type == RTREAL ? AcDbDxfFiler::vtFormatDouble(it.real) : std::to_string(type == RTSHORT ? it.shrt : it.lng);
        if (!RawReadsAs(g, nullptr)) return false;
    }
    w.one(g);
    return true;
}

void writeXData(Writer& w, const AcDbObject* obj)
{
    for (const vt::arx::XApp& app : obj->vtXData()) {
        w.str(1001, app.name);
        for (const vt::arx::XItem& it : app.items) {
            int type = acdbGroupCodeToType(it.code);
            if (it.code == 1004) {
                std::string hex;
                char b[4];
                for (unsigned char c : it.text) {
                    std::snprintf(b, sizeof b, "%02X", c);
                    hex += b;
                }
                w.group(1004, hex);
            } else if (type == RTSTR) {
                w.str(it.code, it.text);
            } else if (writeXNumberAsRead(w, it)) {
            } else if (type == RT3DPOINT) {
                w.point(it.code, AcGePoint3d(it.pt[0], it.pt[1], it.pt[2]));
            } else if (type == RTREAL) {
                w.real(it.code, it.real);
            } else if (type == RTSHORT) {
                w.num(it.code, it.shrt);
            } else if (type == RTLONG) {
                w.num(it.code, it.lng);
            }
        }
    }
}

// The owner group (330) of the header of a record's groups [from, to); `to` when the header
// names no owner.
size_t ownerGroup(const std::vector<DxfGroup>& gs, size_t from, size_t to)
{
    const size_t owner = vt::arx::ReadObjectHeader(gs, from, to).owner;
    return owner == vt::arx::ObjectHeader::kNone ? to : owner;
}

// Which table's record a group names by its name.
enum class NamedTable { kLayer, kLinetype, kStyle, kDimStyle, kBlock };

// A group that names a record: the code in the part of its subclass marker, or in a record of
// the type written without markers.
struct NameGroup {
    const char* subclass;
    const char* type;
    int code;
    NamedTable table;
};

constexpr NameGroup kEntityNames[] = {
    {"AcDbEntity", "", 8, NamedTable::kLayer},
    {"AcDbEntity", "", 6, NamedTable::kLinetype},
};

constexpr NameGroup kClassNames[] = {
    {"AcDbBlockReference", "INSERT", 2, NamedTable::kBlock},
    {"AcDbMInsertBlock", "", 2, NamedTable::kBlock},
    {"AcDbText", "TEXT", 7, NamedTable::kStyle},
    {"AcDbText", "ATTRIB", 7, NamedTable::kStyle},
    {"AcDbText", "ATTDEF", 7, NamedTable::kStyle},
    {"AcDbMText", "MTEXT", 7, NamedTable::kStyle},
    {"AcDbDimension", "DIMENSION", 2, NamedTable::kBlock},
    {"AcDbDimension", "DIMENSION", 3, NamedTable::kDimStyle},
    {"AcDbLeader", "LEADER", 3, NamedTable::kDimStyle},
    {"AcDbFcf", "TOLERANCE", 3, NamedTable::kDimStyle},
    {"AcDbLayerTableRecord", "LAYER", 6, NamedTable::kLinetype},
};

const AcDbSymbolTable* tableOf(const AcDbDatabase* db, NamedTable t)
{
    AcDbObjectId id;
    switch (t) {
    case NamedTable::kLayer: id = db->layerTableId(); break;
    case NamedTable::kLinetype: id = db->linetypeTableId(); break;
    case NamedTable::kStyle: id = db->textStyleTableId(); break;
    case NamedTable::kDimStyle: id = db->dimStyleTableId(); break;
    case NamedTable::kBlock: id = db->blockTableId(); break;
    }
    return live(id) ? AcDbSymbolTable::cast(id.stub()->obj) : nullptr;
}

} // namespace

std::string typeName(const AcDbObject* obj)
{
    if (const AcDbProxyObject* p = AcDbProxyObject::cast(obj)) return p->originalDxfName();
    if (const AcDbProxyEntity* p = AcDbProxyEntity::cast(obj)) return p->originalDxfName();
    return obj->isA() ? obj->isA()->dxfName() : "";
}

namespace {

// The tables that renamed a record since the read (null each other), by NamedTable; false where
// none did.
bool renamingTables(const AcDbDatabase* db, const AcDbSymbolTable* (&tables)[5])
{
    bool any = false;
    for (int t = 0; t < 5; ++t) {
        tables[t] = tableOf(db, static_cast<NamedTable>(t));
        if (tables[t] && !tables[t]->vtAnyRenamed()) tables[t] = nullptr;
        any = any || tables[t];
    }
    return any;
}

} // namespace

void followRenames(const AcDbDatabase* db, const std::string& type, bool entity, std::vector<DxfGroup>& gs)
{
    if (!db) return;
    const AcDbSymbolTable* tables[5];
    if (!renamingTables(db, tables)) return;
    static const std::string embedded; // an embedded object's part names no record
    const std::string* subclass = nullptr; // the part's marker; none before the first
    for (DxfGroup& g : gs) {
        if (g.code == 100 || g.code == 101) {
            subclass = g.code == 100 ? &g.text : &embedded;
            continue;
        }
        // In a record without markers, an entity's groups are among its class's.
        const NameGroup* hit = nullptr;
        if (entity)
            for (const NameGroup& n : kEntityNames)
                if (n.code == g.code && (!subclass || *subclass == n.subclass)) hit = &n;
        for (const NameGroup& n : kClassNames)
            if (!hit && n.code == g.code && (subclass ? *subclass == n.subclass : type == n.type)) hit = &n;
        const AcDbSymbolTable* t = hit ? tables[static_cast<int>(hit->table)] : nullptr;
        const AcDbSymbolTableRecord* now = t ? t->vtRenamedFrom(g.text) : nullptr;
        if (!now) continue;
        g.text = now->vtName();
        g.raw.clear();
    }
}

bool RawReadsAs(const DxfGroupView& g, const vt::arx::DrawingText* strings)
{
    std::string_view lines[6];
    const size_t want = 2 * static_cast<size_t>(g.dim > 0 ? g.dim : 1);
    size_t n = 0, at = 0;
    const std::string_view raw = g.raw;
    while (n < 6) {
        const size_t nl = raw.find('\n', at);
        std::string_view l = raw.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines[n++] = l;
        if (nl == std::string_view::npos) break;
        at = nl + 1;
        if (n == 6) return false;
    }
    if (n != want) return false;
    long long code = 0;
    for (size_t k = 0; k < n; k += 2)
        if (!parseInt(lines[k], code) || code != g.code + 5 * static_cast<long long>(k)) return false;
    if (g.dim > 0) {
        for (size_t k = 0; k < n / 2; ++k) {
            double v = 0;
            if (!parseReal(lines[2 * k + 1], v) || v != g.pt[k]) return false;
        }
        return true;
    }
    const std::string_view v = lines[1];
    const int type = acdbGroupCodeToType(g.code);
    if (isHandleCode(g.code)) return type == RTSTR && strings ? strings->value(trimView(v)) == g.text : trimView(v) == g.text;
    if (type == RTSTR) return strings && strings->value(v) == g.text;
    if (type == RTREAL) {
        double a = 0, b = 0;
        return parseReal(v, a) && parseReal(g.text, b) && a == b;
    }
    if (type == RTSHORT || type == RTLONG || vtGroupCodeIsInt64(g.code)) {
        long long a = 0, b = 0;
        return parseInt(v, a) && parseInt(g.text, b) && a == b;
    }
    return v == g.text;
}

bool writeObject(Writer& w, const AcDbObject* obj, AcDbDatabase* db)
{
    if (!w.stopped) w.stopped = vt::arx::DrawingStopRequested();
    if (w.stopped) return false;
    w.str(0, typeName(obj));
    return writeObjectGroups(w, obj, db);
}

// An object whose record a save writes as it kept it (KeptStandsAsRead), where no record it
// may name by its name was renamed: its groups are written from where they are kept, none
// copied and nothing of the model filed. False, with nothing written, for any other.
bool writeAsKept(Writer& w, const AcDbObject* obj, AcDbDatabase* db, bool& sequenceFollows)
{
    if (obj->vtKept().empty()) return false;
    if (w.renamed < 0) {
        const AcDbSymbolTable* tables[5];
        w.renamed = db && renamingTables(db, tables) ? 1 : 0;
    }
    if (w.renamed) return false;
    obj->vtKept().views(w.keptViews);
    // A list of what names the record that may name an erased object (a block record's
    // references, a draw order's entities) is left to the merge, which drops those entries
    // (DropErasedLinks); reactors that name one make the header differ from the model's.
    if (typeName(obj) == "SORTENTSTABLE") return false;
    for (const DxfGroupView& g : w.keptViews)
        if (g.code == 102 && g.text == std::string_view("{BLKREFS")) return false;
    if (!vt::arx::KeptStandsAsRead(*obj, w.keptViews, w.headerGroups)) return false;
    sequenceFollows = false;
    for (const DxfGroupView& g : w.keptViews) {
        w.one(g);
        if (g.code == 66) sequenceFollows = std::atoi(std::string(g.text).c_str()) == 1 || sequenceFollows;
    }
    writeXData(w, obj);
    return true;
}

bool writeObjectGroups(Writer& w, const AcDbObject* obj, AcDbDatabase* db)
{
    if (!w.stopped) w.stopped = vt::arx::DrawingStopRequested();
    if (w.stopped) return false;
    w.written().add(obj);
    bool sequenceFollows = false;
    if (!AcDbProxyObject::cast(obj) && !AcDbProxyEntity::cast(obj) && !AcDbSymbolTableRecord::cast(obj) &&
        writeAsKept(w, obj, db, sequenceFollows))
        return sequenceFollows;
    AcDbDxfFiler f(db);
    if (w.writes) f.vtSetWritesObject(w.writes);
    DatabaseAccess::setFiling(obj, true);
    vt::arx::DxfOutKept(obj, &f);
    DatabaseAccess::setFiling(obj, false);
    std::vector<DxfGroup>& gs = f.groups();
    if (AcDbProxyObject::cast(obj) || AcDbProxyEntity::cast(obj)) {
        // The header is the object's own: its handle (one read without one keeps the handle it
        // was given), reactors, extension dictionary and owner (a copy's are not its
        // source's); the rest is as read.
        AcDbDxfFiler head(db);
        if (w.writes) head.vtSetWritesObject(w.writes);
        DatabaseAccess::setFiling(obj, true);
        obj->AcDbObject::dxfOutFields(&head);
        DatabaseAccess::setFiling(obj, false);
        // Its groups are its file's (the names they give are followed through the renames),
        // its header the model's.
        followRenames(db, typeName(obj), AcDbEntity::cast(obj) != nullptr, gs);
        gs = vt::arx::MergeKeptGroups(*obj, gs, std::move(head.groups()));
    } else if (AcDbSymbolTableRecord::cast(obj)) {
        // A record's model holds the names it names as its file gave them (a layer's line type).
        followRenames(db, typeName(obj), false, gs);
    }
    // Lists of what names the record name no erased object (a block record's references, a
    // draw order's entities, reactors kept as read).
    vt::arx::DropErasedLinks(db, typeName(obj), gs);
    w.groups(gs);
    writeXData(w, obj);
    return std::any_of(gs.begin(), gs.end(), [](const DxfGroup& g) { return g.code == 66 && std::atoi(g.text.c_str()) == 1; });
}

// A block's BLOCK or ENDBLK record (see DxfFile.h).
void writeBlockRecord(Writer& w, const char* type, const std::vector<DxfGroup>& kept, std::vector<DxfGroup> own,
                      const AcDbDatabase* db)
{
    w.str(0, type);
    if (kept.empty()) {
        w.groups(own);
        return;
    }
    auto xdata = std::find_if(kept.begin(), kept.end(), [](const DxfGroup& g) { return g.code == 1001; });
    auto rule = [](const std::string&, int code) { return code == 8 ? vt::arx::KeptRule::kStandIn : vt::arx::KeptRule::kKeep; };
    std::vector<DxfGroup> gs = vt::arx::MergeKeptGroups(rule, std::vector<DxfGroup>(kept.begin(), xdata), std::move(own));
    followRenames(db, type, true, gs);
    w.groups(gs);
    w.groups(std::vector<DxfGroup>(xdata, kept.end()));
}

// The records that follow an old-style polyline and belong to it (AcDbProxyEntity::vtSequence).
// A record's owner group names the polyline or the polyline's owner, as the file had it: where
// the polyline is a copy, the copy or the copy's owner.
void writeSequence(Writer& w, const AcDbProxyEntity* p)
{
    const std::vector<DxfGroup>& raw = p->vtRaw();
    const std::vector<DxfGroup>& seq = p->vtSequence();
    auto rawHandle = std::find_if(raw.begin(), raw.end(), [](const DxfGroup& g) { return g.code == 5; });
    const size_t rawOwner = ownerGroup(raw, 0, raw.size());
    const uint64_t wasSelf = rawHandle == raw.end() ? 0 : AcDbHandle(rawHandle->text.c_str()).value();
    const uint64_t wasOwner = rawOwner == raw.size() ? 0 : AcDbHandle(raw[rawOwner].text.c_str()).value();
    const uint64_t self = p->objectId().handle().value();
    const uint64_t owner = live(p->ownerId()) ? p->ownerId().handle().value() : wasOwner;
    for (size_t i = 0; i < seq.size();) {
        size_t end = i + 1;
        while (end < seq.size() && seq[end].code != 0) ++end;
        w.str(0, seq[i].text);
        const size_t at = ownerGroup(seq, i + 1, end);
        std::vector<DxfGroup> record(seq.begin() + static_cast<std::ptrdiff_t>(i + 1), seq.begin() + static_cast<std::ptrdiff_t>(end));
        const uint64_t named = at < end ? AcDbHandle(seq[at].text.c_str()).value() : 0;
        const uint64_t names = named && named == wasSelf && wasSelf != self ? self
                               : named && named == wasOwner && wasOwner != owner ? owner : 0;
        if (names) {
            char buf[32];
            AcDbHandle(names).getIntoAsciiBuffer(buf, sizeof buf);
            DxfGroup& g = record[at - i - 1];
            g.text = buf;
            g.raw.clear();
        }
        followRenames(p->database(), seq[i].text, true, record);
        w.groups(record);
        i = end;
    }
}

void writeEntity(Writer& w, const AcDbObjectId& id, AcDbDatabase* db)
{
    if (!live(id)) return;
    AcDbObject* obj = id.stub()->obj;
    const bool sequenceFollows = writeObject(w, obj, db);
    if (const AcDbProxyEntity* p = AcDbProxyEntity::cast(obj)) writeSequence(w, p);
    if (AcDbBlockReference* br = AcDbBlockReference::cast(obj)) {
        // A reference that says attributes follow (66 = 1; a writer may say so of one without
        // any) ends them with its SEQEND, as every reader expects.
        bool any = sequenceFollows;
        for (const AcDbObjectId& a : br->vtAttributes())
            if (live(a)) {
                writeObject(w, a.stub()->obj, db);
                any = true;
            }
        if (any) {
            if (br->vtSeqendHandle == 0) br->vtSeqendHandle = db->vtNewHandle();
            w.str(0, "SEQEND");
            if (br->vtSeqendGroups.empty()) {
                w.handle(5, br->vtSeqendHandle);
                w.handle(330, id.handle().value());
                w.str(100, "AcDbEntity");
                if (br->vtInPaperLayout()) w.num(67, 1);
                w.str(8, br->layer());
            } else { // as read, with its handle and owner (a copy's are its own)
                std::vector<DxfGroup> gs = br->vtSeqendGroups;
                const bool asRead = std::any_of(gs.begin(), gs.end(), [&](const DxfGroup& g) {
                    return g.code == 5 && AcDbHandle(g.text.c_str()).value() == br->vtSeqendHandle;
                });
                for (DxfGroup& g : gs)
                    if (!asRead && (g.code == 5 || g.code == 330)) {
                        char buf[32];
                        AcDbHandle(g.code == 5 ? br->vtSeqendHandle : id.handle().value()).getIntoAsciiBuffer(buf, sizeof buf);
                        g.text = buf;
                    }
                followRenames(db, "SEQEND", true, gs);
                w.groups(gs);
            }
        }
    }
}

} // namespace vt::arx::dxf

// DrawingLinks.cpp: the links objects of a drawing hold to one another (see DrawingLinks.h).
#include "platform/arx/DrawingLinks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbProxyObject.h"
#include "platform/arx/AcDbText.h"

namespace vt::arx {

namespace {

// Codes of groups that point at another object and follow it when it is copied: soft and hard
// pointers and owners. 320-329 are handles taken as they are, never translated.
bool IsPointerCode(int code)
{
    return (code >= 330 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481;
}

AcDbObjectId IdOf(const AcDbDatabase* db, const std::string& handle)
{
    const uint64_t h = std::strtoull(handle.c_str(), nullptr, 16);
    if (!db || !h) return AcDbObjectId::kNull;
    auto it = db->vtStubs().find(h);
    return it == db->vtStubs().end() ? AcDbObjectId::kNull : AcDbObjectId(it->second);
}

std::string HandleText(const AcDbObjectId& id)
{
    char buf[32];
    id.handle().getIntoAsciiBuffer(buf, sizeof buf);
    return buf;
}

// The handle of the copy of the object `handle` names in `db`; "" where the clone copied none.
std::string CopyOf(const std::string& handle, const AcDbDatabase* db, const AcDbIdMapping& map)
{
    const AcDbObjectId id = IdOf(db, handle);
    if (id.isNull()) return {};
    AcDbIdPair p(id, AcDbObjectId::kNull, false);
    if (!map.compute(p) || p.value().isNull()) return {};
    return HandleText(p.value());
}

// Translates the pointer groups after the header; true when one changed.
bool TranslateGroups(std::vector<DxfGroup>& g, const AcDbDatabase* db, const AcDbIdMapping& map)
{
    bool changed = false;
    for (size_t i = ReadObjectHeader(g).end; i < g.size(); ++i) {
        if (!IsPointerCode(g[i].code)) continue;
        const std::string to = CopyOf(g[i].text, db, map);
        if (to.empty() || to == g[i].text) continue;
        g[i].text = to;
        g[i].raw.clear();
        changed = true;
    }
    return changed;
}

bool IsHardOwnerCode(int code)
{
    return code >= 360 && code <= 369;
}

// Calls f(group) for each group after the header of the object's groups: a proxy's, else its
// kept groups where hasCode answers true of them (a cheap test before they are unpacked).
template <class HasCode, class F>
void EachGroupAfterHeader(const AcDbObject& obj, HasCode&& hasCode, F&& f)
{
    auto each = [&](const std::vector<DxfGroup>& g) {
        for (size_t i = ReadObjectHeader(g).end; i < g.size(); ++i) f(g[i]);
    };
    if (const AcDbProxyObject* p = AcDbProxyObject::cast(&obj)) each(p->vtRaw());
    else if (const AcDbProxyEntity* e = AcDbProxyEntity::cast(&obj)) each(e->vtRaw());
    else if (hasCode(obj.vtKept())) each(obj.vtKept().groups());
}

// The part of a hatch's groups after its subclass marker [from, end of groups); g.size() when
// the groups have none.
size_t HatchPart(const std::vector<DxfGroup>& g)
{
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i].code == 100 && g[i].text == "AcDbHatch") return i + 1;
    return g.size();
}

// The associativity flag (71) of a hatch's groups; g.size() when there is none.
size_t AssociativityFlag(const std::vector<DxfGroup>& g)
{
    for (size_t i = HatchPart(g); i < g.size(); ++i)
        if (g[i].code == 71) return i;
    return g.size();
}

const AcDbProxyEntity* AsHatch(const AcDbObject& obj)
{
    const AcDbProxyEntity* p = AcDbProxyEntity::cast(&obj);
    return p && p->originalDxfName() == "HATCH" ? p : nullptr;
}

// Removes the hatch from the reactors of a boundary object: through a write-open where it can
// be had; an object the caller has open for write (the boundary being erased) or for read
// loses the reactor in place.
void ForgetReactor(const AcDbObjectId& boundary, const AcDbObjectId& hatch)
{
    if (!boundary.isValid() || !boundary.stub()->obj->hasPersistentReactor(hatch)) return;
    AcDbObject* o = nullptr;
    if (acdbOpenObject(o, boundary, AcDb::kForWrite, true) == Acad::eOk) {
        o->removePersistentReactor(hatch);
        o->close();
        return;
    }
    std::vector<AcDbObjectId>& rs = DatabaseAccess::reactorIds(boundary.stub()->obj);
    rs.erase(std::remove(rs.begin(), rs.end(), hatch), rs.end());
}

const MovedTogether* g_together = nullptr;

} // namespace

void TranslateHandles(AcDbObject* copy, const AcDbIdMapping& map, const AcDbDatabase* from)
{
    const AcDbDatabase* db = from ? from : copy->database();
    if (!copy->vtKept().empty()) {
        std::vector<DxfGroup> g = copy->vtKept().groups();
        if (TranslateGroups(g, db, map)) DatabaseAccess::kept(copy) = g;
    }
    if (AcDbProxyObject* p = AcDbProxyObject::cast(copy)) {
        std::vector<DxfGroup> g = p->vtRaw();
        if (TranslateGroups(g, db, map)) p->vtSetRaw(p->originalDxfName(), std::move(g));
    } else if (AcDbProxyEntity* e = AcDbProxyEntity::cast(copy)) {
        std::vector<DxfGroup> g = e->vtRaw();
        if (TranslateGroups(g, db, map)) e->vtSetRaw(e->originalDxfName(), std::move(g));
    } else if (AcDbLeader* l = AcDbLeader::cast(copy)) {
        AcDbIdPair p(l->annotationObjId(), AcDbObjectId::kNull, false);
        if (!p.key().isNull() && map.compute(p) && !p.value().isNull()) l->attachAnnotation(p.value());
    }
    for (XApp& app : DatabaseAccess::xdata(copy))
        for (XItem& it : app.items) {
            if (it.code != 1005) continue;
            const std::string to = CopyOf(it.text, db, map);
            if (!to.empty()) it.text = to;
        }
}

std::vector<AcDbObjectId> HardOwned(const AcDbObject& obj)
{
    std::vector<AcDbObjectId> out;
    if (AcDbDictionary::cast(&obj) || !obj.database()) return out;
    const AcDbObjectId self = obj.objectId();
    EachGroupAfterHeader(
        obj, [](const KeptGroups& k) { return k.hasIn(360, 369); },
        [&](const DxfGroup& g) {
            if (!IsHardOwnerCode(g.code)) return;
            const AcDbObjectId id = IdOf(obj.database(), g.text);
            if (!id.isValid() || id == self || id == obj.extensionDictionary() || id.stub()->obj->ownerId() != self) return;
            if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
        });
    return out;
}

void ShareReactors(const std::vector<std::pair<const AcDbObject*, AcDbObject*>>& made, const AcDbIdMapping& map)
{
    auto copyOf = [&](const AcDbObjectId& id, bool ownedOnly) {
        AcDbIdPair p(id, AcDbObjectId::kNull, false);
        if (!map.compute(p) || !p.isCloned() || (ownedOnly && p.isPrimary())) return AcDbObjectId::kNull;
        return p.value();
    };
    bool anyOwned = false;
    for (const auto& [src, copy] : made) anyOwned = anyOwned || !copyOf(src->objectId(), true).isNull();
    if (!anyOwned) return;
    std::set<AcDbObjectId> named; // objects outside the clone that the copies name
    for (const auto& entry : made) {
        AcDbObject* copy = entry.second;
        EachGroupAfterHeader(
            *copy, [](const KeptGroups& k) { return !k.empty(); },
            [&](const DxfGroup& g) {
                if (!IsPointerCode(g.code)) return;
                const AcDbObjectId id = IdOf(copy->database(), g.text);
                AcDbIdPair p(id, AcDbObjectId::kNull, false);
                if (id.isValid() && !id.isErased() && !(map.compute(p) && p.isCloned()))
                    named.insert(id);
            });
    }
    for (const AcDbObjectId& id : named) {
        std::vector<AcDbObjectId> add;
        for (const AcDbObjectId& r : id.stub()->obj->persistentReactorIds()) {
            const AcDbObjectId c = copyOf(r, true);
            if (!c.isNull() && !id.stub()->obj->hasPersistentReactor(c)) add.push_back(c);
        }
        if (add.empty()) continue;
        // Through a write-open where it can be had (the drawing is told of the change); an object
        // open elsewhere, or a drawing not locked for write, takes the reactors in place.
        AcDbObject* o = nullptr;
        if (acdbOpenObject(o, id, AcDb::kForWrite) == Acad::eOk) {
            for (const AcDbObjectId& c : add) o->addPersistentReactor(c);
            o->close();
        } else {
            std::vector<AcDbObjectId>& rs = DatabaseAccess::reactorIds(id.stub()->obj);
            rs.insert(rs.end(), add.begin(), add.end());
        }
    }
}

std::vector<AcDbObjectId> LinkedColumns(const AcDbObject& obj)
{
    std::vector<AcDbObjectId> out;
    if (!AcDbMText::cast(&obj)) return out;
    for (const XApp& app : obj.vtXData()) {
        if (app.name != "ACAD") continue;
        bool in = false;
        for (const XItem& it : app.items) {
            if (it.code == 1000) in = it.text == "ACAD_MTEXT_COLUMNS_BEGIN";
            else if (in && it.code == 1005) {
                const AcDbObjectId id = IdOf(obj.database(), it.text);
                if (id.isValid() && id != obj.objectId() && AcDbMText::cast(id.stub()->obj) &&
                    std::find(out.begin(), out.end(), id) == out.end())
                    out.push_back(id);
            }
        }
    }
    return out;
}

bool NamesErased(const AcDbDatabase* db, const std::string& handle)
{
    return IdOf(db, handle).isErased();
}

void DropErasedLinks(const AcDbDatabase* db, const std::string& type, std::vector<DxfGroup>& g)
{
    if (!db) return;
    const bool drawOrder = type == "SORTENTSTABLE";
    const size_t header = ReadObjectHeader(g).end;
    std::vector<char> drop; // made at the first group left out: most records leave none
    auto leave = [&](size_t i) {
        if (drop.empty()) drop.assign(g.size(), 0);
        drop[i] = 1;
    };
    for (size_t i = 0; i < g.size(); ++i) {
        const bool reactors = i < header && g[i].code == 102 && g[i].text == "{ACAD_REACTORS";
        if (reactors || (g[i].code == 102 && g[i].text == "{BLKREFS")) {
            // A list's entries (330 of reactors, 331 of references) up to its closing 102.
            const int code = reactors ? 330 : 331;
            size_t end = i + 1, kept = 0;
            for (; end < g.size() && g[end].code != 102; ++end) {
                if (g[end].code == code && NamesErased(db, g[end].text)) leave(end);
                else ++kept;
            }
            if (end < g.size() && kept == 0 && end > i + 1) { // emptied: the list goes too
                leave(i);
                leave(end);
            }
            i = end;
        } else if (drawOrder && i >= header && g[i].code == 331 && NamesErased(db, g[i].text)) {
            leave(i);
            if (i + 1 < g.size() && g[i + 1].code == 5) leave(i + 1);
        }
    }
    if (drop.empty()) return;
    size_t out = 0;
    for (size_t i = 0; i < g.size(); ++i) {
        if (drop[i]) continue;
        if (out != i) g[out] = std::move(g[i]);
        ++out;
    }
    g.resize(out);
}

std::vector<AcDbObjectId> OwnedThroughPointers(const AcDbObject& obj)
{
    std::vector<AcDbObjectId> out;
    auto take = [&](const std::vector<DxfGroup>& g) {
        for (size_t i = ReadObjectHeader(g).end; i < g.size(); ++i) {
            if (g[i].code != 360) continue;
            const AcDbObjectId id = IdOf(obj.database(), g[i].text);
            if (id.isValid() && id != obj.objectId() && id.stub()->obj->ownerId() == obj.objectId() &&
                std::find(out.begin(), out.end(), id) == out.end())
                out.push_back(id);
        }
    };
    if (const AcDbProxyObject* p = AcDbProxyObject::cast(&obj)) take(p->vtRaw());
    else if (const AcDbProxyEntity* e = AcDbProxyEntity::cast(&obj)) take(e->vtRaw());
    else if (obj.vtKept().has(360)) take(obj.vtKept().groups());
    return out;
}

bool IsAssociativeHatch(const AcDbObject& obj)
{
    const AcDbProxyEntity* h = AsHatch(obj);
    if (!h) return false;
    const std::vector<DxfGroup>& g = h->vtRaw();
    const size_t flag = AssociativityFlag(g);
    return flag < g.size() && std::atoi(g[flag].text.c_str()) != 0;
}

std::vector<AcDbObjectId> HatchBoundaries(const AcDbProxyEntity& hatch)
{
    std::vector<AcDbObjectId> out;
    const std::vector<DxfGroup>& g = hatch.vtRaw();
    bool inPath = false; // after a path's count of boundary objects (97)
    for (size_t i = HatchPart(g); i < g.size(); ++i) {
        if (g[i].code == 97) inPath = true;
        else if (g[i].code != 330) inPath = false;
        else if (inPath) {
            const AcDbObjectId id = IdOf(hatch.database(), g[i].text);
            if (!id.isNull() && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
        }
    }
    return out;
}

void DropHatchAssociation(AcDbProxyEntity& hatch)
{
    const std::vector<AcDbObjectId> boundaries = HatchBoundaries(hatch);
    std::vector<DxfGroup> g = hatch.vtRaw();
    const size_t part = HatchPart(g), flag = AssociativityFlag(g);
    std::vector<DxfGroup> out(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(part));
    bool inPath = false;
    for (size_t i = part; i < g.size(); ++i) {
        if (inPath && g[i].code == 330) continue;
        inPath = g[i].code == 97;
        if (inPath || i == flag) {
            // Built as a string first: GCC 12 at -O3 takes the assignment of the literal to
            // this element for an overlapping copy (-Wrestrict) and refuses the release build.
            g[i].text = std::string(1, '0');
            g[i].raw.clear();
        }
        out.push_back(std::move(g[i]));
    }
    hatch.vtSetRaw(hatch.originalDxfName(), std::move(out));
    for (const AcDbObjectId& b : boundaries) ForgetReactor(b, hatch.objectId());
}

namespace {

// Whether two matrices move alike (within what rounding leaves of matrices composed in another
// order).
bool SameMove(const AcGeMatrix3d& a, const AcGeMatrix3d& b)
{
    double size = 1;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) size = std::max({size, std::fabs(a.entry[r][c]), std::fabs(b.entry[r][c])});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.entry[r][c] - b.entry[r][c]) > 1e-9 * size) return false;
    return true;
}

// Whether the entity takes part in a hatch's association: the hatch, or a boundary object
// that names one as a reactor.
bool Linked(const AcDbEntity& e)
{
    if (IsAssociativeHatch(e)) return true;
    for (const AcDbObjectId& r : e.persistentReactorIds())
        if (r.isValid() && !r.isErased() && r.stub()->obj && IsAssociativeHatch(*r.stub()->obj)) return true;
    return false;
}

} // namespace

void NoteMoved(AcDbEntity& e, const AcGeMatrix3d& m)
{
    AcDbDatabase* db = e.database();
    if (!db || e.objectId().isNull()) return;
    std::map<AcDbObjectId, AcGeMatrix3d>& moved = db->vtMovedApart();
    auto it = moved.find(e.objectId());
    if (it != moved.end()) it->second = m * it->second;
    else if (Linked(e)) moved.emplace(e.objectId(), m);
}

void SettleHatchMoves(AcDbDatabase* db)
{
    if (!db || db->vtMovedApart().empty()) return;
    std::map<AcDbObjectId, AcGeMatrix3d> moved;
    moved.swap(db->vtMovedApart());
    for (const auto& [id, m] : moved) {
        if (!id.isValid() || id.isErased() || !id.stub()->obj || !IsAssociativeHatch(*id.stub()->obj)) continue;
        bool inStep = true;
        for (const AcDbObjectId& b : HatchBoundaries(*AsHatch(*id.stub()->obj))) {
            auto it = moved.find(b);
            inStep = inStep && SameMove(m, it == moved.end() ? AcGeMatrix3d() : it->second);
        }
        AcDbProxyEntity* hatch = nullptr;
        if (inStep || acdbOpenObject(hatch, id, AcDb::kForWrite) != Acad::eOk) continue;
        DropHatchAssociation(*hatch);
        hatch->close();
    }
}

MovedTogether::MovedTogether(const std::vector<AcDbObjectId>& ids) : m_ids(ids), m_outer(g_together)
{
    std::sort(m_ids.begin(), m_ids.end());
    g_together = this;
}

MovedTogether::~MovedTogether() { g_together = m_outer; }

bool MovedTogether::Active() { return g_together != nullptr; }

bool MovedTogether::Holds(const std::vector<AcDbObjectId>& ids)
{
    if (!g_together) return false;
    const std::vector<AcDbObjectId>& moved = g_together->m_ids;
    return std::all_of(ids.begin(), ids.end(), [&](const AcDbObjectId& id) { return std::binary_search(moved.begin(), moved.end(), id); });
}

} // namespace vt::arx

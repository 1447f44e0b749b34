// DxfKept.cpp: merging the groups an object kept from its file with the groups its model
// writes (see DxfKept.h).
#include "platform/arx/DxfKept.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DxfFile.h"

namespace vt::arx {

namespace {

// The item of the file's list (by its place in the list) that an item of the model's list was
// when the object was read; SIZE_MAX for an item added since.
using ItemOrigin = std::function<size_t(size_t)>;

size_t HeaderLength(const std::vector<DxfGroup>& g)
{
    return ReadObjectHeader(g).end;
}

// The values of a record's header: its handle, owner and extension dictionary, and its
// persistent reactors in order of handle, each once (their order, and a reactor the file lists
// twice, are the file's, not values: the model holds each reactor once).
struct HeaderValues {
    uint64_t handle = 0, owner = 0, xdict = 0;
    bool hasOwner = false;
    std::vector<uint64_t> reactors;
    bool operator==(const HeaderValues& o) const
    {
        return handle == o.handle && owner == o.owner && xdict == o.xdict && hasOwner == o.hasOwner && reactors == o.reactors;
    }
};

// A handle's text read as strtoull reads it (base 16): most are hexadecimal digits alone, read
// without a copy.
uint64_t HandleValue(std::string_view text)
{
    uint64_t v = 0;
    if (!text.empty() && text.size() <= 16) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
        if (ec == std::errc() && end == text.data() + text.size()) return v;
    }
    return std::strtoull(std::string(text).c_str(), nullptr, 16);
}

template <class Group> HeaderValues ValuesOf(const std::vector<Group>& g)
{
    const ObjectHeader h = ReadObjectHeader(g);
    auto handle = [&](size_t i) { return i == ObjectHeader::kNone ? 0 : HandleValue(g[i].text); };
    HeaderValues v;
    v.handle = handle(h.handle);
    v.owner = handle(h.owner);
    v.hasOwner = h.owner != ObjectHeader::kNone;
    v.xdict = handle(h.xdict);
    if (h.reactors != ObjectHeader::kNone)
        for (size_t i = h.reactors + 1; i < h.end && g[i].code != 102; ++i)
            if (g[i].code == 330) v.reactors.push_back(handle(i));
    std::sort(v.reactors.begin(), v.reactors.end());
    v.reactors.erase(std::unique(v.reactors.begin(), v.reactors.end()), v.reactors.end());
    return v;
}

// One part of a record: from a subclass marker (or an embedded object's 101) to the next.
struct Part {
    std::string name; // the marker's text; an embedded object's starts with '\1' (never the model's)
    size_t from = 0, to = 0;
};

std::vector<Part> Parts(const std::vector<DxfGroup>& g, size_t from)
{
    std::vector<Part> parts(1);
    parts[0].from = from;
    for (size_t i = from; i < g.size(); ++i) {
        if (g[i].code != 100 && g[i].code != 101) continue;
        parts.back().to = i;
        Part p;
        p.name = g[i].code == 100 ? g[i].text : "\1" + g[i].text;
        p.from = i;
        parts.push_back(std::move(p));
    }
    parts.back().to = g.size();
    return parts;
}

// Whether the groups `run` of g (offset by `from`) are dictionary entries: a key (3), then its
// object (350 soft owned, 360 hard owned), each.
bool IsEntryRun(const std::vector<DxfGroup>& g, const std::vector<size_t>& run, size_t from)
{
    if (run.size() % 2) return false;
    for (size_t i = 0; i < run.size(); i += 2)
        if (g[from + run[i]].code != 3 || (g[from + run[i + 1]].code != 350 && g[from + run[i + 1]].code != 360))
            return false;
    return true;
}

// The entries of a dictionary the model changed: the file's (kept, at keptRun offset by kFrom)
// in their order and with their codes where the model still has the key for the same object;
// each of the model's others after the model's entry before it (first when it is the first).
std::vector<DxfGroup> MergeEntries(const std::vector<DxfGroup>& kept, size_t kFrom, const std::vector<size_t>& keptRun,
                                   const std::vector<DxfGroup>& own, const std::vector<size_t>& ownRun)
{
    struct Entry {
        const DxfGroup* key;
        const DxfGroup* object;
    };
    auto same = [](const Entry& a, const Entry& b) {
        return a.key->text == b.key->text && std::strtoull(a.object->text.c_str(), nullptr, 16) == std::strtoull(b.object->text.c_str(), nullptr, 16);
    };
    std::vector<Entry> file, model;
    for (size_t i = 0; i < keptRun.size(); i += 2) file.push_back({&kept[kFrom + keptRun[i]], &kept[kFrom + keptRun[i + 1]]});
    for (size_t i = 0; i < ownRun.size(); i += 2) model.push_back({&own[ownRun[i]], &own[ownRun[i + 1]]});
    std::vector<Entry> out;
    for (const Entry& f : file)
        if (std::any_of(model.begin(), model.end(), [&](const Entry& m) { return same(f, m); })) out.push_back(f);
    for (size_t m = 0; m < model.size(); ++m) {
        if (std::any_of(file.begin(), file.end(), [&](const Entry& f) { return same(f, model[m]); })) continue;
        size_t at = 0; // after the model's entry before it, where the output holds that one
        for (size_t p = m; p-- > 0 && at == 0;)
            for (size_t k = 0; k < out.size(); ++k)
                if (out[k].key == model[p].key || same(out[k], model[p])) {
                    at = k + 1;
                    break;
                }
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), model[m]);
    }
    std::vector<DxfGroup> groups;
    for (const Entry& e : out) {
        groups.push_back(*e.key);
        groups.push_back(*e.object);
    }
    return groups;
}

// What a merge does with a kept group. kKept: written as read in the place of a model group that
// is as it was read.
enum KeptState : char { kAsRead, kReplaced, kDropped, kKept };

// The groups of a replaced run's items that the model does not hold (KeptRule::kRunItem): each
// file item's, to be written with the model's item that was that item when read (ItemOrigin;
// the item of the same place without one), each after the model's group of the code it
// followed in the file, or at the end of the item. An item begins at the run's first code.
struct ItemGroups {
    struct Group {
        size_t k;   // in the kept part
        int anchor; // the code of the file's run group before it in its item
        bool written = false;
    };
    int itemCode = 0;
    std::vector<std::vector<Group>> of; // by the file's item
    size_t modelItem = SIZE_MAX, fileItem = SIZE_MAX;
    std::vector<size_t>* list = nullptr; // where the model's run goes

    // Appends model run group o to `to`, with the groups of the file's item that follow it.
    void add(const std::vector<DxfGroup>& kept, size_t kFrom, std::vector<DxfGroup>& own, size_t o,
             const ItemOrigin* origin, std::vector<size_t>& to)
    {
        if (of.empty()) {
            to.push_back(o);
            return;
        }
        if (own[o].code == itemCode) {
            finish(kept, kFrom, own);
            modelItem = modelItem == SIZE_MAX ? 0 : modelItem + 1;
            fileItem = origin && *origin ? (*origin)(modelItem) : modelItem;
            if (fileItem >= of.size()) fileItem = SIZE_MAX;
        }
        list = &to;
        to.push_back(o);
        if (fileItem != SIZE_MAX)
            for (Group& g : of[fileItem])
                if (!g.written && g.anchor == own[o].code) write(kept, kFrom, own, g);
    }
    // Writes what is left of the current item's groups.
    void finish(const std::vector<DxfGroup>& kept, size_t kFrom, std::vector<DxfGroup>& own)
    {
        if (fileItem == SIZE_MAX || !list) return;
        for (Group& g : of[fileItem])
            if (!g.written) write(kept, kFrom, own, g);
    }
    void write(const std::vector<DxfGroup>& kept, size_t kFrom, std::vector<DxfGroup>& own, Group& g)
    {
        own.push_back(kept[kFrom + g.k]);
        list->push_back(own.size() - 1);
        g.written = true;
    }
};

// The kRunItem groups of a file's run that the model replaces, taken out of their places
// (kDropped there) to go with their items; those before the first item stay.
template <class Rule>
ItemGroups TakeItemGroups(const std::vector<DxfGroup>& kept, size_t kFrom, const std::vector<size_t>& keptRun,
                          const Rule& rule, std::vector<char>& state)
{
    ItemGroups items;
    if (keptRun.empty()) return items;
    items.itemCode = kept[kFrom + keptRun.front()].code;
    size_t item = SIZE_MAX;
    int lastRunCode = 0;
    for (size_t k = keptRun.front(); k < state.size(); ++k) {
        const int code = kept[kFrom + k].code;
        const KeptRule r = rule(code);
        if (r == KeptRule::kRun) {
            if (code == items.itemCode) item = item == SIZE_MAX ? 0 : item + 1;
            lastRunCode = code;
        } else if (r == KeptRule::kRunItem && item != SIZE_MAX) {
            if (items.of.size() <= item) items.of.resize(item + 1);
            items.of[item].push_back({k, lastRunCode});
            state[k] = kDropped;
        }
    }
    if (items.of.empty()) items.itemCode = 0;
    return items;
}

// Merges the kept groups [kFrom, kTo) with the model's own groups [oFrom, oTo) into out. `base`,
// when given, is what the model wrote for these groups when the object was read, group for
// group: a group the model writes as then keeps the file's in its place (or is left out where
// the file had none).
template <class Rule>
void MergePart(const std::vector<DxfGroup>& kept, size_t kFrom, size_t kTo, std::vector<DxfGroup>& own, size_t oFrom,
               size_t oTo, const DxfGroup* base, const Rule& rule, std::vector<DxfGroup>& out,
               const ItemOrigin* origin = nullptr)
{
    const size_t nk = kTo - kFrom;
    // The kept groups of each code, in order: the first not yet replaced, and each one's next.
    std::unordered_map<int, size_t> first;
    std::vector<size_t> next(nk, SIZE_MAX);
    for (size_t k = nk; k-- > 0;) {
        auto [it, added] = first.try_emplace(kept[kFrom + k].code, k);
        if (!added) {
            next[k] = it->second;
            it->second = k;
        }
    }
    // The runs: the model's replaces the file's unless they hold the same values.
    std::vector<size_t> ownRun, keptRun;
    for (size_t o = oFrom; o < oTo; ++o)
        if (rule(own[o].code) == KeptRule::kRun) ownRun.push_back(o);
    for (size_t k = 0; k < nk; ++k)
        if (rule(kept[kFrom + k].code) == KeptRule::kRun) keptRun.push_back(k);
    bool runSame = ownRun.size() == keptRun.size();
    for (size_t r = 0; runSame && r < ownRun.size(); ++r) runSame = SameGroup(own[ownRun[r]], kept[kFrom + keptRun[r]]);
    if (base && !runSame) {
        runSame = true; // the model's run as it was read: the file's stands
        for (size_t o : ownRun) runSame = runSame && SameGroup(own[o], base[o - oFrom]);
    }

    // A run of dictionary entries (a key, then its object) that changed: the file's entries
    // stay as read, in their order and with their codes, but for those the model no longer
    // holds; an entry the model added follows the entry the model writes before it. The
    // merged run stands in the model's place.
    const bool entries = !runSame && !keptRun.empty() && IsEntryRun(own, ownRun, 0) && IsEntryRun(kept, keptRun, kFrom);
    const size_t merged = own.size();
    if (entries)
        for (DxfGroup& g : MergeEntries(kept, kFrom, keptRun, own, ownRun)) own.push_back(std::move(g));

    std::vector<char> state(nk, kAsRead);
    std::vector<size_t> replacement(nk, SIZE_MAX);
    std::vector<std::vector<size_t>> after(nk + 1); // [0]: first; [k + 1]: after kept k
    size_t anchor = 0;
    if (!runSame)
        for (size_t k : keptRun) state[k] = kDropped;
    const size_t runAt = keptRun.empty() ? SIZE_MAX : keptRun.front();
    ItemGroups items = runSame || entries ? ItemGroups() : TakeItemGroups(kept, kFrom, keptRun, rule, state);
    for (size_t o = oFrom; o < oTo; ++o) {
        const int code = own[o].code;
        const KeptRule r = rule(code);
        if (r == KeptRule::kRun) {
            if (runSame || entries) continue; // the file's run is written as read, or the merged one
            if (runAt != SIZE_MAX) { // the model's run stands where the file's began
                items.add(kept, kFrom, own, o, origin, after[runAt]);
                anchor = runAt;
            } else {
                items.add(kept, kFrom, own, o, origin, after[anchor]);
            }
            continue;
        }
        auto it = first.find(code);
        size_t slot = it == first.end() ? SIZE_MAX : it->second;
        if (r == KeptRule::kStandIn) continue; // the file's value is written, or none
        while (slot != SIZE_MAX && state[slot] != kAsRead) slot = next[slot];
        const bool unchanged = base && SameGroup(own[o], base[o - oFrom]);
        if (slot == SIZE_MAX) {
            if (!unchanged) after[anchor].push_back(o);
            continue;
        }
        it->second = next[slot];
        anchor = slot + 1;
        if (unchanged || SameGroup(own[o], kept[kFrom + slot])) { // the file's text of the same value
            state[slot] = kKept;
            continue;
        }
        state[slot] = kReplaced;
        replacement[slot] = o;
    }
    // A kept group of a code the model decides and does not write goes, unless the model did
    // not write that code when the object was read either: then the model never held it (67 of
    // an attribute in a paper layout) and the file's stands.
    auto baseWrites = [&](int code) {
        if (!base) return true;
        for (size_t o = 0; o < oTo - oFrom; ++o)
            if (base[o].code == code) return true;
        return false;
    };
    for (size_t k = 0; k < nk; ++k)
        if (state[k] == kAsRead && rule(kept[kFrom + k].code) == KeptRule::kModel && baseWrites(kept[kFrom + k].code))
            state[k] = kDropped;
    if (entries)
        for (size_t o = merged; o < own.size(); ++o) after[runAt].push_back(o);
    items.finish(kept, kFrom, own);
    for (size_t o : after[0]) out.push_back(std::move(own[o]));
    for (size_t k = 0; k < nk; ++k) {
        if (state[k] == kReplaced) out.push_back(std::move(own[replacement[k]]));
        else if (state[k] == kAsRead || state[k] == kKept) out.push_back(kept[kFrom + k]);
        for (size_t o : after[k + 1]) out.push_back(std::move(own[o]));
    }
}

// Whether the groups [aFrom, aTo) of a and [bFrom, bTo) of b have the same codes in order.
bool SameCodes(const std::vector<DxfGroup>& a, size_t aFrom, size_t aTo, const std::vector<DxfGroup>& b, size_t bFrom,
               size_t bTo)
{
    if (aTo - aFrom != bTo - bFrom) return false;
    for (size_t i = 0; i < aTo - aFrom; ++i)
        if (a[aFrom + i].code != b[bFrom + i].code) return false;
    return true;
}

// A table cell's text stands in two places in newer files: its group 1 and the 302 of its value
// block (301 CELL_VALUE ... 304 ACVALUE_END). Where the merged cell (out from `from` on) holds a
// text other than the file's cell (kept [kFrom, kTo)), a 302 of its value block that held the
// file's text takes the new one, so that a reader of either place finds the same text.
void FollowCellText(const std::vector<DxfGroup>& kept, size_t kFrom, size_t kTo, std::vector<DxfGroup>& out, size_t from)
{
    auto first = [](const std::vector<DxfGroup>& g, size_t a, size_t b) -> const DxfGroup* {
        for (size_t i = a; i < b; ++i)
            if (g[i].code == 1) return &g[i];
        return nullptr;
    };
    const DxfGroup* was = first(kept, kFrom, kTo);
    const DxfGroup* now = first(out, from, out.size());
    if (!was || !now || was->text == now->text) return;
    const std::string text = now->text;
    bool value = false;
    for (size_t i = from; i < out.size(); ++i) {
        DxfGroup& g = out[i];
        if (g.code == 301) value = true;
        else if (g.code == 304) value = false;
        else if (value && g.code == 302 && g.text == was->text) {
            g.text = text;
            g.raw.clear();
        }
    }
}

// The items of a list whose places changed since the read (a table resized): the groups before
// the first item are merged with the file's, then each of the model's items with the file's
// item of its place as read (origin), where it had one; an item added is the model's alone.
// ks, os and bs: where the file's, the model's and the base's items begin, each list framed by
// the start of the groups before the first item and the end of the last.
template <class Rule>
void MergeMovedItems(const std::vector<DxfGroup>& kept, const std::vector<size_t>& ks, std::vector<DxfGroup>& own,
                     const std::vector<size_t>& os, const std::vector<DxfGroup>* base, const std::vector<size_t>& bs,
                     int itemCode, const Rule& rule, std::vector<DxfGroup>& out, const ItemOrigin& origin)
{
    // Base item j (the model's groups of the file's item j when it was read), where the model's
    // groups have its codes.
    auto baseOf = [&](size_t o0, size_t o1, size_t j) -> const DxfGroup* {
        if (!base || j + 1 >= bs.size()) return nullptr;
        return SameCodes(own, o0, o1, *base, bs[j], bs[j + 1]) ? base->data() + bs[j] : nullptr;
    };
    MergePart(kept, ks[0], ks[1], own, os[0], os[1], baseOf(os[0], os[1], 0), rule, out);
    const size_t fileItems = ks.size() - 2;
    for (size_t i = 1; i + 1 < os.size(); ++i) {
        const size_t j = origin(i - 1);
        if (j >= fileItems) {
            for (size_t o = os[i]; o < os[i + 1]; ++o) out.push_back(std::move(own[o]));
            continue;
        }
        const size_t at = out.size();
        MergePart(kept, ks[j + 1], ks[j + 2], own, os[i], os[i + 1], baseOf(os[i], os[i + 1], j + 1), rule, out);
        if (itemCode == 171) FollowCellText(kept, ks[j + 1], ks[j + 2], out, at); // a cell
    }
}

// Where the items of a list begin in [from, to): at each group of `code`.
std::vector<size_t> ItemStarts(const std::vector<DxfGroup>& g, size_t from, size_t to, int code)
{
    std::vector<size_t> at;
    for (size_t i = from; i < to; ++i)
        if (g[i].code == code) at.push_back(i);
    return at;
}

// A part whose list items begin at groups of `itemCode` (a table's cells): the groups before the
// first item, then each item, are merged with the file's of the same place when the model and
// the file have as many items, or the file fewer and the model as many as it had when read (the
// model's first items are then the file's); otherwise the model's items replace the file's (the
// rest of them, past the file's). `base` (null, or
// the model's groups of the part when the object was read) is used where its groups have the
// codes of the model's.
template <class Rule>
void MergeItems(const std::vector<DxfGroup>& kept, size_t kFrom, size_t kTo, std::vector<DxfGroup>& own, size_t oFrom,
                size_t oTo, const std::vector<DxfGroup>* base, size_t bFrom, size_t bTo, int itemCode, const Rule& rule,
                std::vector<DxfGroup>& out, const ItemOrigin* origin)
{
    if (!itemCode) { // one item: the whole part (its run's items placed by origin)
        const bool useBase = base && SameCodes(own, oFrom, oTo, *base, bFrom, bTo);
        MergePart(kept, kFrom, kTo, own, oFrom, oTo, useBase ? base->data() + bFrom : nullptr, rule, out, origin);
        return;
    }
    std::vector<size_t> ks = ItemStarts(kept, kFrom, kTo, itemCode), os = ItemStarts(own, oFrom, oTo, itemCode);
    std::vector<size_t> bs = base ? ItemStarts(*base, bFrom, bTo, itemCode) : std::vector<size_t>();
    ks.insert(ks.begin(), kFrom), ks.push_back(kTo);
    os.insert(os.begin(), oFrom), os.push_back(oTo);
    bs.insert(bs.begin(), bFrom), bs.push_back(bTo);
    if (origin && *origin) {
        MergeMovedItems(kept, ks, own, os, base, bs, itemCode, rule, out, *origin);
        return;
    }
    const bool items = ks.size() == os.size();
    const bool bases = base && bs.size() == os.size();
    // A damaged table holds fewer cells than its rows and columns: while the model holds as
    // many as when it was read (its size unchanged), its first cells are the file's, in order.
    const bool fewer = !items && bases && ks.size() < os.size();
    const size_t n = items ? os.size() - 1 : fewer ? ks.size() - 1 : 1;
    for (size_t i = 0; i < n; ++i) {
        const bool useBase = bases && SameCodes(own, os[i], os[i + 1], *base, bs[i], bs[i + 1]);
        const size_t at = out.size();
        MergePart(kept, ks[i], items || fewer ? ks[i + 1] : ks[1], own, os[i], os[i + 1],
                  useBase ? base->data() + bs[i] : nullptr, rule, out);
        if (i > 0 && itemCode == 171 && (items || fewer)) FollowCellText(kept, ks[i], ks[i + 1], out, at); // a cell
    }
    if (!items)
        for (size_t o = os[n]; o < oTo; ++o) out.push_back(std::move(own[o]));
}

bool IsIntegerCode(int code)
{
    const int type = acdbGroupCodeToType(code);
    return type == RTSHORT || type == RTLONG || vtGroupCodeIsInt64(code);
}

} // namespace

bool SameHeader(const std::vector<DxfGroup>& a, const std::vector<DxfGroup>& b)
{
    return ValuesOf(a) == ValuesOf(b);
}

bool SameGroup(const DxfGroup& a, const DxfGroup& b)
{
    if (a.code != b.code) return false;
    if (a.dim || b.dim) {
        if (!a.dim || !b.dim) return false;
        return a.pt[0] == b.pt[0] && a.pt[1] == b.pt[1] && a.pt[2] == b.pt[2];
    }
    if (a.text == b.text) return true;
    if (acdbGroupCodeToType(a.code) == RTREAL) return std::strtod(a.text.c_str(), nullptr) == std::strtod(b.text.c_str(), nullptr);
    if (IsIntegerCode(a.code)) return std::strtoll(a.text.c_str(), nullptr, 10) == std::strtoll(b.text.c_str(), nullptr, 10);
    return false;
}

namespace {

// The merge, each code of each part ruled by partRule(subclass, code).
template <class PartRule, class ItemCode>
std::vector<DxfGroup> Merge(const PartRule& partRule, const ItemCode& itemCode, const std::vector<DxfGroup>* base,
                            const std::vector<DxfGroup>& kept, std::vector<DxfGroup> own, const ItemOrigin* origin = nullptr)
{
    std::vector<DxfGroup> out;
    out.reserve(kept.size() + own.size());
    // The header: the model's, with other applications' 102 groups of the file after the handle.
    const size_t kh = HeaderLength(kept), oh = HeaderLength(own);
    // A header whose handle, reactors, extension dictionary and owner hold what the file's
    // holds is the file's, as read (its groups in their order, reactors in theirs).
    // A file's header that lacks what the model's holds (R12 records name no owner) is not.
    const bool headerAsRead = kh > 0 && ValuesOf(kept) == ValuesOf(own);
    size_t o = 0;
    if (headerAsRead) {
        out.insert(out.end(), kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(kh));
        o = oh;
    }
    while (o < oh && (own[o].code == 5 || own[o].code == 105)) out.push_back(std::move(own[o++]));
    for (size_t k = 0; k < kh && !headerAsRead; ++k) {
        if (kept[k].code != 102) continue;
        size_t end = k + 1;
        while (end < kh && kept[end].code != 102) ++end;
        const std::string& open = kept[k].text;
        if (open != "{ACAD_REACTORS" && open != "{ACAD_XDICTIONARY")
            for (size_t j = k; j <= end && j < kh; ++j) out.push_back(kept[j]);
        k = end;
    }
    for (; o < oh; ++o) out.push_back(std::move(own[o]));

    const std::vector<Part> keptParts = Parts(kept, kh), ownParts = Parts(own, oh);
    // A record that marks its entity's groups alone (a damaged one) holds its class's groups
    // in the entity's part, where the reader took them (AcDbEntity::vtReadSubclassGroups): it
    // is merged as one part too, so that the model's values take their places.
    const bool entityMarkerAlone = keptParts.size() == 2 && keptParts[1].name == "AcDbEntity" && ownParts.size() > 2;
    if (keptParts.size() == 1 || entityMarkerAlone) {
        // No subclass markers (a drawing of R12): one part, each code ruled by the model's part
        // that writes it (or names a rule for it).
        auto rule = [&](int code) {
            for (const Part& p : ownParts) {
                const KeptRule r = partRule(p.name, code);
                if (r != KeptRule::kKeep) return r;
            }
            return KeptRule::kKeep;
        };
        // The record stays as the file had it, without markers: a marker placed among groups
        // the model does not know would put them in the wrong subclass.
        size_t o2 = oh;
        for (size_t i = oh; i < own.size(); ++i)
            if (own[i].code != 100) own[o2++] = std::move(own[i]);
        own.resize(o2);
        std::vector<DxfGroup> flatBase;
        if (base)
            for (size_t i = HeaderLength(*base); i < base->size(); ++i)
                if ((*base)[i].code != 100) flatBase.push_back((*base)[i]);
        MergeItems(kept, kh, kept.size(), own, oh, own.size(), base ? &flatBase : nullptr, 0, flatBase.size(), 0, rule,
                   out, nullptr);
        return out;
    }
    std::vector<Part> baseParts;
    if (base) baseParts = Parts(*base, HeaderLength(*base));
    // Each model part to the file's next part of its marker.
    std::vector<size_t> match(ownParts.size(), SIZE_MAX);
    std::vector<std::vector<size_t>> unmatchedAfter(keptParts.size() + 1); // [0]: first; [k + 1]: after kept part k
    size_t searchFrom = 0, lastMatched = 0;
    for (size_t p = 0; p < ownParts.size(); ++p) {
        for (size_t k = searchFrom; k < keptParts.size(); ++k)
            if (keptParts[k].name == ownParts[p].name && (p == 0) == (k == 0)) {
                match[p] = k;
                break;
            }
        if (match[p] == SIZE_MAX) {
            unmatchedAfter[lastMatched].push_back(p);
            continue;
        }
        searchFrom = match[p] + 1;
        lastMatched = match[p] + 1;
    }
    std::vector<size_t> ownOf(keptParts.size(), SIZE_MAX);
    for (size_t p = 0; p < ownParts.size(); ++p)
        if (match[p] != SIZE_MAX) ownOf[match[p]] = p;
    // A model part that matches no part of the file, where the file holds a part that no model
    // part matches and that holds groups of the model part's codes (a misspelled subclass
    // marker, an embedded object's 101 where the model writes a subclass), is one the merge
    // cannot place: written beside the file's, both would be read at the next read and the
    // record would grow at every save. It is written once: the model's part in place of a
    // marked part, or the file's embedded object as read without the model's part.
    auto sharesCode = [&](const Part& kp, const Part& op) {
        for (size_t o = op.from; o < op.to; ++o) {
            if (own[o].code == 100 || own[o].code == 101) continue;
            for (size_t k = kp.from; k < kp.to; ++k)
                if (kept[k].code == own[o].code) return true;
        }
        return false;
    };
    std::vector<size_t> replacedBy(keptParts.size(), SIZE_MAX);
    std::vector<char> placed(ownParts.size(), 0); // written in a file part's place, or not at all
    for (size_t gap = 0; gap < unmatchedAfter.size(); ++gap)
        for (size_t p : unmatchedAfter[gap])
            for (size_t k = gap; k < keptParts.size() && ownOf[k] == SIZE_MAX; ++k) {
                if (k == 0 || replacedBy[k] != SIZE_MAX || !sharesCode(keptParts[k], ownParts[p])) continue;
                if (keptParts[k].name[0] != '\1') replacedBy[k] = p;
                placed[p] = 1;
                break;
            }
    // A model part left where it was follows the model part before it that took a file part's
    // place, as in the model's order: written before that part, it would be read back as the
    // record's first part and the model's parts would match the file's no more.
    std::vector<size_t> moved(unmatchedAfter.size(), 0); // how many lead each gap's list
    for (size_t gap = 0; gap < unmatchedAfter.size(); ++gap) {
        std::vector<size_t> stay;
        size_t after = SIZE_MAX; // the file part whose place the last model part before took
        for (size_t p : unmatchedAfter[gap]) {
            for (size_t k = 0; k < keptParts.size(); ++k)
                if (replacedBy[k] == p) after = k;
            if (placed[p] || after == SIZE_MAX || after + 1 <= gap) {
                stay.push_back(p);
                continue;
            }
            std::vector<size_t>& to = unmatchedAfter[after + 1]; // before the model parts that follow there
            to.insert(to.begin() + static_cast<std::ptrdiff_t>(moved[after + 1]++), p);
        }
        unmatchedAfter[gap] = std::move(stay);
    }
    auto emitOwn = [&](size_t p) {
        for (size_t i = ownParts[p].from; i < ownParts[p].to; ++i) out.push_back(std::move(own[i]));
    };
    for (size_t p : unmatchedAfter[0])
        if (!placed[p]) emitOwn(p);
    for (size_t k = 0; k < keptParts.size(); ++k) {
        const Part& kp = keptParts[k];
        if (replacedBy[k] != SIZE_MAX) {
            emitOwn(replacedBy[k]);
        } else if (ownOf[k] == SIZE_MAX) {
            out.insert(out.end(), kept.begin() + static_cast<std::ptrdiff_t>(kp.from), kept.begin() + static_cast<std::ptrdiff_t>(kp.to));
        } else {
            const size_t p = ownOf[k];
            const Part& op = ownParts[p];
            auto rule = [&](int code) { return partRule(op.name, code); };
            const bool useBase = baseParts.size() == ownParts.size() && baseParts[p].name == op.name;
            MergeItems(kept, kp.from, kp.to, own, op.from, op.to, useBase ? base : nullptr, useBase ? baseParts[p].from : 0,
                       useBase ? baseParts[p].to : 0, itemCode(op.name), rule, out, origin);
        }
        for (size_t p : unmatchedAfter[k + 1])
            if (!placed[p]) emitOwn(p);
    }
    return out;
}

} // namespace

std::vector<std::string> LongTextPieces(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t at = 0;
    while (text.size() - at > 250) {
        size_t cut = at + 250;
        while (cut > at && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        if (cut == at) cut = at + 250; // no character starts there: bytes as they come
        pieces.push_back(text.substr(at, cut - at));
        at = cut;
    }
    pieces.push_back(text.substr(at));
    return pieces;
}

namespace {

// An attribute (or definition) of several lines holds its text twice: in its own group 1 and in
// its embedded multi-line text (the part after its 101). Where the merged record's text is not
// the file's, the embedded text's groups 1 and 3 give way to the new text, split as a
// multi-line text's, so that a reader of either place finds the same text.
void FollowEmbeddedText(const std::vector<DxfGroup>& kept, std::vector<DxfGroup>& out)
{
    auto textOf = [](const std::vector<DxfGroup>& g) -> const DxfGroup* {
        for (const DxfGroup& x : g) {
            if (x.code == 101) break;
            if (x.code == 1) return &x;
        }
        return nullptr;
    };
    const DxfGroup* was = textOf(kept);
    const DxfGroup* now = textOf(out);
    if (!was || !now || was->text == now->text) return;
    const std::string text = now->text;
    size_t from = 0;
    while (from < out.size() && out[from].code != 101) ++from;
    if (from == out.size()) return;
    size_t to = from + 1;
    while (to < out.size() && out[to].code != 100 && out[to].code != 101) ++to;
    std::vector<DxfGroup> part;
    bool placed = false;
    for (size_t i = from + 1; i < to; ++i) {
        if (out[i].code != 1 && out[i].code != 3) {
            part.push_back(std::move(out[i]));
            continue;
        }
        if (placed) continue;
        placed = true;
        const std::vector<std::string> pieces = LongTextPieces(text);
        for (size_t k = 0; k < pieces.size(); ++k) {
            DxfGroup g;
            g.code = k + 1 < pieces.size() ? 3 : 1;
            g.text = pieces[k];
            part.push_back(std::move(g));
        }
    }
    if (!placed) return;
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(from + 1), out.begin() + static_cast<std::ptrdiff_t>(to));
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(from + 1), std::make_move_iterator(part.begin()),
               std::make_move_iterator(part.end()));
}

} // namespace

namespace {

// What the model wrote when obj was read, where it keeps that (DxfKept.h): table styles and table
// heads from the read on, other objects from their first open for write. Null while it is as read.
const KeptGroups* ReadBaseOf(const AcDbObject& obj)
{
    const AcDbTableStyle* style = AcDbTableStyle::cast(&obj);
    const AcDbSymbolTable* head = style ? nullptr : AcDbSymbolTable::cast(&obj);
    const KeptGroups* readBase = style ? style->vtKeptBase() : head ? head->vtKeptBase() : nullptr;
    return readBase ? readBase : obj.vtReadBase();
}

template <class Group> DxfGroup ToGroup(const Group& g)
{
    if constexpr (std::is_same_v<Group, DxfGroup>) {
        return g;
    } else {
        DxfGroup out;
        out.code = g.code;
        out.dim = g.dim;
        out.text = g.text;
        for (int k = 0; k < 3; ++k) out.pt[k] = g.pt[k];
        out.raw = g.raw;
        return out;
    }
}

// KeepFileOwner (DxfKept.h), of kept groups or of their views.
template <class Group> void KeepOwnerOf(const std::vector<Group>& kept, std::vector<DxfGroup>& own)
{
    const ObjectHeader kh = ReadObjectHeader(kept), oh = ReadObjectHeader(own);
    if (kh.handle == ObjectHeader::kNone || oh.owner == ObjectHeader::kNone) return;
    if (kh.owner != ObjectHeader::kNone) own[oh.owner] = ToGroup(kept[kh.owner]);
    else own.erase(own.begin() + static_cast<std::ptrdiff_t>(oh.owner));
}

template <class Group> void KeepPlacedOwner(const AcDbObject& obj, const std::vector<Group>& kept, std::vector<DxfGroup>& own)
{
    const AcDbDatabase* db = obj.database();
    if (!db || db->vtFileVersion().empty()) return;
    const auto placed = db->vtPlacedOwners().find(obj.objectId().handle().value());
    if (placed != db->vtPlacedOwners().end() && placed->second == obj.ownerId()) KeepOwnerOf(kept, own);
}

// The owner group of the model's header (`own`) as the file's record (`kept`) had it where the
// file's stands (KeepFileOwner; an attribute's that names its reference's owner).
template <class Group> void FileOwnerOf(const AcDbObject& obj, const std::vector<Group>& kept, std::vector<DxfGroup>& own)
{
    // An attribute whose record names its reference's owner as its own (as some writers put
    // it) keeps that owner group while the reference is still there.
    if (AcDbAttribute::cast(&obj)) {
        const ObjectHeader kh = ReadObjectHeader(kept), oh = ReadObjectHeader(own);
        const AcDbObjectId ref = obj.ownerId();
        const AcDbObject* r = ref.isValid() ? ref.stub()->obj : nullptr;
        if (r && kh.owner != ObjectHeader::kNone && oh.owner != ObjectHeader::kNone &&
            HandleValue(kept[kh.owner].text) == r->ownerId().handle().value())
            own[oh.owner] = ToGroup(kept[kh.owner]);
    }
    KeepPlacedOwner(obj, kept, own);
}

// Whether obj's record is written as its kept groups, each as read, given the model's header
// (`own`, its owner as FileOwnerOf leaves it): an object whose model is as it was read, in a
// drawing saved in the format it was read in, is its record as read: every group, in its order,
// with its text (a dictionary writes its entries of objects the save writes, which the merge
// decides).
template <class Group> bool StandsAsRead(const AcDbObject& obj, const std::vector<Group>& kept, const std::vector<DxfGroup>& own)
{
    const AcDbDatabase* db = obj.database();
    return obj.vtAsRead() && db && !db->vtFileVersion().empty() && !ReadBaseOf(obj) && !AcDbDictionary::cast(&obj) &&
           ValuesOf(kept) == ValuesOf(own);
}

} // namespace

bool KeptStandsAsRead(const AcDbObject& obj, const std::vector<DxfGroupView>& kept, std::vector<DxfGroup>& scratch)
{
    const AcDbDatabase* db = obj.database();
    if (kept.empty() || !obj.vtAsRead() || !db || db->vtFileVersion().empty()) return false;
    AcDbDxfFiler f(obj.database());
    scratch.clear();
    f.groups().swap(scratch); // its room reused, record after record
    obj.AcDbObject::dxfOutFields(&f); // the header alone: every class writes it so
    f.groups().swap(scratch);
    FileOwnerOf(obj, kept, scratch);
    return StandsAsRead(obj, kept, scratch);
}

std::vector<DxfGroup> MergeKeptGroups(const AcDbObject& obj, const std::vector<DxfGroup>& kept, std::vector<DxfGroup> own)
{
    auto rule = [&obj](const std::string& subclass, int code) { return obj.vtKeptRule(subclass, code); };
    const AcDbTable* table = AcDbTable::cast(&obj);
    const KeptGroups* readBase = ReadBaseOf(obj);
    FileOwnerOf(obj, kept, own);
    if (StandsAsRead(obj, kept, own)) return kept;
    // What the model wrote when the object was read: taken when it was first opened for write
    // (or when it was read, for table styles and table heads), or what it writes now while it
    // is as read.
    std::vector<DxfGroup> asRead;
    if (readBase) {
        asRead = readBase->groups();
    } else if (obj.vtAsRead()) {
        if (AcDbDictionary::cast(&obj)) {
            // Its entries as the model holds them, whether the save writes their objects or not
            // (an entry of an object left out is left out: a change).
            AcDbDxfFiler f(obj.database());
            DatabaseAccess::setFiling(&obj, true);
            obj.dxfOutFields(&f);
            DatabaseAccess::setFiling(&obj, false);
            asRead = std::move(f.groups());
        } else {
            asRead = own;
        }
    }
    const std::vector<DxfGroup>* base = readBase || obj.vtAsRead() ? &asRead : nullptr;
    // A table's cells are merged cell by cell.
    if (table) { // its cells, each with the file's cell of its place as read
        const ItemOrigin origin = [table](size_t cell) { return table->vtReadCell(cell); };
        return Merge(rule, AcDbTable::vtKeptItemCode, base, kept, std::move(own), table->vtResized() ? &origin : nullptr);
    }
    // A light-weight polyline's vertices, each with the groups of its vertex as read.
    const AcDbPolyline* polyline = AcDbPolyline::cast(&obj);
    const ItemOrigin vertexOrigin = [polyline](size_t v) { return polyline->vtReadVertex(v); };
    std::vector<DxfGroup> out =
        Merge(rule, [](const std::string&) { return 0; }, base, kept, std::move(own), polyline ? &vertexOrigin : nullptr);
    if (AcDbText::cast(&obj)) FollowEmbeddedText(kept, out); // attributes and definitions of several lines
    return out;
}

std::vector<DxfGroup> MergeKeptGroups(const KeptRuleOf& rule, const std::vector<DxfGroup>& kept, std::vector<DxfGroup> own)
{
    return Merge(rule, [](const std::string&) { return 0; }, nullptr, kept, std::move(own));
}

void KeepFileOwner(const std::vector<DxfGroup>& kept, std::vector<DxfGroup>& own)
{
    KeepOwnerOf(kept, own);
}

void KeepFileOwner(const AcDbObject& obj, const std::vector<DxfGroup>& kept, std::vector<DxfGroup>& own)
{
    KeepPlacedOwner(obj, kept, own);
}

void KeepReadGroups(const AcDbObject* obj, AcDbDatabase* db, KeptGroups& base)
{
    AcDbDxfFiler f(db);
    obj->dxfOutFields(&f);
    base = f.groups();
}

void DxfOutKept(const AcDbObject* obj, AcDbDxfFiler* filer)
{
    std::vector<DxfGroup>& groups = filer->groups();
    const size_t from = groups.size();
    obj->dxfOutFields(filer);
    if (obj->vtKept().empty()) return;
    std::vector<DxfGroup> kept = obj->vtKept().groups();
    dxf::followRenames(obj->database(), dxf::typeName(obj), AcDbEntity::cast(obj) != nullptr, kept);
    std::vector<DxfGroup> own(std::make_move_iterator(groups.begin() + static_cast<std::ptrdiff_t>(from)),
                              std::make_move_iterator(groups.end()));
    groups.resize(from);
    for (DxfGroup& g : MergeKeptGroups(*obj, kept, std::move(own))) groups.push_back(std::move(g));
}

// ---- packed groups ---------------------------------------------------------------------------

namespace {
// A group's head: its code (two bytes), then a byte of its point's dimension (bits 0-1) and of
// which coordinates follow (bits 2-4: pt[0], pt[1], pt[2] not zero) and whether raw bytes do
// (bit 5), then the text's length.
constexpr unsigned char kCoordinate = 4;
constexpr unsigned char kRaw = 32;

void putLength(std::string& out, size_t n)
{
    while (n >= 0x80) {
        out.push_back(static_cast<char>((n & 0x7f) | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<char>(n));
}

size_t getLength(const char*& p)
{
    size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = static_cast<unsigned char>(*p++);
        n |= static_cast<size_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return n;
    }
}

size_t lengthBytes(size_t n)
{
    size_t k = 1;
    while (n >= 0x80) { n >>= 7; ++k; }
    return k;
}

// Reads the group at p into v, its texts where they are kept, and answers the byte after it.
const char* readView(const char* p, DxfGroupView& v)
{
    int16_t code;
    std::memcpy(&code, p, sizeof code);
    p += sizeof code;
    const unsigned char flags = static_cast<unsigned char>(*p++);
    const size_t n = getLength(p);
    v.code = code;
    v.dim = flags & 3;
    v.text = std::string_view(p, n);
    p += n;
    for (int k = 0; k < 3; ++k) {
        v.pt[k] = 0;
        if (flags & (kCoordinate << k)) {
            std::memcpy(&v.pt[k], p, sizeof(double));
            p += sizeof(double);
        }
    }
    v.raw = {};
    if (flags & kRaw) {
        const size_t r = getLength(p);
        v.raw = std::string_view(p, r);
        p += r;
    }
    return p;
}

// Reads the group at p into g (when g is not null) and answers the byte after it.
const char* readGroup(const char* p, DxfGroup* g)
{
    int16_t code;
    std::memcpy(&code, p, sizeof code);
    p += sizeof code;
    const unsigned char flags = static_cast<unsigned char>(*p++);
    const size_t n = getLength(p);
    if (g) {
        g->code = code;
        g->dim = flags & 3;
        g->text.assign(p, n);
    }
    p += n;
    for (int k = 0; k < 3; ++k)
        if (flags & (kCoordinate << k)) {
            if (g) std::memcpy(&g->pt[k], p, sizeof(double));
            p += sizeof(double);
        }
    if (flags & kRaw) {
        const size_t r = getLength(p);
        if (g) g->raw.assign(p, r);
        p += r;
    }
    return p;
}
} // namespace

KeptGroups& KeptGroups::operator=(const std::vector<DxfGroup>& groups)
{
    size_t size = 0;
    for (const DxfGroup& g : groups) {
        size += sizeof(int16_t) + 1 + lengthBytes(g.text.size()) + g.text.size();
        if (!g.raw.empty()) size += lengthBytes(g.raw.size()) + g.raw.size();
        for (double c : g.pt)
            if (c != 0 || std::signbit(c)) size += sizeof(double);
    }
    std::string bytes;
    bytes.reserve(size);
    for (const DxfGroup& g : groups) {
        const int16_t code = static_cast<int16_t>(g.code);
        bytes.append(reinterpret_cast<const char*>(&code), sizeof code);
        unsigned char flags = static_cast<unsigned char>(g.dim & 3);
        for (int k = 0; k < 3; ++k)
            if (g.pt[k] != 0 || std::signbit(g.pt[k])) flags |= static_cast<unsigned char>(kCoordinate << k);
        if (!g.raw.empty()) flags |= kRaw;
        bytes.push_back(static_cast<char>(flags));
        putLength(bytes, g.text.size());
        bytes.append(g.text);
        for (int k = 0; k < 3; ++k)
            if (flags & (kCoordinate << k)) bytes.append(reinterpret_cast<const char*>(&g.pt[k]), sizeof(double));
        if (flags & kRaw) {
            putLength(bytes, g.raw.size());
            bytes.append(g.raw);
        }
    }
    m_bytes = std::move(bytes);
    return *this;
}

template <class F> void KeptGroups::each(F&& f) const
{
    const char* p = m_bytes.data();
    const char* end = p + m_bytes.size();
    while (p < end) {
        int16_t code;
        std::memcpy(&code, p, sizeof code);
        const char* next = readGroup(p, nullptr);
        if (!f(code, p, next)) return;
        p = next;
    }
}

std::vector<DxfGroup> KeptGroups::groups() const
{
    std::vector<DxfGroup> out;
    const char* p = m_bytes.data();
    const char* end = p + m_bytes.size();
    while (p < end) p = readGroup(p, &out.emplace_back());
    return out;
}

void KeptGroups::views(std::vector<DxfGroupView>& out) const
{
    out.clear();
    const char* p = m_bytes.data();
    const char* end = p + m_bytes.size();
    while (p < end) p = readView(p, out.emplace_back());
}

bool KeptGroups::has(int code) const
{
    bool found = false;
    each([&](int c, const char*, const char*) { return !(found = c == code); });
    return found;
}

bool KeptGroups::hasIn(int first, int last) const
{
    bool found = false;
    each([&](int c, const char*, const char*) { return !(found = c >= first && c <= last); });
    return found;
}

void KeptGroups::drop(int code)
{
    std::string kept;
    each([&](int c, const char* from, const char* to) {
        if (c != code) kept.append(from, to);
        return true;
    });
    if (kept.size() != m_bytes.size()) m_bytes = std::move(kept);
}

} // namespace vt::arx

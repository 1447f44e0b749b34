// acedPrompts.cpp: output, prompts and selection sets of the host's command line.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <map>
#include <set>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbProxyObject.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"

using namespace vt::host;

namespace {

// Entities whose extents lie inside the window of two corners.
std::vector<AcDbObjectId> inWindow(AcApDocument* doc, const double a[3], const double b[3])
{
    // The two corners may come in either order: 5,0 and 1,4 give x from 1 to 5 and y from 0 to 4.
    // Z is not looked at.
    double x0 = std::min(a[0], b[0]), x1 = std::max(a[0], b[0]);
    double y0 = std::min(a[1], b[1]), y1 = std::max(a[1], b[1]);
    std::vector<AcDbObjectId> out;
    for (const AcDbObjectId& id : CurrentSpaceEntities(doc)) {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
        AcDbExtents ext;
        // Extents must lie wholly inside, edges included, so an entity that only crosses the
        // window is not taken. One whose extents cannot be had is passed over.
        if (e->getGeomExtents(ext) == Acad::eOk && ext.minPoint().x >= x0 && ext.maxPoint().x <= x1 &&
            ext.minPoint().y >= y0 && ext.maxPoint().y <= y1)
            out.push_back(id);
        // Reached whether or not the entity was taken, so each successful open has its close.
        e->close();
    }
    return out;
}

// Whether the entity is a layout's own viewport (a VIEWPORT of id 1), the sheet the layout
// shows, which no selection takes.
bool IsOverallViewport(const AcDbEntity* e)
{
    const AcDbProxyEntity* p = AcDbProxyEntity::cast(e);
    // The viewport is recognised as a proxy that kept its original type name; an entity that is no
    // proxy makes the cast null and is an ordinary one.
    if (!p || p->originalDxfName() != "VIEWPORT") return false;
    for (const vt::arx::DxfGroup& g : p->vtRaw())
        if (g.code == 69) return std::atol(g.text.c_str()) == 1;
    return false;
}

// What ALL selects: the current space's entities, but a layout's own viewport and what stands
// on a frozen or a locked layer, as CAD programs leave them out; `leftOut` says what was left
// out ("" when nothing was).
std::vector<AcDbObjectId> AllSelectable(AcApDocument* doc, std::string& leftOut)
{
    std::vector<AcDbObjectId> out;
    size_t viewports = 0, frozen = 0, locked = 0;
    // Filled by flagsOf as layers turn up, so a layer record is opened once however many entities
    // stand on it.
    std::map<std::string, int> layerFlags; // by name: 1 frozen, 4 locked
    AcDbLayerTable* layers = nullptr;
    // Without a layer table every layer reads as neither frozen nor locked, and ALL still answers.
    if (doc->database()->getLayerTable(layers, AcDb::kForRead) != Acad::eOk) layers = nullptr;
    auto flagsOf = [&](const std::string& name) {
        auto it = layerFlags.find(name);
        if (it != layerFlags.end()) return it->second;
        int flags = 0;
        AcDbLayerTableRecord* layer = nullptr;
        // A layer name that the table does not hold keeps the flags 0, so its entities stay
        // selectable.
        if (layers && layers->getAt(name.c_str(), layer, AcDb::kForRead) == Acad::eOk) {
            flags = (layer->isFrozen() ? 1 : 0) | (layer->isLocked() ? 4 : 0);
            layer->close();
        }
        return layerFlags[name] = flags;
    };
    for (const AcDbObjectId& id : CurrentSpaceEntities(doc)) {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
        const bool viewport = IsOverallViewport(e);
        // The layout's own viewport is left out whatever its layer, so its layer is not looked up
        // and it is counted once, as a viewport.
        const int flags = viewport ? 0 : flagsOf(e->layer());
        e->close();
        // The order of the tests keeps the counts apart: a layer both frozen and locked has the
        // flags 5 and its entities count as frozen only.
        if (viewport) ++viewports;
        else if (flags & 1) ++frozen;
        else if (flags & 4) ++locked;
        else out.push_back(id);
    }
    if (layers) layers->close();
    leftOut.clear();
    auto say = [&](size_t n, const std::string& what) {
        // A zero count adds nothing, so leftOut stays empty when all were taken. One viewport and
        // two locked entities give "1 layout viewport, 2 on a locked layer".
        if (!n) return;
        leftOut += (leftOut.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    };
    say(viewports, viewports == 1 ? "layout viewport" : "layout viewports");
    say(frozen, "on a frozen layer");
    say(locked, "on a locked layer");
    return out;
}

// Applies the type filter to one entity. A null filter passes everything, groups other than 0 are
// skipped, and each group 0 must equal the entity's DXF name, in either case.
bool passes(const AcDbObjectId& id, const resbuf* filter)
{
    for (const resbuf* rb = filter; rb; rb = rb->rbnext) {
        if (rb->restype != 0 || !rb->resval.rstring) continue;
        AcRxClass* cls = id.objectClass();
        if (!cls || strcasecmp(cls->dxfName(), rb->resval.rstring) != 0) return false;
    }
    return true;
}

// A selection in the order picked, each entity once.
struct Picked {
    std::vector<AcDbObjectId> ids;
    // Mirrors ids for a quick test of what was already picked; ids alone keeps the order. add must
    // be used for both to stay in step.
    std::set<AcDbObjectId> seen;
    void add(const AcDbObjectId& id)
    {
        if (seen.insert(id).second) ids.push_back(id);
    }
};

// The counterpart of Picked::add for a stored set, which is a plain vector with no record of what
// was seen; it scans the whole set for each addition.
void addUnique(std::vector<AcDbObjectId>& set, const AcDbObjectId& id)
{
    for (const AcDbObjectId& s : set)
        if (s == id) return;
    set.push_back(id);
}

// Gives the set a fresh number, which becomes the first word of its ads_name. The set stays in the
// host's table until acedSSFree erases that number.
int64_t storeSet(Host::Impl& h, std::vector<AcDbObjectId> ids)
{
    int64_t n = h.nextSelectionSet++;
    h.selectionSets[n] = std::move(ids);
    return n;
}

} // namespace

int acutPrintf(const ACHAR* format, ...)
{
    // Formats in two passes, one to measure and one to write, then prints through the current
    // host, or to standard output when there is none.
    if (!format) return 0;
    va_list ap;
    va_start(ap, format);
    va_list copy;
    // The measuring pass uses up the argument list it is given, so it gets a copy and the original
    // stays fresh for the writing pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        // One character more than the text, because vsnprintf also writes a terminator; the second
        // resize takes it off again.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&text[0], text.size(), format, ap);
        text.resize(static_cast<size_t>(n));
    }
    va_end(ap);
    if (Host::Impl* h = CurrentImpl())
        h->print(text);
    else
        std::fwrite(text.data(), 1, text.size(), stdout);
    // A format error makes n negative; nothing was formatted then, and the caller is told 0
    // characters.
    return n < 0 ? 0 : n;
}

void acedPostCommandPrompt()
{
    // Only ends an unfinished line, so calling it twice in a row adds no blank line.
    if (Host::Impl* h = CurrentImpl())
        if (!h->transcript.empty() && h->transcript.back() != '\n') h->print("\n");
}

int acedGetPoint(const ads_point pt, const ACHAR* prompt, ads_point result)
{
    (void)pt;
    Host::Impl* h = CurrentImpl();
    if (!h || !h->cur()) return RTERROR;
    // Asks again until the answer reads as a point; empty input or a cancel leaves with the
    // prompt's own code and result untouched.
    for (;;) {
        std::string answer;
        int rc = h->prompt(prompt ? prompt : "\nSpecify point: ", answer, true, vt::win32::CommandPromptKind::Point);
        if (rc != RTNORM) return rc;
        double p[3];
        if (ParsePoint(answer, p)) {
            for (int i = 0; i < 3; ++i) result[i] = p[i];
            return RTNORM;
        }
        h->print("Invalid point.\n");
    }
}

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufLen)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !result || bufLen == 0) return RTERROR;
    std::string answer;
    // The third argument says whether a blank ends the answer, so it is the reverse of cronly.
    int rc = h->prompt(prompt ? prompt : "", answer, cronly == 0, vt::win32::CommandPromptKind::String);
    // Empty input is not an error here: it goes on with an empty answer and returns RTNORM with an
    // empty text.
    if (rc == RTCAN) return RTCAN;
    // The terminator needs a place too: with bufLen 133, 132 characters fit and 133 are refused,
    // before anything is written to result.
    if (answer.size() >= bufLen) {
        h->print("The text is too long.\n");
        return RTERROR;
    }
    std::memcpy(result, answer.c_str(), answer.size() + 1);
    return RTNORM;
}

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result)
{
    return acedGetString(cronly, prompt, result, 133);
}

int acedGetReal(const ACHAR* prompt, ads_real* result)
{
    Host::Impl* h = CurrentImpl();
    if (!h) return RTERROR;
    for (;;) {
        std::string answer;
        int rc = h->prompt(prompt ? prompt : "", answer, true, vt::win32::CommandPromptKind::Number);
        if (rc != RTNORM) return rc;
        char* end = nullptr;
        double v = std::strtod(answer.c_str(), &end);
        // The number must reach the end of the answer: "2.5" is taken, "2.5mm" is asked again.
        if (end && *end == '\0') {
            *result = v;
            return RTNORM;
        }
        h->print("Requires numeric value.\n");
    }
}

int acedGetInt(const ACHAR* prompt, int* result)
{
    Host::Impl* h = CurrentImpl();
    if (!h) return RTERROR;
    for (;;) {
        std::string answer;
        int rc = h->prompt(prompt ? prompt : "", answer, true, vt::win32::CommandPromptKind::Number);
        if (rc != RTNORM) return rc;
        char* end = nullptr;
        long v = std::strtol(answer.c_str(), &end, 10);
        // The limits are those of a 16-bit integer. A number too large for strtol comes back as
        // the largest or smallest long and fails the same test; "12.5" fails because reading stops
        // at the point.
        if (end && *end == '\0' && v >= -32768 && v <= 32767) {
            *result = static_cast<int>(v);
            return RTNORM;
        }
        h->print("Requires an integer between -32768 and 32767.\n");
    }
}

int acedEntSel(const ACHAR* str, ads_name entres, ads_point ptres)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !h->cur()) return RTERROR;
    for (;;) {
        std::string answer;
        int rc = h->prompt(str ? str : "\nSelect object: ", answer, true, vt::win32::CommandPromptKind::Entity);
        if (rc == RTNONE) return RTERROR; // nothing picked
        if (rc != RTNORM) return rc;
        AcDbObjectId id;
        if (Upper(answer) == "L") {
            std::vector<AcDbObjectId> all = CurrentSpaceEntities(h->cur());
            // In an empty space id stays null, so "L" ends in the invalid-selection message and a
            // new prompt.
            if (!all.empty()) id = all.back();
        } else {
            id = EntityByHandle(h->cur(), answer);
        }
        if (!id.isNull()) {
            acdbGetAdsName(entres, id);
            // Entities are named, not pointed at, so there is no pick point and the origin is
            // given.
            ptres[0] = ptres[1] = ptres[2] = 0;
            return RTNORM;
        }
        h->print("*Invalid selection*\n");
    }
}

int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss)
{
    (void)pt2;
    Host::Impl* h = CurrentImpl();
    if (!h || !h->cur()) return RTERROR;
    AcApDocument* doc = h->cur();
    Picked picked;
    // An alias: what the modes below add to chosen is what picked holds, and it is moved into the
    // stored set at the end.
    std::vector<AcDbObjectId>& chosen = picked.ids;
    std::string mode = str ? Upper(str) : "";
    while (!mode.empty() && mode[0] == '_') mode.erase(0, 1);
    if (mode == "A") {
        // Filled by AllSelectable but not printed in this mode; only the interactive ALL reports
        // what was left out.
        std::string leftOut;
        for (const AcDbObjectId& id : AllSelectable(doc, leftOut))
            if (passes(id, filter)) chosen.push_back(id);
    } else if (mode == "X") {
        // Unlike "A", this mode also takes entities on frozen and locked layers and the layout's
        // own viewport, yet still only those of the current space.
        for (const AcDbObjectId& id : CurrentSpaceEntities(doc))
            if (passes(id, filter)) chosen.push_back(id);
    } else if (mode.empty() || mode == ":$") {
        h->endSelectionNext = false;
        std::string promptText = "\nSelect objects: ";
        if (mode == ":$" && pt1) {
            // pt1 holds two prompts, for adding and for removing; only the first is used, as
            // nothing is removed here.
            const ACHAR* const* prompts = static_cast<const ACHAR* const*>(pt1);
            if (prompts[0]) promptText = prompts[0];
        }
        for (;;) {
            std::string answer;
            int rc = h->prompt(promptText, answer, true, vt::win32::CommandPromptKind::Selection);
            // A cancel drops all picks so far; no set has been stored yet, so there is nothing to
            // free.
            if (rc == RTCAN) return RTCAN;
            if (rc == RTNONE) break;
            std::string up = Upper(answer);
            std::vector<AcDbObjectId> found;
            std::string leftOut;
            if (up == "ALL") {
                found = AllSelectable(doc, leftOut);
            } else if (up == "L") {
                std::vector<AcDbObjectId> all = CurrentSpaceEntities(doc);
                if (!all.empty()) found.push_back(all.back());
            } else if (up == "W") {
                std::string a, b;
                double p1[3], p2[3];
                // A cancelled or unreadable corner ends the whole selection, not just this window.
                if (h->prompt("Specify first corner: ", a, true, vt::win32::CommandPromptKind::Point) != RTNORM || !ParsePoint(a, p1)) return RTCAN;
                if (h->prompt("Specify opposite corner: ", b, true, vt::win32::CommandPromptKind::Point) != RTNORM || !ParsePoint(b, p2)) return RTCAN;
                found = inWindow(doc, p1, p2);
            } else {
                AcDbObjectId id = EntityByHandle(doc, answer);
                if (id.isNull()) {
                    h->print("*Invalid selection*\n");
                    continue;
                }
                found.push_back(id);
            }
            int added = 0;
            // added counts what passed the filter, also entities picked before: the same handle
            // given twice prints "1 found" twice but is held once.
            for (const AcDbObjectId& id : found)
                if (passes(id, filter)) {
                    picked.add(id);
                    ++added;
                }
            h->print(std::to_string(added) + " found\n");
            if (!leftOut.empty()) h->print("Left out: " + leftOut + "\n");
        }
    } else {
        return RTERROR;
    }
    // An empty result makes no set, so after RTERROR the caller has nothing to free.
    if (chosen.empty()) return RTERROR;
    ss[0] = storeSet(*h, std::move(chosen));
    ss[1] = 0;
    return RTNORM;
}

int acedSSFree(const ads_name sname)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !sname) return RTERROR;
    // erase answers how many sets it removed, so freeing the same set twice gives RTERROR the
    // second time.
    return h->selectionSets.erase(sname[0]) ? RTNORM : RTERROR;
}

int acedSSLength(const ads_name sname, int32_t* len)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !sname || !len) return RTERROR;
    auto it = h->selectionSets.find(sname[0]);
    if (it == h->selectionSets.end()) return RTERROR;
    *len = static_cast<int32_t>(it->second.size());
    return RTNORM;
}

int acedSSName(const ads_name ss, int32_t i, ads_name entres)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !ss) return RTERROR;
    auto it = h->selectionSets.find(ss[0]);
    // Indexes start at 0: a set of three answers 0 to 2. Past the end gives RTERROR, which a
    // caller can use to stop a loop.
    if (it == h->selectionSets.end() || i < 0 || static_cast<size_t>(i) >= it->second.size()) return RTERROR;
    acdbGetAdsName(entres, it->second[static_cast<size_t>(i)]);
    return RTNORM;
}

int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !result) return RTERROR;
    AcDbObjectId id;
    // A null ename is allowed and leaves id null; a name that resolves to no entity is refused
    // before any set is changed.
    if (ename && acdbGetObjectId(id, ename) != Acad::eOk) return RTERROR;
    if (sname) {
        auto it = h->selectionSets.find(sname[0]);
        if (it == h->selectionSets.end()) return RTERROR;
        // The given set is changed in place and result names that same set; an entity already in
        // it is not added again.
        if (!id.isNull()) addUnique(it->second, id);
        result[0] = sname[0];
        result[1] = 0;
        return RTNORM;
    }
    // With no set given a new one is stored, empty when there was no entity either; the caller
    // frees it with acedSSFree.
    std::vector<AcDbObjectId> ids;
    if (!id.isNull()) ids.push_back(id);
    result[0] = storeSet(*h, std::move(ids));
    result[1] = 0;
    return RTNORM;
}

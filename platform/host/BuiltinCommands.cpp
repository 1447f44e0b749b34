// BuiltinCommands.cpp: the host's own drawing commands (LINE, ERASE, OOPS, COPY, MOVE, MTEXT,
// INSERT, ZOOM, REDRAW) and the script-only commands that stand for mouse actions.
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbProxyObject.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DrawingLinks.h"
#include "platform/arx/EntityGeometry.h"
#include "platform/host/AcApStatusBar.h"
#include "platform/host/AcEdUIContext.h"
#include "platform/host/AcadWinApp.h"
#include "platform/host/EndSignals.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"
#include "platform/mfc/CControlBar.h"
#include "platform/host/AcadFrame.h"
#include "platform/win32/display.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/mnemonic.h"
#include "platform/win32/path_map.h"

namespace vt::host {

BuiltinResult FileNew(Host::Impl& h);
BuiltinResult FileOpen(Host::Impl& h);
BuiltinResult FileQsave(Host::Impl& h);
BuiltinResult FileSave(Host::Impl& h);
BuiltinResult FileSaveAs(Host::Impl& h);
BuiltinResult FileClose(Host::Impl& h);
BuiltinResult FileQuit(Host::Impl& h);
BuiltinResult AppArx(Host::Impl& h);
BuiltinResult AppAppload(Host::Impl& h);
BuiltinResult VtAutosave(Host::Impl& h);
BuiltinResult ViewPngout(Host::Impl& h);
BuiltinResult ViewSnap(Host::Impl& h);
BuiltinResult WindowClick(Host::Impl& h);
BuiltinResult WindowType(Host::Impl& h);
BuiltinResult WindowKey(Host::Impl& h);
BuiltinResult WindowSnap(Host::Impl& h);
BuiltinResult WindowWaitDrop(Host::Impl& h);
BuiltinResult SpaceTilemode(Host::Impl& h);
BuiltinResult SpaceModel(Host::Impl& h);
BuiltinResult SpaceLayout(Host::Impl& h);

namespace {

BuiltinResult cancelled(int rc)
{
    return rc == RTCAN ? BuiltinResult::kCancelled : BuiltinResult::kFailed;
}

int getPoint(const char* prompt, double p[3])
{
    return acedGetPoint(nullptr, prompt, p);
}

// Appends a new entity to the current space; false (and the entity deleted) on failure.
bool appendToSpace(Host::Impl& h, AcDbEntity* e, AcDbObjectId* idOut = nullptr)
{
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, h.cur()->database()->currentSpaceId(), AcDb::kForWrite) != Acad::eOk) {
        delete e;
        return false;
    }
    e->setDatabaseDefaults(h.cur()->database());
    AcDbObjectId id;
    Acad::ErrorStatus es = space->appendAcDbEntity(id, e);
    space->close();
    if (es != Acad::eOk) {
        delete e;
        return false;
    }
    e->close();
    if (idOut) *idOut = id;
    return true;
}

} // namespace

bool DropText(Host::Impl& h, const double point[3], const std::string& text)
{
    if (!h.cur()) return false;
    AcDbMText* mt = new AcDbMText();
    mt->setLocation(AcGePoint3d(point[0], point[1], point[2]));
    mt->setContents(text.c_str());
    // A drop outside any command (from another program, while the host waits for input) takes
    // the document's write lock for its append, as a command would have it.
    AcApDocument* doc = h.cur();
    const bool lock = doc->vtLocks() == 0 && acDocManager->lockDocument(doc) == Acad::eOk;
    h.dropping = true;
    bool ok = appendToSpace(h, mt);
    h.dropping = false;
    if (lock) acDocManager->unlockDocument(doc);
    return ok;
}

namespace {

// The ids of a selection made at the command's prompts; empty when none or cancelled.
int selectIds(std::vector<AcDbObjectId>& ids)
{
    ads_name ss;
    int rc = acedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    if (rc != RTNORM) return rc;
    int32_t n = 0;
    acedSSLength(ss, &n);
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        AcDbObjectId id;
        if (acedSSName(ss, i, e) == RTNORM && acdbGetObjectId(id, e) == Acad::eOk) ids.push_back(id);
    }
    acedSSFree(ss);
    return RTNORM;
}

BuiltinResult cmdLine(Host::Impl& h)
{
    double a[3];
    int rc = getPoint("Specify first point: ", a);
    if (rc != RTNORM) return cancelled(rc);
    for (;;) {
        double b[3];
        rc = getPoint("Specify next point or [Undo]: ", b);
        if (rc == RTNONE) return BuiltinResult::kOk;
        if (rc != RTNORM) return cancelled(rc);
        appendToSpace(h, new AcDbLine(AcGePoint3d(a[0], a[1], a[2]), AcGePoint3d(b[0], b[1], b[2])));
        for (int i = 0; i < 3; ++i) a[i] = b[i];
    }
}

// What a command that works through a selection says when a signal or a Ctrl-C stopped it at
// its safe point between two objects: "*Cancel* 120 of 5000 erased".
BuiltinResult stoppedAfter(Host::Impl& h, size_t done, size_t of, const char* verb)
{
    h.print("*Cancel* " + std::to_string(done) + " of " + std::to_string(of) + " " + verb + "\n");
    return BuiltinResult::kCancelled;
}

BuiltinResult cmdErase(Host::Impl& h)
{
    std::vector<AcDbObjectId> ids;
    int rc = selectIds(ids);
    if (rc == RTCAN) return BuiltinResult::kCancelled;
    std::vector<AcDbObjectId> erased;
    // Between two objects is a safe point: each is erased whole or not at all.
    for (const AcDbObjectId& id : ids) {
        if (StopRequested()) {
            h.lastErased[h.cur()] = erased;
            return stoppedAfter(h, erased.size(), ids.size(), "erased");
        }
        AcDbObject* o = nullptr;
        if (acdbOpenObject(o, id, AcDb::kForWrite) != Acad::eOk) continue;
        if (o->erase() == Acad::eOk) erased.push_back(id);
        o->close();
    }
    if (!erased.empty()) h.lastErased[h.cur()] = erased;
    return BuiltinResult::kOk;
}

BuiltinResult cmdOops(Host::Impl& h)
{
    auto it = h.lastErased.find(h.cur());
    if (it == h.lastErased.end() || it->second.empty()) {
        h.print("Nothing to restore.\n");
        return BuiltinResult::kFailed;
    }
    for (const AcDbObjectId& id : it->second) {
        AcDbObject* o = nullptr;
        if (acdbOpenObject(o, id, AcDb::kForWrite, true) != Acad::eOk) continue;
        o->erase(false);
        o->close();
    }
    h.lastErased.erase(it);
    return BuiltinResult::kOk;
}

// The parts a MOVE of `ids` is made of, in their order, between which it may stop: each object
// alone, except that an associative hatch and the boundary objects of it the selection holds
// (and any other hatch sharing one of them) move as one part. So a stopped MOVE never leaves a
// hatch moved away from its boundary, or a boundary away from its hatch, while the hatch is still
// associative to it.
std::vector<std::vector<AcDbObjectId>> moveParts(const std::vector<AcDbObjectId>& ids)
{
    std::map<AcDbObjectId, size_t> at;
    for (size_t i = 0; i < ids.size(); ++i) at.emplace(ids[i], i);
    std::vector<size_t> parent(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) parent[i] = i;
    auto root = [&](size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (size_t i = 0; i < ids.size(); ++i) {
        AcDbObject* o = nullptr;
        if (acdbOpenObject(o, ids[i], AcDb::kForRead) != Acad::eOk) continue;
        if (const AcDbProxyEntity* hatch = AcDbProxyEntity::cast(o); hatch && vt::arx::IsAssociativeHatch(*hatch))
            for (const AcDbObjectId& b : vt::arx::HatchBoundaries(*hatch))
                if (auto f = at.find(b); f != at.end()) parent[root(f->second)] = root(i);
        o->close();
    }
    std::vector<std::vector<AcDbObjectId>> parts;
    std::map<size_t, size_t> partOf; // by root
    for (size_t i = 0; i < ids.size(); ++i) {
        auto [it, added] = partOf.emplace(root(i), parts.size());
        if (added) parts.emplace_back();
        parts[it->second].push_back(ids[i]);
    }
    return parts;
}

// COPY and MOVE: a selection, a base point and a second point.
BuiltinResult copyOrMove(Host::Impl& h, bool copy)
{
    std::vector<AcDbObjectId> ids;
    int rc = selectIds(ids);
    if (rc == RTCAN) return BuiltinResult::kCancelled;
    if (ids.empty()) return BuiltinResult::kOk;
    double a[3], b[3];
    rc = getPoint("Specify base point: ", a);
    if (rc != RTNORM) return cancelled(rc);
    rc = getPoint("Specify second point: ", b);
    if (rc != RTNORM) return cancelled(rc);
    AcGeMatrix3d m = AcGeMatrix3d::translation(AcGeVector3d(b[0] - a[0], b[1] - a[1], b[2] - a[2]));
    std::vector<AcDbObjectId> targets;
    // A signal or a Ctrl-C stops the command at its next safe point, between two objects: each
    // object is copied (cloned and moved) or moved whole, or not at all.
    bool stopped = false;
    if (copy) {
        AcDbObjectIdArray source;
        for (const AcDbObjectId& id : ids) source.append(id);
        AcDbIdMapping map;
        AcDbObjectId owner = h.cur()->database()->currentSpaceId();
        const Acad::ErrorStatus es = h.cur()->database()->vtDeepCloneObjects(source, owner, map, &StopRequested);
        if (es != Acad::eOk && es != Acad::eUserBreak) return BuiltinResult::kFailed;
        stopped = es == Acad::eUserBreak;
        for (const AcDbIdPair& p : map.pairs())
            if (p.isCloned() && p.isPrimary()) targets.push_back(p.value());
    } else {
        targets = ids;
    }
    // Each object the matrix cannot carry is left as it was (a copy of it is not kept) and named
    // by its kind and the reason, counted: "2 objects not moved: 2 3DSOLID (no body geometry)".
    size_t done = 0, refused = 0;
    std::map<std::string, size_t> why;
    // The selection moves as one: a hatch moved with its boundary objects stays associative.
    const vt::arx::MovedTogether together(targets);
    // The copies made are all moved (a copy left on its original would be no copy): one part.
    const std::vector<std::vector<AcDbObjectId>> parts =
        copy ? std::vector<std::vector<AcDbObjectId>>{targets} : moveParts(targets);
    for (const std::vector<AcDbObjectId>& part : parts) {
        if (!copy && (stopped = StopRequested())) break;
        for (const AcDbObjectId& id : part) {
            AcDbEntity* e = nullptr;
            if (acdbOpenObject(e, id, AcDb::kForWrite) != Acad::eOk) continue;
            const Acad::ErrorStatus es = e->transformBy(m);
            if (es == Acad::eOk) {
                ++done;
            } else {
                const vt::arx::Refusal r = vt::arx::RefusalOf(e, m, es);
                ++why[vt::arx::KindOf(e) + " " + (r == vt::arx::Refusal::kNone ? acadErrorStatusText(es) : vt::arx::RefusalText(r))];
                ++refused;
                if (copy) e->erase();
            }
            e->close();
        }
    }
    const char* verb = copy ? "copied" : "moved";
    if (stopped) stoppedAfter(h, done, ids.size(), verb);
    else h.print(std::to_string(done) + " " + verb + "\n");
    if (refused) {
        std::string text = std::to_string(refused) + (refused == 1 ? " object not " : " objects not ") + verb + ":";
        const char* sep = " ";
        for (const auto& [what, n] : why) {
            text += sep + std::to_string(n) + " " + what;
            sep = ", ";
        }
        h.print(text + "\n");
    }
    return stopped ? BuiltinResult::kCancelled : BuiltinResult::kOk;
}

BuiltinResult cmdCopy(Host::Impl& h)
{
    return copyOrMove(h, true);
}

BuiltinResult cmdMove(Host::Impl& h)
{
    return copyOrMove(h, false);
}

BuiltinResult cmdMtext(Host::Impl& h)
{
    double p[3];
    int rc = getPoint("Specify insertion point: ", p);
    if (rc != RTNORM) return cancelled(rc);
    std::string text;
    rc = h.prompt("Enter text: ", text, false, vt::win32::CommandPromptKind::String);
    if (rc == RTCAN) return BuiltinResult::kCancelled;
    if (text.empty()) return BuiltinResult::kOk;
    AcDbMText* mt = new AcDbMText();
    mt->setLocation(AcGePoint3d(p[0], p[1], p[2]));
    mt->setContents(text.c_str());
    return appendToSpace(h, mt) ? BuiltinResult::kOk : BuiltinResult::kFailed;
}

BuiltinResult cmdInsert(Host::Impl& h)
{
    std::string name;
    int rc = h.prompt("Enter block name: ", name, true, vt::win32::CommandPromptKind::String);
    if (rc != RTNORM) return cancelled(rc);
    AcDbDatabase* db = h.cur()->database();
    AcDbBlockTable* table = nullptr;
    AcDbObjectId blockId;
    if (db->getBlockTable(table, AcDb::kForRead) == Acad::eOk) {
        table->getAt(name.c_str(), blockId);
        table->close();
    }
    if (blockId.isNull()) {
        h.print("Block \"" + name + "\" not found.\n");
        return BuiltinResult::kFailed;
    }
    double p[3];
    rc = getPoint("Specify insertion point: ", p);
    if (rc != RTNORM) return cancelled(rc);
    AcDbBlockReference* ref = new AcDbBlockReference(AcGePoint3d(p[0], p[1], p[2]), blockId);
    AcDbObjectId refId;
    if (!appendToSpace(h, ref, &refId)) return BuiltinResult::kFailed;
    // One attribute per definition of the block, its value asked for.
    std::vector<AcDbObjectId> defs;
    AcDbBlockTableRecord* block = nullptr;
    if (acdbOpenObject(block, blockId, AcDb::kForRead) == Acad::eOk) {
        AcDbBlockTableRecordIterator* it = nullptr;
        if (block->newIterator(it) == Acad::eOk) {
            for (; !it->done(); it->step()) {
                AcDbObjectId id;
                if (it->getEntityId(id) == Acad::eOk && id.objectClass() == AcDbAttributeDefinition::desc())
                    defs.push_back(id);
            }
            delete it;
        }
        block->close();
    }
    for (const AcDbObjectId& defId : defs) {
        AcDbAttributeDefinition* def = nullptr;
        if (acdbOpenObject(def, defId, AcDb::kForRead) != Acad::eOk) continue;
        ACHAR* tag = def->tag();
        std::string value;
        rc = h.prompt(std::string("Enter attribute value ") + tag + " <" + def->textStringConst() + ">: ", value, false, vt::win32::CommandPromptKind::String);
        acutDelString(tag);
        if (rc == RTCAN) {
            def->close();
            return BuiltinResult::kCancelled;
        }
        if (acdbOpenObject(ref, refId, AcDb::kForWrite) == Acad::eOk) {
            AcDbAttribute* att = new AcDbAttribute();
            att->setAttributeFromBlock(def, ref->blockTransform());
            if (!value.empty()) att->setTextString(value.c_str());
            if (ref->appendAttribute(att) == Acad::eOk)
                att->close();
            else
                delete att;
            ref->close();
        }
        def->close();
    }
    return BuiltinResult::kOk;
}

namespace {

// Centres the current document's view on a window of the drawing and sizes it so that the whole
// window shows both in the document's view window, whatever its shape, and in a PNGOUT picture
// (1024 x 768); `spare` adds room around it (a fraction of its size), so that lines on its edge
// stay in.
void FitView(Host::Impl& h, double x0, double y0, double x1, double y1, double spare = 0)
{
    Host::Impl::View& v = h.view(h.cur());
    v.center[0] = (x0 + x1) / 2;
    v.center[1] = (y0 + y1) / 2;
    const double width = x1 - x0, height = y1 - y0;
    double size = std::max(height, width * 768.0 / 1024.0);
    RECT area{};
    if (CWnd* view = h.mainFrame ? h.mainFrame->ViewOf(h.cur()) : nullptr) view->GetClientRect(&area);
    if (area.right > area.left && area.bottom > area.top)
        size = std::max(size, width * (area.bottom - area.top) / (area.right - area.left));
    v.size = size > 0 ? size * (1 + spare) : 1;
}

} // namespace

BuiltinResult cmdZoom(Host::Impl& h)
{
    std::string answer;
    int rc = h.prompt("Specify corner of window, enter a scale factor (nX) or [Extents/Window]: ", answer);
    if (rc != RTNORM) return cancelled(rc);
    Host::Impl::View& v = h.view(h.cur());
    std::string up = Upper(answer);
    if (up.size() > 1 && up[0] == '_') up.erase(0, 1); // an option given in its English form
    double a[3], b[3];
    if (up == "W" || up == "WINDOW" || ParsePoint(answer, a)) {
        if (up == "W" || up == "WINDOW") {
            rc = getPoint("Specify first corner: ", a);
            if (rc != RTNORM) return cancelled(rc);
        }
        rc = getPoint("Specify opposite corner: ", b);
        if (rc != RTNORM) return cancelled(rc);
        FitView(h, std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1]));
        return BuiltinResult::kOk;
    }
    if (up == "E" || up == "EXTENTS") {
        AcDbExtents all;
        bool any = false;
        for (const AcDbObjectId& id : CurrentSpaceEntities(h.cur())) {
            AcDbEntity* e = nullptr;
            if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
            AcDbExtents ext;
            if (e->getGeomExtents(ext) == Acad::eOk) {
                all.addExt(ext);
                any = true;
            }
            e->close();
        }
        if (any) FitView(h, all.minPoint().x, all.minPoint().y, all.maxPoint().x, all.maxPoint().y, 0.02);
        return BuiltinResult::kOk;
    }
    if (up.size() > 1 && up.back() == 'X') {
        char* end = nullptr;
        double f = std::strtod(up.c_str(), &end);
        if (end && *end == 'X' && f > 0) {
            v.size /= f;
            return BuiltinResult::kOk;
        }
    }
    h.print("Invalid option.\n");
    return BuiltinResult::kFailed;
}

BuiltinResult cmdRedraw(Host::Impl& h)
{
    h.temporaryVectors = 0;
    return BuiltinResult::kOk;
}

// VTMENU group popup index: runs the macro of a menu item as input.
BuiltinResult cmdVtMenu(Host::Impl& h)
{
    std::string group, popup, index;
    if (h.prompt("Menu group: ", group) != RTNORM || h.prompt("Pop-up menu: ", popup) != RTNORM ||
        h.prompt("Item index: ", index) != RTNORM)
        return BuiltinResult::kCancelled;
    AcadMenuGroups* groups = h.winApp->GetAcadApplication()->MenuGroups();
    for (int32_t g = 0; g < groups->Count(); ++g) {
        AcadMenuGroup* mg = groups->Item(g);
        if (strcasecmp(mg->Name().c_str(), group.c_str()) != 0) continue;
        for (int32_t i = 0; i < mg->Menus()->Count(); ++i) {
            AcadPopupMenu* pm = mg->Menus()->Item(i);
            std::string name = pm->Name();
            std::string bare = vt::win32::StripMnemonics(name);
            if (strcasecmp(bare.c_str(), popup.c_str()) != 0 && strcasecmp(name.c_str(), popup.c_str()) != 0) continue;
            const AcadPopupMenuItem* item = pm->Item(std::atoi(index.c_str()));
            if (!item) break;
            acDocManagerPtr()->sendStringToExecute(h.cur(), item->macro.c_str(), false, false, true);
            return BuiltinResult::kOk;
        }
    }
    h.print("No such menu item.\n");
    return BuiltinResult::kFailed;
}

// VTRCLICK #h1 #h2 ... (empty ends) then the item id: a right-click on entities.
BuiltinResult cmdVtRclick(Host::Impl& h)
{
    AcDbObjectIdArray ids;
    for (;;) {
        std::string answer;
        int rc = h.prompt("Right-click on: ", answer, true, vt::win32::CommandPromptKind::Entity);
        if (rc == RTCAN) return BuiltinResult::kCancelled;
        if (rc == RTNONE) break;
        AcDbObjectId id = EntityByHandle(h.cur(), answer);
        if (!id.isNull()) ids.append(id);
    }
    if (ids.isEmpty()) return BuiltinResult::kOk;
    AcRxClass* cls = ids[0].objectClass();
    for (const ContextMenuEntry& e : h.contextMenus) {
        if (!cls || !cls->isDerivedFrom(e.cls)) continue;
        void* menu = e.menu->getMenuContext(cls, ids);
        if (!menu) continue;
        e.menu->OnUpdateMenu();
        std::string item;
        int rc = h.prompt("Menu item: ", item);
        if (rc == RTNORM) e.menu->onCommand(static_cast<uint32_t>(std::strtoul(item.c_str(), nullptr, 10)));
        return BuiltinResult::kOk;
    }
    h.print("No context menu.\n");
    return BuiltinResult::kOk;
}

// VTPANE index [L|R]: a click on a pane of the current document's status bar.
BuiltinResult cmdVtPane(Host::Impl& h)
{
    std::string index, button;
    if (h.prompt("Pane index: ", index, true, vt::win32::CommandPromptKind::Number) != RTNORM) return BuiltinResult::kCancelled;
    if (h.prompt("Button [L/R] <L>: ", button) == RTCAN) return BuiltinResult::kCancelled;
    AcPane* pane = h.cur()->drawingStatusBar()->GetPane(std::atoi(index.c_str()));
    if (!pane) {
        h.print("No such pane.\n");
        return BuiltinResult::kFailed;
    }
    if (Upper(button) == "R")
        pane->OnRButtonDown(0, CPoint(0, 0));
    else
        pane->OnLButtonDown(0, CPoint(0, 0));
    return BuiltinResult::kOk;
}

// VTDROP x,y text: a text dropped on the view becomes an MText at the point.
BuiltinResult cmdVtDrop(Host::Impl& h)
{
    double p[3];
    int rc = getPoint("Drop point: ", p);
    if (rc != RTNORM) return cancelled(rc);
    std::string text;
    if (h.prompt("Dropped text: ", text, false, vt::win32::CommandPromptKind::String) != RTNORM) return BuiltinResult::kCancelled;
    return DropText(h, p, text) ? BuiltinResult::kOk : BuiltinResult::kFailed;
}

} // namespace

// The window a VTDRAG (or a VTCLICK with "#" before the ids) names: a control bar of the frame
// (or a child of the frame) by its id, then a child of that by its id, and so on ("59425/113");
// null when one is missing.
HWND WindowByIds(Host::Impl& h, const std::string& path)
{
    if (!h.mainFrame || path.empty()) return nullptr;
    HWND w = nullptr;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        char* end = nullptr;
        long id = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end) return nullptr;
        if (!w) {
            CControlBar* bar = h.mainFrame->GetControlBar(static_cast<UINT>(id));
            w = bar ? bar->m_hWnd : ::GetDlgItem(h.mainFrame->m_hWnd, static_cast<int>(id));
        } else {
            w = ::GetDlgItem(w, static_cast<int>(id));
        }
        if (!w) return nullptr;
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return w;
}

namespace {

// VTDRAG window x,y point: the mouse presses the left button at a client point of a window
// (named as WindowByIds reads it), moves 4 and 8 pixels to the right, then in four steps to the
// drawing point on the current view, and releases it there. A drag that the window starts meanwhile follows the same path
// and is dropped on the view.
BuiltinResult cmdVtDrag(Host::Impl& h)
{
    std::string path, at;
    if (h.prompt("Window: ", path, true, vt::win32::CommandPromptKind::String) != RTNORM) return BuiltinResult::kCancelled;
    if (h.prompt("Point in window: ", at, true, vt::win32::CommandPromptKind::String) != RTNORM) return BuiltinResult::kCancelled;
    double p[3];
    int rc = getPoint("Drop point: ", p);
    if (rc != RTNORM) return cancelled(rc);
    HWND w = WindowByIds(h, path);
    double xy[3];
    if (!w || !::IsWindowVisible(w) || !ParsePoint(at, xy)) {
        h.print("No such window or point.\n");
        return BuiltinResult::kFailed;
    }
    CWnd* view = h.mainFrame->ViewOf(h.cur());
    if (!view) return BuiltinResult::kFailed;
    POINT target = ViewPointOf(h, h.cur(), p);
    ::ClientToScreen(view->m_hWnd, &target);
    int step = 0;
    vt::win32::SetDragPath([&step, target](vt::win32::DragStep& s) {
        s.pt = target;
        s.keyState = MK_LBUTTON;
        if (step == 0)
            s.kind = vt::win32::DragStep::Move;
        else if (step == 1)
            s.kind = vt::win32::DragStep::Release;
        else
            return false;
        ++step;
        return true;
    });
    const int x = static_cast<int>(xy[0]), y = static_cast<int>(xy[1]);
    POINT to = target;
    ::ScreenToClient(w, &to);
    vt::win32::test::MouseInput(w, WM_MOUSEMOVE, x, y);
    vt::win32::test::MouseInput(w, WM_LBUTTONDOWN, x, y);
    vt::win32::test::PumpMessages();
    // A few pixels first, as a hand starts a drag: the window sees it begin where it was pressed.
    for (int dx : {4, 8}) {
        vt::win32::test::MouseInput(w, WM_MOUSEMOVE, x + dx, y);
        vt::win32::test::PumpMessages();
    }
    for (int i = 1; i <= 4; ++i) {
        vt::win32::test::MouseInput(w, WM_MOUSEMOVE, x + (to.x - x) * i / 4, y + (to.y - y) * i / 4);
        vt::win32::test::PumpMessages();
    }
    vt::win32::test::MouseInput(w, WM_LBUTTONUP, to.x, to.y);
    vt::win32::test::PumpMessages();
    vt::win32::SetDragPath(nullptr);
    return BuiltinResult::kOk;
}

// XATTACH path point: attaches a drawing as an external reference: a block of the file's name
// (without folder and extension) that refers to the file, holding copies of its model space in
// memory, and a reference to it at the point. Attaching the same file again inserts the block
// again. The referenced drawing is read, never written.
BuiltinResult cmdXattach(Host::Impl& h)
{
    std::string path;
    int rc = h.prompt("Enter name of drawing to attach: ", path, false, vt::win32::CommandPromptKind::String);
    if (rc != RTNORM) return cancelled(rc);
    std::string windowsPath = !path.empty() && path[0] == '/' ? vt::win32::PosixToWindowsPath(path) : path;
    std::string name = windowsPath.substr(windowsPath.find_last_of("\\/") + 1);
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dwg") == 0) name.resize(name.size() - 4);
    if (name.empty()) {
        h.print("No drawing named.\n");
        return BuiltinResult::kFailed;
    }
    AcDbDatabase* db = h.cur()->database();
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForWrite) != Acad::eOk) return BuiltinResult::kFailed;
    AcDbObjectId blockId;
    if (table->getAt(name.c_str(), blockId) == Acad::eOk) {
        table->close();
        AcDbBlockTableRecord* existing = AcDbBlockTableRecord::cast(blockId.stub()->obj);
        const ACHAR* had = "";
        if (existing) existing->pathName(had);
        if (!existing || !existing->isFromExternalReference() || strcasecmp(had, windowsPath.c_str()) != 0) {
            std::string text("A block named \"");
            text += name;
            text += "\" already exists.\n";
            h.print(text);
            return BuiltinResult::kFailed;
        }
    } else {
        AcDbBlockTableRecord* block = new AcDbBlockTableRecord();
        block->setName(name.c_str());
        block->setPathName(windowsPath.c_str());
        if (table->add(blockId, block) != Acad::eOk) {
            delete block;
            table->close();
            return BuiltinResult::kFailed;
        }
        block->close();
        table->close();
        AcDbBlockTableRecord* added = AcDbBlockTableRecord::cast(blockId.stub()->obj);
        if (!added->xrefDatabase()) {
            if (acdbOpenObject(added, blockId, AcDb::kForWrite) == Acad::eOk) {
                added->erase();
                added->close();
            }
            std::string text("Cannot read the drawing ");
            text += windowsPath;
            text += ".\n";
            h.print(text);
            return BuiltinResult::kFailed;
        }
        if (acdbResolveCurrentXRefs(db) != Acad::eOk) h.print("Some external references could not be read.\n");
    }
    double p[3];
    rc = getPoint("Specify insertion point: ", p);
    if (rc != RTNORM) return cancelled(rc);
    AcDbBlockReference* ref = new AcDbBlockReference(AcGePoint3d(p[0], p[1], p[2]), blockId);
    if (!appendToSpace(h, ref)) return BuiltinResult::kFailed;
    std::string text("Attached ");
    text += windowsPath;
    text += " as \"";
    text += name;
    text += "\".\n";
    h.print(text);
    return BuiltinResult::kOk;
}

} // namespace

const std::vector<Builtin>& Builtins()
{
    static const std::vector<Builtin> list = {
        {"LINE", cmdLine, false},        {"ERASE", cmdErase, false},       {"OOPS", cmdOops, false},
        {"COPY", cmdCopy, false},        {"MOVE", cmdMove, false},         {"MTEXT", cmdMtext, false},
        {"INSERT", cmdInsert, false},    {"ZOOM", cmdZoom, true},          {"REDRAW", cmdRedraw, true},
        {"NEW", FileNew, false},         {"OPEN", FileOpen, false},        {"QSAVE", FileQsave, false},
        {"SAVE", FileSave, false},       {"SAVEAS", FileSaveAs, false},    {"CLOSE", FileClose, false},
        {"QUIT", FileQuit, false},       {"ARX", AppArx, false},           {"APPLOAD", AppAppload, false},
        {"PNGOUT", ViewPngout, false},   {"VTAUTOSAVE", VtAutosave, false}, {"VTMENU", cmdVtMenu, false},
        {"VTRCLICK", cmdVtRclick, false}, {"VTPANE", cmdVtPane, false},    {"VTDROP", cmdVtDrop, false},
        {"VTDRAG", cmdVtDrag, false},
        {"VTSNAP", ViewSnap, false},      {"XATTACH", cmdXattach, false},
        {"VTCLICK", WindowClick, false},  {"VTTYPE", WindowType, false},  {"VTKEY", WindowKey, false},
        {"VTWINSNAP", WindowSnap, false}, {"VTWAITDROP", WindowWaitDrop, false},
        {"TILEMODE", SpaceTilemode, false}, {"MODEL", SpaceModel, false},  {"LAYOUT", SpaceLayout, false},
    };
    return list;
}

} // namespace vt::host

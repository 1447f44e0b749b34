// FileCommands.cpp: the host's file and application commands (NEW, OPEN, QSAVE, SAVE, SAVEAS,
// CLOSE, QUIT, ARX, APPLOAD), automatic saves, and PNGOUT, which draws the current view of the
// current space into a PNG file with the window layer's GDI.
#include <cmath>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"
#include "platform/win32/gdi.h"
#include "platform/win32/path_map.h"

namespace vt::host {

namespace {

std::string windowsForm(const std::string& path)
{
    return !path.empty() && path[0] == '/' ? vt::win32::PosixToWindowsPath(path) : path;
}

std::string withDwg(std::string path)
{
    size_t slash = path.find_last_of("\\/");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += ".dwg";
    return path;
}

bool makePrivateFolder(const std::string& folder)
{
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = folder.find('/', pos + 1);
        partial = folder.substr(0, pos);
        if (!partial.empty()) mkdir(partial.c_str(), 0700);
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    chmod(folder.c_str(), 0700);
    return true;
}

} // namespace

bool Autosave(Host::Impl& h, AcApDocument* doc)
{
    std::string folder = h.self->autosaveFolder();
    if (!makePrivateFolder(folder)) {
        h.print("\nCannot make the automatic save folder " + folder + ".\n");
        return false;
    }
    std::string title = doc->docTitle();
    size_t dot = title.rfind('.');
    if (dot != std::string::npos) title = title.substr(0, dot);
    std::string file = folder + "/" + title + "_" + std::to_string(doc->vtNextAutosave()) + ".sv$";
    bool wasModified = doc->vtModified();
    bool ok = h.saveDocument(doc, vt::win32::PosixToWindowsPath(file), true);
    doc->vtSetModified(wasModified);
    if (ok) h.print("\nAutomatic save to " + vt::win32::PosixToWindowsPath(file) + " ...\n");
    return ok;
}

void AutosaveWhenDue(Host::Impl& h)
{
    AcApDocument* doc = h.cur();
    if (!doc || !doc->vtModified()) return;
    int minutes = std::atoi(h.hostVars["SAVETIME"].c_str());
    if (minutes <= 0) return;
    double now = static_cast<double>(std::time(nullptr));
    double since = std::max(doc->vtLastSaveTime(), h.lastAutosave);
    if (now - since < minutes * 60.0) return;
    h.lastAutosave = now;
    Autosave(h, doc);
}

BuiltinResult VtAutosave(Host::Impl& h)
{
    return Autosave(h, h.cur()) ? BuiltinResult::kOk : BuiltinResult::kFailed;
}

BuiltinResult FileNew(Host::Impl& h)
{
    return h.openDocument("", true) ? BuiltinResult::kOk : BuiltinResult::kFailed;
}

BuiltinResult FileOpen(Host::Impl& h)
{
    std::string path;
    int rc = h.prompt("Enter name of drawing to open: ", path, false);
    if (rc != RTNORM) return rc == RTCAN ? BuiltinResult::kCancelled : BuiltinResult::kFailed;
    return h.openDocument(path, false) ? BuiltinResult::kOk : BuiltinResult::kFailed;
}

namespace {
BuiltinResult saveAsked(Host::Impl& h, const std::string& promptText, bool allowDefault)
{
    AcApDocument* doc = h.cur();
    std::string current = doc->cDoc()->GetPathName().GetString();
    std::string path;
    int rc = h.prompt(promptText, path, false);
    if (rc == RTCAN) return BuiltinResult::kCancelled;
    if (path.empty()) {
        if (!allowDefault || current.empty()) return BuiltinResult::kFailed;
        path = current;
    }
    return h.saveDocument(doc, withDwg(windowsForm(path)), false) ? BuiltinResult::kOk : BuiltinResult::kFailed;
}
} // namespace

BuiltinResult FileQsave(Host::Impl& h)
{
    std::string current = h.cur()->cDoc()->GetPathName().GetString();
    if (current.empty()) return saveAsked(h, "Save drawing as: ", false);
    return h.saveDocument(h.cur(), current, false) ? BuiltinResult::kOk : BuiltinResult::kFailed;
}

BuiltinResult FileSave(Host::Impl& h)
{
    std::string current = h.cur()->cDoc()->GetPathName().GetString();
    return saveAsked(h, "Save drawing as <" + (current.empty() ? std::string(h.cur()->fileName()) : current) + ">: ",
                     true);
}

BuiltinResult FileSaveAs(Host::Impl& h)
{
    return saveAsked(h, "Save drawing as: ", false);
}

BuiltinResult FileClose(Host::Impl& h)
{
    return h.closeDocument(h.cur(), true) ? BuiltinResult::kOk : BuiltinResult::kCancelled;
}

BuiltinResult FileQuit(Host::Impl& h)
{
    if (h.editor)
        for (AcEditorReactor* r : h.editor->vtReactors()) r->beginQuit();
    while (AcApDocument* doc = h.cur()) {
        if (!h.closeDocument(doc, true)) return BuiltinResult::kCancelled;
    }
    h.quit = true;
    return BuiltinResult::kOk;
}

// ARX: "?" lists the applications, "L" loads one, "U" unloads one.
BuiltinResult AppArx(Host::Impl& h)
{
    std::string option;
    int rc = h.prompt("Enter an option [?/Load/Unload]: ", option);
    if (rc != RTNORM) return rc == RTCAN ? BuiltinResult::kCancelled : BuiltinResult::kFailed;
    std::string up = Upper(option);
    if (up == "?") {
        for (auto& a : h.apps) h.print(a->name + "\n");
        return BuiltinResult::kOk;
    }
    std::string name;
    if (up == "L" || up == "LOAD") {
        if (h.prompt("Application to load: ", name, false) != RTNORM) return BuiltinResult::kCancelled;
        return h.loadApp(name, false) ? BuiltinResult::kOk : BuiltinResult::kFailed;
    }
    if (up == "U" || up == "UNLOAD") {
        if (h.prompt("Application to unload: ", name, false) != RTNORM) return BuiltinResult::kCancelled;
        return h.unloadApp(name, false) ? BuiltinResult::kOk : BuiltinResult::kFailed;
    }
    h.print("Invalid option.\n");
    return BuiltinResult::kFailed;
}

BuiltinResult AppAppload(Host::Impl& h)
{
    std::string name;
    if (h.prompt("Application to load: ", name, false) != RTNORM) return BuiltinResult::kCancelled;
    return h.loadApp(name, false) ? BuiltinResult::kOk : BuiltinResult::kFailed;
}

// ---- PNGOUT ------------------------------------------------------------------------------------

namespace {
const int kWidth = 1024, kHeight = 768;

struct ViewMap {
    double cx, cy, scale;
    POINT at(const AcGePoint3d& p) const
    {
        POINT q;
        q.x = static_cast<LONG>(std::lround(kWidth / 2.0 + (p.x - cx) * scale));
        q.y = static_cast<LONG>(std::lround(kHeight / 2.0 - (p.y - cy) * scale));
        return q;
    }
};

void drawLine(HDC dc, POINT a, POINT b)
{
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    SetPixelV(dc, b.x, b.y, RGB(255, 255, 255));
}

void drawEntity(HDC dc, const ViewMap& vm, AcDbEntity* e)
{
    if (AcDbLine* l = AcDbLine::cast(e)) {
        drawLine(dc, vm.at(l->startPoint()), vm.at(l->endPoint()));
    } else if (AcDbCircle* c = AcDbCircle::cast(e)) {
        const int n = 72;
        POINT prev = vm.at(c->center() + AcGeVector3d(c->radius(), 0, 0));
        for (int i = 1; i <= n; ++i) {
            double a = 2 * M_PI * i / n;
            POINT p = vm.at(c->center() + AcGeVector3d(c->radius() * std::cos(a), c->radius() * std::sin(a), 0));
            drawLine(dc, prev, p);
            prev = p;
        }
    } else if (AcDbPolyline* pl = AcDbPolyline::cast(e)) {
        for (unsigned int i = 1; i < pl->numVerts(); ++i) {
            AcGePoint2d a, b;
            pl->getPointAt(i - 1, a);
            pl->getPointAt(i, b);
            drawLine(dc, vm.at(AcGePoint3d(a.x, a.y, 0)), vm.at(AcGePoint3d(b.x, b.y, 0)));
        }
    } else if (AcDbText* t = AcDbText::cast(e)) {
        POINT p = vm.at(t->position());
        TextOut(dc, p.x, p.y - 12, t->textStringConst(), static_cast<int>(std::strlen(t->textStringConst())));
    } else if (AcDbMText* mt = AcDbMText::cast(e)) {
        POINT p = vm.at(mt->location());
        TextOut(dc, p.x, p.y, mt->contentsConst(), static_cast<int>(std::strlen(mt->contentsConst())));
    } else if (AcDbBlockReference* br = AcDbBlockReference::cast(e)) {
        POINT p = vm.at(br->position());
        drawLine(dc, POINT{p.x - 4, p.y - 4}, POINT{p.x + 4, p.y + 4});
        drawLine(dc, POINT{p.x - 4, p.y + 4}, POINT{p.x + 4, p.y - 4});
    }
}
} // namespace

BuiltinResult ViewPngout(Host::Impl& h)
{
    std::string path;
    int rc = h.prompt("Enter file name for the PNG image: ", path, false);
    if (rc != RTNORM) return rc == RTCAN ? BuiltinResult::kCancelled : BuiltinResult::kFailed;
    std::string posix = path;
    if (!path.empty() && path[0] != '/' && !vt::win32::MapWindowsPath(path, posix)) return BuiltinResult::kFailed;
    Host::Impl::View& v = h.view(h.cur());
    ViewMap vm{v.center[0], v.center[1], kHeight / (v.size > 0 ? v.size : 1)};
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    RECT all{0, 0, kWidth, kHeight};
    HBRUSH back = CreateSolidBrush(RGB(33, 40, 48));
    FillRect(dc, &all, back);
    DeleteObject(back);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    for (const AcDbObjectId& id : CurrentSpaceEntities(h.cur())) {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
        drawEntity(dc, vm, e);
        e->close();
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, oldBmp);
    DeleteDC(dc);
    bool ok = vt::win32::SaveBitmapPng(bmp, posix);
    DeleteObject(bmp);
    if (!ok) {
        h.print("Cannot write " + path + ".\n");
        return BuiltinResult::kFailed;
    }
    return BuiltinResult::kOk;
}

} // namespace vt::host

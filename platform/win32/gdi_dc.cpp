// gdi_dc.cpp: device contexts (window, paint and memory DCs), drawing objects and stock
// objects, selection, saved states, coordinate mapping, clipping and regions, and the
// rectangle helpers.
#include "platform/win32/error.h"
#include "platform/win32/gdi_impl.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window_impl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace vt::win32::detail {

namespace {

// Guards the two tables below, not the fields of the objects in them. A std::mutex can't be locked
// twice by one thread, so nothing that registers or looks up a handle may be called while it is
// held.
std::mutex g_objectsLock;
// Maps a live handle to its GdiObject. A handle is looked up here before it is dereferenced, so a
// stale or made-up value is simply not found. The function-local static is built on first use,
// which keeps it usable from other static initialisers.
std::unordered_map<const void*, GdiObject*>& Objects()
{
    static std::unordered_map<const void*, GdiObject*> objects;
    return objects;
}
// The live DCs, kept apart from the objects: a DC has no GdiObject entry, so FindGdiObject and
// DeleteObject don't recognise one.
std::unordered_set<HDC>& Dcs()
{
    static std::unordered_set<HDC> dcs;
    return dcs;
}

// T must be the concrete type, since the handle is that object's own address and Destroy later
// erases the same key.
template <class T> T* Register(T* o)
{
    RegisterGdiObject(o, static_cast<HGDIOBJ>(o));
    return o;
}

HGDIOBJ Stock(int index);

HDC__* NewDc()
{
    auto* dc = new HDC__;
    // Stock and DefaultDcFont may build and register the stock objects, which takes g_objectsLock;
    // they have to run before the lock below or the thread would deadlock. No hold is taken on
    // these three, because DeleteObject returns for stock objects before it looks at the count.
    dc->st.pen = static_cast<HPEN>(Stock(BLACK_PEN));
    dc->st.brush = static_cast<HBRUSH>(Stock(WHITE_BRUSH));
    dc->st.font = DefaultDcFont();
    std::lock_guard<std::mutex> lock(g_objectsLock);
    Dcs().insert(dc);
    return dc;
}

// Adjusts the count that makes DeleteObject refuse an object in use. A null or unknown handle is
// ignored, so callers needn't check what was selected before.
void Hold(HGDIOBJ h, int delta)
{
    if (GdiObject* o = FindGdiObject(h))
        o->selected += delta;
}

// Covers the three handles a DcState refers to. Bitmaps are tracked by selectedInto instead, and
// the clip is a copy held by value, so neither is counted.
void HoldState(const DcState& st, int delta)
{
    Hold(st.pen, delta);
    Hold(st.brush, delta);
    Hold(st.font, delta);
}

// Gives the Win32 complexity code from the number of rectangles: none is NULLREGION, one is
// SIMPLEREGION, more is COMPLEXREGION.
int RegionKind(const Region& r)
{
    if (r.empty())
        return NULLREGION;
    return r.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The region a DC may draw in, device coordinates.
Region Drawable(HDC__* dc)
{
    // Goes through GetTarget so that clip queries see exactly the clip drawing would get. A DC
    // without a target, such as the screen DC, yields an empty region, which callers report as
    // NULLREGION.
    Target t;
    if (!GetTarget(dc, t))
        return Region();
    return t.clip;
}

// Builds the whole table on the first call from whichever thread gets there first; call_once makes
// the others wait. The lambdas register objects, so the caller must not hold g_objectsLock.
HGDIOBJ Stock(int index)
{
    static std::once_flag once;
    static HGDIOBJ stock[18] = {};
    std::call_once(once, [] {
        auto brush = [](COLORREF c, int style = BS_SOLID) {
            auto* b = new HBRUSH__;
            b->color = c;
            b->style = style;
            // Marks the object as shared: DeleteObject reports success but leaves it alive, and
            // GdiObjectCount skips it.
            b->stock = true;
            return static_cast<HGDIOBJ>(Register(b));
        };
        auto pen = [](COLORREF c, int style = PS_SOLID) {
            auto* p = new HPEN__;
            p->color = c;
            p->style = style;
            p->stock = true;
            return static_cast<HGDIOBJ>(Register(p));
        };
        auto font = [](const char* face, int height, int weight) {
            auto* f = new HFONT__;
            std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
            f->lf.lfHeight = height;
            f->lf.lfWeight = weight;
            f->stock = true;
            return static_cast<HGDIOBJ>(Register(f));
        };
        stock[WHITE_BRUSH] = brush(RGB(255, 255, 255));
        stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
        stock[GRAY_BRUSH] = brush(RGB(128, 128, 128));
        stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
        stock[BLACK_BRUSH] = brush(RGB(0, 0, 0));
        stock[NULL_BRUSH] = brush(0, BS_NULL);
        stock[WHITE_PEN] = pen(RGB(255, 255, 255));
        stock[BLACK_PEN] = pen(RGB(0, 0, 0));
        stock[NULL_PEN] = pen(0, PS_NULL);
        stock[OEM_FIXED_FONT] = font("Courier New", -13, FW_NORMAL);
        stock[ANSI_FIXED_FONT] = font("Courier New", -13, FW_NORMAL);
        stock[ANSI_VAR_FONT] = font("MS Sans Serif", -11, FW_NORMAL);
        stock[SYSTEM_FONT] = font("System", -13, FW_BOLD);
        stock[DEVICE_DEFAULT_FONT] = font("System", -13, FW_BOLD);
        stock[SYSTEM_FIXED_FONT] = font("Courier New", -13, FW_NORMAL);
        stock[DEFAULT_GUI_FONT] = font("MS Shell Dlg", -11, FW_NORMAL);
    });
    // The array starts zeroed, so an index within range that has no object assigned above also
    // returns null.
    if (index < 0 || index >= 18)
        return nullptr;
    return stock[index];
}

} // namespace

GdiObject* FindGdiObject(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_objectsLock);
    auto it = Objects().find(h);
    return it == Objects().end() ? nullptr : it->second;
}

void RegisterGdiObject(GdiObject* o, HGDIOBJ key)
{
    std::lock_guard<std::mutex> lock(g_objectsLock);
    Objects()[key] = o;
}

// Checks membership before anything is read through the pointer. A handle that DeleteDC has
// already removed gives null, which the API functions turn into their failure value.
HDC__* AsDc(HDC hdc)
{
    if (!hdc)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_objectsLock);
    return Dcs().count(hdc) ? hdc : nullptr;
}

HPEN__* AsPen(HGDIOBJ h)
{
    GdiObject* o = FindGdiObject(h);
    return o && o->kind == kPen ? static_cast<HPEN__*>(o) : nullptr;
}
HBRUSH__* AsBrush(HGDIOBJ h)
{
    // A small number is a system colour index + 1 (class background brushes use them).
    auto v = reinterpret_cast<uintptr_t>(h);
    // The value 6, for example, means colour index 5. The recursion goes one level deep, because
    // GetSysColorBrush returns a real object address, which lies above this range.
    if (v > 0 && v <= 31)
        return AsBrush(GetSysColorBrush(static_cast<int>(v) - 1));
    GdiObject* o = FindGdiObject(h);
    return o && o->kind == kBrush ? static_cast<HBRUSH__*>(o) : nullptr;
}
HBITMAP__* AsBitmap(HGDIOBJ h)
{
    GdiObject* o = FindGdiObject(h);
    return o && o->kind == kBitmap ? static_cast<HBITMAP__*>(o) : nullptr;
}
HFONT__* AsFont(HGDIOBJ h)
{
    GdiObject* o = FindGdiObject(h);
    return o && o->kind == kFont ? static_cast<HFONT__*>(o) : nullptr;
}
HRGN__* AsRegion(HGDIOBJ h)
{
    GdiObject* o = FindGdiObject(h);
    return o && o->kind == kRegion ? static_cast<HRGN__*>(o) : nullptr;
}

HFONT DefaultDcFont() { return static_cast<HFONT>(Stock(SYSTEM_FONT)); }

// paintClip is in the top-level surface's coordinates, as is the visible region, so the two are
// intersected before the shift. Subtracting the client origin then gives base in client
// coordinates, the system GetTarget expects. A window that isn't visible gets an empty base and
// draws nothing.
HDC CreateWindowDc(HWND hwnd, const Region* paintClip)
{
    HDC__* dc = NewDc();
    dc->hwnd = hwnd;
    POINT o = ClientOriginInTopLevel(hwnd);
    Region visible = IsVisibleChain(hwnd) ? VisibleRegionInSurface(hwnd, true) : Region();
    if (paintClip)
        visible.intersect(*paintClip);
    visible.offset(-o.x, -o.y);
    dc->base = visible;
    return dc;
}

// Finds where a DC draws: the surface, the offset from device coordinates to surface pixels, the
// clip in device coordinates, and whether pixels are monochrome. It is worked out anew on each
// call, so a newly selected bitmap or a moved client origin is picked up. On false, t must not be
// used.
bool GetTarget(HDC__* dc, Target& t)
{
    if (dc->memory) {
        HBITMAP__* b = AsBitmap(dc->bitmap);
        if (!b)
            return false;
        t.surface = b->surface.get();
        t.origin = POINT{};
        t.clip = Region(RECT{0, 0, b->width, b->height});
        t.mono = b->mono;
    } else {
        // The window may have been destroyed while the DC was still held, so it is checked before
        // its top-level window is asked for a surface.
        if (!dc->hwnd || !IsLive(dc->hwnd))
            return false;
        HWND top = TopLevelOf(dc->hwnd);
        t.surface = top->surface.get();
        t.origin = ClientOriginInTopLevel(dc->hwnd);
        t.clip = dc->base;
        // Keeps pixel access inside the surface, which may have changed size since base was
        // computed. With the origin at 10,30 and a 200 by 100 surface, the limit in client
        // coordinates is -10,-30 to 190,70.
        t.clip.intersect(RECT{-t.origin.x, -t.origin.y, t.surface->width() - t.origin.x, t.surface->height() - t.origin.y});
        t.mono = false;
    }
    // The application's clip narrows the target's own clip and can't widen it, so a region
    // selected by the caller doesn't reach outside the window or bitmap.
    if (dc->st.hasClip)
        t.clip.intersect(dc->st.clip);
    return true;
}

// Must follow drawing on a target from GetTarget. It marks the surface as changed, and for a
// window DC also reports the change for the top-level window that owns the surface.
void TargetDone(HDC__* dc, Target& t)
{
    t.surface->markDirty();
    if (!dc->memory && dc->hwnd)
        SurfaceChanged(TopLevelOf(dc->hwnd));
}

// The mapping is a shift without scaling. With winOrg.x 4 and vpOrg.x 100, logical 10 becomes
// device 106; DPtoLP undoes it.
POINT ToDevice(const HDC__* dc, int x, int y)
{
    return POINT{x - dc->st.winOrg.x + dc->st.vpOrg.x, y - dc->st.winOrg.y + dc->st.vpOrg.y};
}

RECT ToDevice(const HDC__* dc, const RECT& r)
{
    POINT a = ToDevice(dc, r.left, r.top);
    POINT b = ToDevice(dc, r.right, r.bottom);
    return RECT{a.x, a.y, b.x, b.y};
}

} // namespace vt::win32::detail

using namespace vt::win32::detail;
using vt::win32::Region;

// The data belongs to the font and goes with it. Destroy deletes through the concrete type, so
// this destructor runs for fonts removed by DeleteObject.
HFONT__::~HFONT__() { FreeFontData(data); }

namespace {

// Atomic, so the hook can be set while another thread is deleting; Destroy loads it once and calls
// the value it tested.
std::atomic<vt::win32::GdiObjectDeletedHook> g_deletedHook{nullptr};

// The handle leaves the table first, so lookups fail from then on, then the hook is told, then the
// memory goes. The lock ends before the hook runs, so the hook may call functions here that take
// it. T must be the concrete type for the right destructor to run.
template <class T> bool Destroy(T* o)
{
    {
        std::lock_guard<std::mutex> lock(g_objectsLock);
        Objects().erase(static_cast<HGDIOBJ>(o));
    }
    // Told while the memory is still held, so no new object can have the address yet.
    if (vt::win32::GdiObjectDeletedHook hook = g_deletedHook.load())
        hook(static_cast<HGDIOBJ>(o));
    delete o;
    return true;
}

} // namespace

HDC GetDC(HWND hwnd)
{
    if (!hwnd) {
        HDC__* dc = NewDc();
        dc->screen = true; // measures only; drawing on the screen draws nothing
        return dc;
    }
    if (!IsLive(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return CreateWindowDc(hwnd, nullptr);
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC hdc)
{
    HDC__* dc = AsDc(hdc);
    // Memory DCs are ended with DeleteDC; here they are refused with 0.
    if (!dc || dc->memory)
        return 0;
    HoldState(dc->st, 0);
    return DeleteDC(hdc);
}

HWND WindowFromDC(HDC hdc)
{
    HDC__* dc = AsDc(hdc);
    return dc ? dc->hwnd : nullptr;
}

// The argument is ignored. The new DC starts with a 1 by 1 monochrome white bitmap, so it has a
// target before the caller selects one and SelectObject has an old bitmap to return.
HDC CreateCompatibleDC(HDC)
{
    HDC__* dc = NewDc();
    dc->memory = true;
    auto* b = Register(new HBITMAP__(1, 1, true, 0xFFFFFF));
    // Remembered apart from the current bitmap, because the DC owns it: DeleteDC destroys it even
    // when another bitmap is selected at that time.
    dc->defaultBitmap = b;
    dc->bitmap = b;
    b->selectedInto = dc;
    return dc;
}

namespace vt::win32::detail {

// A page is a memory DC whose own bitmap is the sheet, created in colour and filled with white. A
// printerDpi above zero is what makes GetDeviceCaps answer as a printer.
HDC CreatePageDC(int width, int height, int dpi)
{
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 || dpi <= 0)
        return nullptr;
    HDC__* dc = NewDc();
    dc->memory = true;
    dc->printerDpi = dpi;
    auto* b = Register(new HBITMAP__(width, height, false, 0xFFFFFF));
    dc->defaultBitmap = b;
    dc->bitmap = b;
    b->selectedInto = dc;
    return dc;
}

} // namespace vt::win32::detail

BOOL DeleteDC(HDC hdc)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return FALSE;
    {
        // Taken off the table first, so a second DeleteDC with this handle, or a call from another
        // thread, no longer finds it.
        std::lock_guard<std::mutex> lock(g_objectsLock);
        Dcs().erase(dc);
    }
    HoldState(dc->st, -1);
    // Each saved state took its own holds in SaveDC. Without this, objects in states that were not
    // restored would stay undeletable.
    for (auto& s : dc->saved)
        HoldState(s, -1);
    // Frees the caller's bitmap for deletion or for another DC; the DC destroys its default bitmap
    // and leaves this one alive. The lookup also copes with a handle that is no longer registered.
    if (HBITMAP__* b = AsBitmap(dc->bitmap))
        b->selectedInto = nullptr;
    if (HBITMAP__* d = AsBitmap(dc->defaultBitmap))
        Destroy(d);
    delete dc;
    return TRUE;
}

// Pushes a copy of the state and returns its level, counted from 1. The selected bitmap lies
// outside DcState, so it is neither saved nor brought back by RestoreDC.
int SaveDC(HDC hdc)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->st);
    // The copy refers to the same pen, brush and font, so they are counted again; otherwise one
    // could be deleted after being deselected and RestoreDC would bring back a dead handle.
    HoldState(dc->st, 1);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Negative levels count back from the newest. With three saved states, -1 becomes 3 and -3
    // becomes 1, while -4 becomes 0 and is rejected below.
    if (level < 0)
        level = n + 1 + level;
    if (level < 1 || level > n)
        return FALSE;
    // The current state gives up its holds, and the restored one brings along those taken by
    // SaveDC, so none are added. With three saved states and level 2, saved[1] becomes current,
    // saved[2] is released by the loop, and one entry remains.
    HoldState(dc->st, -1);
    dc->st = dc->saved[static_cast<size_t>(level - 1)];
    for (int i = level; i < n; ++i)
        HoldState(dc->saved[static_cast<size_t>(i)], -1);
    dc->saved.resize(static_cast<size_t>(level - 1));
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return 0;
    // A page DC answers size, resolution and technology itself; other indexes break out of this
    // switch and get the display's answers below, such as 32 for BITSPIXEL.
    if (dc->printerDpi > 0) {
        // A printer's page: the selected bitmap at the printer's resolution.
        HBITMAP__* page = AsBitmap(dc->bitmap);
        int width = page ? page->width : 0, height = page ? page->height : 0;
        switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return dc->printerDpi;
        case HORZRES:
        case PHYSICALWIDTH:
            return width;
        case VERTRES:
        case PHYSICALHEIGHT:
            return height;
        case TECHNOLOGY:
            return DT_RASPRINTER;
        case PHYSICALOFFSETX:
        case PHYSICALOFFSETY:
            return 0;
        default:
            break;
        }
    }
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return vt::win32::ScreenDpi();
    case HORZRES:
        return vt::win32::ScreenSize().cx;
    case VERTRES:
        return vt::win32::ScreenSize().cy;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // The usual Win32 answer for devices with more than 8 bits per pixel.
        return -1;
    case RASTERCAPS:
        return 0x0001 | 0x0008 | 0x0800; // bit blits, bitmaps over 64K, stretch blits
    default:
        return 0;
    }
}

// Returns what was selected before so the caller can put it back. Pens, brushes and fonts share
// the counting at the end, while bitmaps and regions return from their own cases. An unknown
// handle changes nothing and gives null.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    HDC__* dc = AsDc(hdc);
    GdiObject* o = FindGdiObject(object);
    if (!dc || !o)
        return nullptr;
    HGDIOBJ old = nullptr;
    switch (o->kind) {
    case kPen:
        old = dc->st.pen;
        dc->st.pen = static_cast<HPEN>(object);
        break;
    case kBrush:
        old = dc->st.brush;
        dc->st.brush = static_cast<HBRUSH>(object);
        break;
    case kFont:
        old = dc->st.font;
        dc->st.font = static_cast<HFONT>(object);
        break;
    case kBitmap: {
        auto* b = static_cast<HBITMAP__*>(o);
        // A bitmap goes only into a memory DC, and into one DC at a time; selecting it again into
        // the same DC is allowed.
        if (!dc->memory || (b->selectedInto && b->selectedInto != dc))
            return nullptr;
        old = dc->bitmap;
        // The old bitmap is released before the new one is marked. In the other order, selecting
        // the current bitmap again would leave it marked as free, and DeleteObject could destroy
        // it while the DC still draws on it.
        if (HBITMAP__* ob = AsBitmap(old))
            ob->selectedInto = nullptr;
        dc->bitmap = b;
        b->selectedInto = dc;
        return old;
    }
    case kRegion: {
        // The region is copied into the clip, so the caller may delete it straight away. The
        // result is the complexity code in the shape of a handle, not an object to select back.
        int kind = SelectClipRgn(hdc, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(kind));
    }
    }
    // Reselecting the current object takes its count up by one and back down, so it ends
    // unchanged.
    o->selected += 1;
    Hold(old, -1);
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->st.pen;
    case OBJ_BRUSH:
        return dc->st.brush;
    case OBJ_FONT:
        return dc->st.font;
    case OBJ_BITMAP:
        return dc->bitmap;
    default:
        return nullptr;
    }
}

// Refuses objects still in use, so a DC isn't left with a dangling handle. The switch restores the
// concrete type, which Destroy needs for the right destructor.
BOOL DeleteObject(HGDIOBJ object)
{
    GdiObject* o = FindGdiObject(object);
    if (!o)
        return FALSE;
    // Covers the stock objects and the system colour brushes. Callers often delete whatever brush
    // they were given, so this succeeds without doing anything.
    if (o->stock)
        return TRUE;
    if (o->selected > 0)
        return FALSE;
    switch (o->kind) {
    case kPen:
        return Destroy(static_cast<HPEN__*>(o));
    case kBrush:
        return Destroy(static_cast<HBRUSH__*>(o));
    case kFont:
        return Destroy(static_cast<HFONT__*>(o));
    case kBitmap: {
        auto* b = static_cast<HBITMAP__*>(o);
        // Bitmaps don't use the selected count; the DC pointer tells whether one is in use. This
        // also protects a memory DC's default bitmap while it is selected.
        if (b->selectedInto)
            return FALSE;
        return Destroy(b);
    }
    case kRegion:
        return Destroy(static_cast<HRGN__*>(o));
    }
    return FALSE;
}

HGDIOBJ GetStockObject(int index) { return Stock(index); }

namespace {

// GetObject's answer for one description: its size when no buffer is given, nothing when the
// buffer is too small, else the description copied into it.
template <class T> int CopyObjectOut(const T& value, int size, void* out)
{
    if (!out)
        return sizeof(T);
    if (size < static_cast<int>(sizeof(T)))
        return 0;
    std::memcpy(out, &value, sizeof value);
    return sizeof(T);
}

} // namespace

DWORD GetObjectType(HGDIOBJ object)
{
    GdiObject* o = FindGdiObject(object);
    // The kind goes out as it is, so renumbering the kind constants would change what callers
    // receive.
    return o ? static_cast<DWORD>(o->kind) : 0;
}

int GetObject(HGDIOBJ object, int size, void* out)
{
    GdiObject* o = FindGdiObject(object);
    if (!o)
        return 0;
    switch (o->kind) {
    case kBitmap: {
        auto* b = static_cast<HBITMAP__*>(o);
        BITMAP bm{};
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmBitsPixel = b->mono ? 1 : 32;
        // Describes the row layout CreateBitmap reads, not the surface's storage, which has a
        // 32-bit pixel even for monochrome. Monochrome rows are padded to 16 bits: a width of 17
        // gives 2 words, so 4 bytes.
        bm.bmWidthBytes = b->mono ? ((b->width + 15) / 16) * 2 : b->width * 4;
        return CopyObjectOut(bm, size, out);
    }
    case kFont:
        return CopyObjectOut(static_cast<HFONT__*>(o)->lf, size, out);
    case kPen: {
        auto* p = static_cast<HPEN__*>(o);
        LOGPEN lp{};
        lp.lopnStyle = static_cast<UINT>(p->style);
        lp.lopnWidth = POINT{p->width, 0};
        lp.lopnColor = p->color;
        return CopyObjectOut(lp, size, out);
    }
    case kBrush: {
        auto* b = static_cast<HBRUSH__*>(o);
        LOGBRUSH lb{};
        lb.lbStyle = static_cast<UINT>(b->style);
        lb.lbColor = b->color;
        return CopyObjectOut(lb, size, out);
    }
    default:
        return 0;
    }
}

namespace {

// Serves the window, viewport and brush origins through a pointer to the member. With offset set,
// x and y are added to the origin instead of replacing it.
BOOL SetPoint(HDC hdc, POINT DcState::*member, int x, int y, POINT* old, bool offset)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return FALSE;
    POINT& p = dc->st.*member;
    // Copied out before the change, because p refers to the live value.
    if (old)
        *old = p;
    if (offset) {
        p.x += x;
        p.y += y;
    } else {
        p = POINT{x, y};
    }
    return TRUE;
}

BOOL GetPoint(HDC hdc, POINT DcState::*member, POINT* out)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return FALSE;
    *out = dc->st.*member;
    return TRUE;
}

} // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) { return SetPoint(hdc, &DcState::winOrg, x, y, old, false); }
BOOL GetWindowOrgEx(HDC hdc, POINT* out) { return GetPoint(hdc, &DcState::winOrg, out); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old) { return SetPoint(hdc, &DcState::winOrg, dx, dy, old, true); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) { return SetPoint(hdc, &DcState::vpOrg, x, y, old, false); }
BOOL GetViewportOrgEx(HDC hdc, POINT* out) { return GetPoint(hdc, &DcState::vpOrg, out); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old) { return SetPoint(hdc, &DcState::vpOrg, dx, dy, old, true); }
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) { return SetPoint(hdc, &DcState::brushOrg, x, y, old, false); }
BOOL GetBrushOrgEx(HDC hdc, POINT* out) { return GetPoint(hdc, &DcState::brushOrg, out); }

BOOL LPtoDP(HDC hdc, POINT* points, int count)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = ToDevice(dc, points[i].x, points[i].y);
    return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* points, int count)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return FALSE;
    // The inverse of ToDevice: with winOrg.x 4 and vpOrg.x 100, device 106 goes back to 10.
    for (int i = 0; i < count; ++i) {
        points[i].x += dc->st.winOrg.x - dc->st.vpOrg.x;
        points[i].y += dc->st.winOrg.y - dc->st.vpOrg.y;
    }
    return TRUE;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return ERROR;
    // The clip is stored in device coordinates, so moving the window or viewport origin later
    // doesn't move it.
    RECT r = ToDevice(dc, RECT{left, top, right, bottom});
    // hasClip false means unrestricted, so the first rectangle becomes the clip instead of being
    // intersected with an empty region.
    if (!dc->st.hasClip) {
        dc->st.hasClip = true;
        dc->st.clip = Region(r);
    } else {
        dc->st.clip.intersect(r);
    }
    // Reports what can really be drawn, not the stored clip: a clip lying wholly outside the
    // window's visible part gives NULLREGION.
    return RegionKind(Drawable(dc));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return ERROR;
    RECT r = ToDevice(dc, RECT{left, top, right, bottom});
    // Something must be there to subtract from, so no clip turns into a huge rectangle. Its width,
    // twice 0x3FFFFFFF, is 0x7FFFFFFE and still fits a 32-bit int.
    if (!dc->st.hasClip) {
        dc->st.hasClip = true;
        dc->st.clip = Region(RECT{-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF});
    }
    dc->st.clip.subtract(r);
    return RegionKind(Drawable(dc));
}

// Replaces the clip with a copy of the region, taken as device coordinates without mapping. A null
// region removes the restriction, while an unknown handle returns ERROR and leaves the clip as it
// was.
int SelectClipRgn(HDC hdc, HRGN region)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return ERROR;
    if (!region) {
        dc->st.hasClip = false;
        dc->st.clip.clear();
    } else {
        HRGN__* r = AsRegion(region);
        if (!r)
            return ERROR;
        dc->st.hasClip = true;
        dc->st.clip = r->region;
    }
    return RegionKind(Drawable(dc));
}

int GetClipBox(HDC hdc, RECT* rect)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return ERROR;
    Region d = Drawable(dc);
    RECT b = d.bounds();
    // Back to logical coordinates.
    int dx = dc->st.winOrg.x - dc->st.vpOrg.x, dy = dc->st.winOrg.y - dc->st.vpOrg.y;
    // The shift is the one DPtoLP uses. The box of an empty region is passed on without it.
    if (!d.empty())
        b = RECT{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
    *rect = b;
    return RegionKind(d);
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return FALSE;
    // The point comes in logical coordinates and the drawable region is in device coordinates, so
    // it is mapped first; RectVisible does the same.
    POINT p = ToDevice(dc, x, y);
    return Drawable(dc).contains(p.x, p.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rect)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return FALSE;
    return Drawable(dc).intersects(ToDevice(dc, *rect)) ? TRUE : FALSE;
}

// Makes a setter and getter for one DcState field, so the value takes part in SaveDC and
// RestoreDC. The setter returns the previous value and stores the new one unchecked; bad is the
// answer for an unknown DC.
#define VT_DC_ATTR(Set, Get, Type, member, bad)                                                                        \
    Type Set(HDC hdc, Type value)                                                                                      \
    {                                                                                                                  \
        HDC__* dc = AsDc(hdc);                                                                                         \
        if (!dc)                                                                                                       \
            return bad;                                                                                                \
        Type old = dc->st.member;                                                                                      \
        dc->st.member = value;                                                                                         \
        return old;                                                                                                    \
    }                                                                                                                  \
    Type Get(HDC hdc)                                                                                                  \
    {                                                                                                                  \
        HDC__* dc = AsDc(hdc);                                                                                         \
        return dc ? dc->st.member : bad;                                                                               \
    }

VT_DC_ATTR(SetTextColor, GetTextColor, COLORREF, text, CLR_INVALID)
VT_DC_ATTR(SetBkColor, GetBkColor, COLORREF, bk, CLR_INVALID)
VT_DC_ATTR(SetBkMode, GetBkMode, int, bkMode, 0)
VT_DC_ATTR(SetROP2, GetROP2, int, rop2, 0)
VT_DC_ATTR(SetTextAlign, GetTextAlign, UINT, align, GDI_ERROR)
#undef VT_DC_ATTR

int SetStretchBltMode(HDC hdc, int mode)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return 0;
    // StretchPremultipliedPixels reads this mode: HALFTONE asks for cairo's smoothing, and other
    // values sample the nearest pixel.
    int old = dc->st.stretchMode;
    dc->st.stretchMode = mode;
    return old;
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto* p = new HPEN__;
    p->style = style;
    // Width 0 asks for the thinnest line in Win32, so it becomes one pixel; negative widths do
    // too.
    p->width = std::max(width, 1);
    // Keeps the three colour channels and drops the top byte, where a COLORREF can carry palette
    // flags.
    p->color = color & 0xFFFFFF;
    return Register(p);
}

HPEN CreatePenIndirect(const LOGPEN* pen) { return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor); }

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto* b = new HBRUSH__;
    b->color = color & 0xFFFFFF;
    return Register(b);
}

// Copies an 8 by 8 tile out of the bitmap, so the brush doesn't depend on it and the caller may
// delete it afterwards.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    HBITMAP__* bm = AsBitmap(bitmap);
    if (!bm)
        return nullptr;
    auto* b = new HBRUSH__;
    b->style = BS_PATTERN;
    b->mono = bm->mono;
    // Drawing still pending on the surface has to reach the pixels before they are read directly.
    bm->surface->flush();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The remainder repeats a bitmap smaller than the tile: a width of 3 gives columns 0 1
            // 2 0 1 2 0 1. From a larger one, the top left 8 by 8 pixels are used.
            uint32_t px = bm->surface->pixel(x % bm->width, y % bm->height) & 0xFFFFFF;
            b->pixels[static_cast<size_t>(y * 8 + x)] = px;
            // Keeps a one-bit form beside the colours, with the leftmost pixel in the highest bit.
            // A row alternating black and white, starting with black, gives 0x55.
            if (px != 0)
                b->bits[static_cast<size_t>(y)] |= static_cast<uint8_t>(0x80 >> x);
        }
    return Register(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    // Returns the shared stock brush; DeleteObject accepts it and leaves it alone.
    if (brush->lbStyle == BS_NULL)
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    // For a pattern brush, lbHatch carries the bitmap handle instead of a hatch style.
    if (brush->lbStyle == BS_PATTERN)
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    return CreateSolidBrush(brush->lbColor);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return nullptr;
    bool mono = planes * bitsPerPixel == 1;
    auto* b = new HBITMAP__(width, height, mono, mono ? 0 : 0);
    if (bits) {
        auto* s = b->surface.get();
        const auto* bytes = static_cast<const uint8_t*>(bits);
        // Monochrome rows are padded to 16 bits and colour rows hold 4 bytes per pixel. The
        // caller's buffer must contain height rows of this size, from the top down.
        int rowBytes = mono ? ((width + 15) / 16) * 2 : width * 4;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = bytes + static_cast<ptrdiff_t>(y) * rowBytes;
            for (int x = 0; x < width; ++x) {
                if (mono) {
                    // The highest bit is the leftmost pixel: x = 10 reads bit 5 of byte 1.
                    bool one = (row[x / 8] >> (7 - x % 8)) & 1;
                    s->row(y)[x] = one ? 0xFFFFFF : 0;
                } else {
                    uint32_t v;
                    // memcpy, because the caller's bytes need not be aligned for a uint32_t.
                    std::memcpy(&v, row + x * 4, 4);
                    s->row(y)[x] = v & 0xFFFFFF;
                }
            }
        }
        // The pixels were written directly, so the surface has to be told before cairo draws with
        // it again.
        s->markDirty();
    }
    return Register(b);
}

// The kind follows the bitmap selected at the moment. A fresh memory DC still holds its monochrome
// default, so a colour bitmap has to be requested with a window DC or a memory DC that holds a
// colour one.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    HDC__* dc = AsDc(hdc);
    if (!dc || width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return nullptr;
    // A memory DC holding a monochrome bitmap makes monochrome bitmaps, as on Windows.
    bool mono = dc->memory && AsBitmap(dc->bitmap) && AsBitmap(dc->bitmap)->mono;
    return Register(new HBITMAP__(width, height, mono, 0));
}

HFONT CreateFontIndirect(const LOGFONT* font)
{
    if (!font)
        return nullptr;
    auto* f = new HFONT__;
    f->lf = *font;
    // The caller's array may be full to the last byte; ending it here keeps later string reads
    // inside it.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return Register(f);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Copies one byte less than the array holds; CreateFontIndirect sets the last byte to zero.
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// The brushes are made together on the first call, with the colours of that moment, and shared
// afterwards. They are marked stock, so a caller's DeleteObject doesn't destroy them. Registering
// them takes g_objectsLock, so it must not be held here.
HBRUSH GetSysColorBrush(int index)
{
    static std::once_flag once;
    static HBRUSH brushes[32] = {};
    std::call_once(once, [] {
        for (int i = 0; i < 32; ++i) {
            auto* b = new HBRUSH__;
            b->color = GetSysColor(i);
            b->stock = true;
            brushes[i] = Register(b);
        }
    });
    return index >= 0 && index < 32 ? brushes[index] : nullptr;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto* r = new HRGN__;
    // Accepts corners in either order: 30,5,10,20 becomes 10,5,30,20.
    r->region = Region(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    return Register(r);
}

HRGN CreateRectRgnIndirect(const RECT* rect) { return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom); }

// dst must be an existing region, and its contents are replaced. The result is built in a copy, so
// dst may be the same region as a or b, and an unknown mode leaves it unchanged. RGN_COPY doesn't
// need b.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode)
{
    HRGN__* d = AsRegion(dst);
    HRGN__* ra = AsRegion(a);
    HRGN__* rb = AsRegion(b);
    if (!d || !ra || (mode != RGN_COPY && !rb))
        return ERROR;
    Region result = ra->region;
    switch (mode) {
    case RGN_AND:
        result.intersect(rb->region);
        break;
    case RGN_OR:
        result.add(rb->region);
        break;
    case RGN_DIFF:
        result.subtract(rb->region);
        break;
    case RGN_XOR: {
        // Exclusive or is the union minus the overlap. For spans 0 to 10 and 5 to 15 the overlap
        // is 5 to 10, and taking it from 0 to 15 leaves 0 to 5 and 10 to 15.
        Region both = ra->region;
        both.intersect(rb->region);
        result.add(rb->region);
        result.subtract(both);
        break;
    }
    case RGN_COPY:
        break;
    default:
        return ERROR;
    }
    d->region = result;
    return RegionKind(result);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    HRGN__* r = AsRegion(region);
    if (!r)
        return FALSE;
    r->region = Region(RECT{left, top, right, bottom});
    return TRUE;
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    HRGN__* r = AsRegion(region);
    return r && r->region.contains(x, y) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* rect)
{
    HRGN__* r = AsRegion(region);
    if (!r)
        return ERROR;
    *rect = r->region.bounds();
    return RegionKind(r->region);
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    HRGN__* r = AsRegion(region);
    if (!r)
        return ERROR;
    r->region.offset(dx, dy);
    return RegionKind(r->region);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    HRGN__* ra = AsRegion(a);
    HRGN__* rb = AsRegion(b);
    return ra && rb && ra->region == rb->region ? TRUE : FALSE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush)
{
    HDC__* dc = AsDc(hdc);
    HRGN__* r = AsRegion(region);
    // AsBrush also accepts a system colour index plus one in place of a handle.
    HBRUSH__* b = AsBrush(brush);
    if (!dc || !r || !b)
        return FALSE;
    Target t;
    if (!GetTarget(dc, t))
        return FALSE;
    for (const RECT& rc : r->region.rects())
        FillDeviceRect(dc, t, rc, b, PATCOPY);
    // Called once after the last rectangle, so the window is told of one change instead of one per
    // rectangle.
    TargetDone(dc, t);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    if (!region)
        return InvalidateRect(hwnd, nullptr, erase);
    HRGN__* r = AsRegion(region);
    if (!r)
        return FALSE;
    // Goes rectangle by rectangle, so the gaps in a complex region aren't invalidated as its
    // bounding box would be. After a failure, the rectangles already passed on stay invalidated.
    for (const RECT& rc : r->region.rects())
        if (!InvalidateRect(hwnd, &rc, erase))
            return FALSE;
    return TRUE;
}

BOOL SetRect(RECT* r, int left, int top, int right, int bottom)
{
    *r = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(RECT* r)
{
    *r = RECT{};
    return TRUE;
}
BOOL CopyRect(RECT* dst, const RECT* src)
{
    *dst = *src;
    return TRUE;
}
// Negative amounts shrink the rectangle, and nothing stops its sides from crossing.
BOOL InflateRect(RECT* r, int dx, int dy)
{
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL OffsetRect(RECT* r, int dx, int dy)
{
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || vt::win32::RectEmpty(*r) ? TRUE : FALSE; }
BOOL PtInRect(const RECT* r, POINT p)
{
    // The right and bottom edges lie outside: a rectangle from 0 to 10 contains 9 but not 10, so
    // adjoining rectangles don't both claim a point.
    return p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom ? TRUE : FALSE;
}
BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE : FALSE;
}
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b)
{
    *dst = vt::win32::RectIntersect(*a, *b);
    return vt::win32::RectEmpty(*dst) ? FALSE : TRUE;
}
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b)
{
    // Empty inputs are left out of the union; otherwise an empty rectangle at 0,0 joined with
    // 50,50,60,60 would stretch the result back to the corner. When both are empty, dst is cleared
    // and the answer is FALSE.
    bool ea = vt::win32::RectEmpty(*a), eb = vt::win32::RectEmpty(*b);
    if (ea && eb) {
        *dst = RECT{};
        return FALSE;
    }
    if (ea) {
        *dst = *b;
        return TRUE;
    }
    if (eb) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    return TRUE;
}
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b)
{
    // Works on a copy, then looks at the shape left. Cutting 6,0,12,10 from 0,0,10,10 leaves
    // 0,0,6,10, while cutting a hole in the middle leaves several rectangles, and dst gets a
    // unchanged.
    Region r(*a);
    r.subtract(*b);
    if (r.empty()) {
        *dst = RECT{};
        return FALSE;
    }
    // Only a rectangle that stays a rectangle is cut; otherwise a is kept.
    *dst = r.rects().size() == 1 ? r.rects()[0] : *a;
    return TRUE;
}
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product of two ints can exceed 32 bits, so it is formed in 64.
    long long p = static_cast<long long>(a) * b;
    // Rounds to nearest with halves away from zero. Integer division truncates, so half the
    // divisor is added to absolute values and the sign is put back afterwards: 7 * 3 / 2 gives (21
    // + 1) / 2 = 11, and -7 gives -11.
    long long q = (std::llabs(p) + std::llabs(static_cast<long long>(c)) / 2) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

namespace vt::win32 {

// There is one hook, so a new one replaces the last and null turns it off. It runs on the thread
// that deletes the object, before the memory is released.
void SetGdiObjectDeletedHook(GdiObjectDeletedHook hook) { g_deletedHook.store(hook); }

// Leaves out stock objects, so the number shows what callers have created and not deleted. DCs
// aren't counted themselves, but a live memory DC adds one for its default bitmap.
size_t GdiObjectCount()
{
    std::lock_guard<std::mutex> lock(g_objectsLock);
    size_t n = 0;
    for (auto& [k, o] : Objects())
        if (!o->stock)
            ++n;
    return n;
}

bool SaveBitmapPng(HBITMAP bitmap, const std::string& path)
{
    HBITMAP__* b = AsBitmap(bitmap);
    return b && b->surface->savePng(path);
}

} // namespace vt::win32

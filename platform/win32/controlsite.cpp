// controlsite.cpp: the control site window class: keeps the object its creator made for it
// and hands it to the releaser when the window is destroyed.
#include "platform/win32/controlsite.h"

#include "platform/win32/gdi.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

#include <atomic>

namespace vt::win32 {
namespace {

// Each window of this class owns a heap-allocated Site, whose pointer sits in the window's extra
// bytes from WM_NCCREATE to WM_NCDESTROY. WM_CREATE hands the class id from the creation parameter
// to the create handler and keeps the object it returns, which ControlSiteObject later lends out.
// The handlers must be set before a site is created: one made earlier stays without an object.
std::atomic<ControlSiteCreate> g_create{nullptr};
std::atomic<ControlSiteRelease> g_release{nullptr};

struct Site {
    void* object = nullptr;
    // Copied at creation, so a later change of handlers does not alter how this object is
    // released.
    ControlSiteRelease release = nullptr;
};

Site* State(HWND hwnd) { return reinterpret_cast<Site*>(GetWindowLongPtr(hwnd, 0)); }

LRESULT CALLBACK SiteProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Site* s = State(hwnd);
    // The slot is null before WM_NCCREATE and after WM_NCDESTROY; the cases below that use s rely
    // on this check.
    if (!s && message != WM_NCCREATE)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(new Site));
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        const char* classId = cs ? static_cast<const char*>(cs->lpCreateParams) : nullptr;
        ControlSiteCreate create = g_create.load();
        if (create && classId) {
            s->object = create(hwnd, classId);
            s->release = g_release.load();
        }
        return 0;
    }
    case WM_NCDESTROY:
        // Cleared first, so that a lookup made from inside the releaser finds no Site instead of
        // one about to be deleted.
        SetWindowLongPtr(hwnd, 0, 0);
        if (s->object && s->release)
            s->release(s->object);
        delete s;
        return 0;
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area, so a separate erase would only add flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
        DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void SetControlSiteHandlers(ControlSiteCreate create, ControlSiteRelease release)
{
    g_create = create;
    g_release = release;
}

void* ControlSiteObject(HWND site)
{
    if (!IsWindow(site))
        return nullptr;
    char name[64] = {};
    GetClassName(site, name, sizeof name);
    // Checked before State is called, because another class may keep something else at offset 0.
    if (std::string(name) != kControlSiteClass)
        return nullptr;
    Site* s = State(site);
    return s ? s->object : nullptr;
}

bool IsControlSiteClass(const std::string& className)
{
    // Something must stand between the braces: "{}" has size 2 and fails, "{a}" passes.
    return className.size() > 2 && className.front() == '{' && className.back() == '}';
}

void RegisterControlSiteClass()
{
    WNDCLASS wc;
    wc.lpfnWndProc = SiteProc;
    wc.cbWndExtra = sizeof(Site*);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kControlSiteClass;
    RegisterClass(&wc);
}

} // namespace vt::win32

// icon.cpp: icons made from the PNG files of a resource module's ICON entries (decoded by
// cairo into premultiplied pixels, as bitmaps are), kept per module and entry, and drawn
// through the GDI layer's blending of premultiplied pixels.
#include "platform/win32/icon.h"

#include "platform/win32/error.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icon_impl.h"
#include "platform/win32/resources.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

#include <cairo.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace vt::win32::detail {

bool IsStandardCursor(HCURSOR c); // input.cpp

namespace {

std::mutex g_lock;
// The icons loaded so far, by module and entry (under g_lock).
std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<HCURSOR__>>& Loaded()
{
    static auto* icons = new std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<HCURSOR__>>;
    return *icons;
}

// Decodes a PNG file into an icon; null with the last error set when the file is missing or
// not a readable PNG.
std::unique_ptr<HCURSOR__> IconFromPng(const std::string& path)
{
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_status_t status = cairo_surface_status(png); status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        SetLastError(status == CAIRO_STATUS_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_DATA);
        return nullptr;
    }
    cairo_surface_flush(png);
    const cairo_format_t format = cairo_image_surface_get_format(png);
    auto icon = std::make_unique<HCURSOR__>();
    icon->width = cairo_image_surface_get_width(png);
    icon->height = cairo_image_surface_get_height(png);
    icon->pixels.resize(static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height));
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; y < icon->height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        uint32_t* out = icon->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(icon->width);
        for (int x = 0; x < icon->width; ++x)
            // An image without transparency comes as 24-bit pixels whose top byte means nothing.
            out[x] = format == CAIRO_FORMAT_ARGB32 ? row[x] : (row[x] | 0xFF000000u);
    }
    cairo_surface_destroy(png);
    return icon;
}

// The icon behind a handle (under g_lock); null for a standard cursor's handle or a handle
// that is neither.
const HCURSOR__* FindIcon(HICON handle)
{
    for (const auto& [key, icon] : Loaded())
        if (icon.get() == handle)
            return icon.get();
    return nullptr;
}

// Whether a handle is a standard cursor (which draws nothing) or a loaded icon.
bool IsCursorOrIcon(HICON handle) { return handle && (IsStandardCursor(handle) || FindIcon(handle)); }

} // namespace

void ForgetModuleIcons(HINSTANCE module)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto& loaded = Loaded();
    for (auto it = loaded.begin(); it != loaded.end();)
        it = it->first.first == module ? loaded.erase(it) : std::next(it);
}

} // namespace vt::win32::detail

using namespace vt::win32::detail;

HICON LoadIcon(HINSTANCE module, LPCSTR name)
{
    UINT id = 0;
    if (IS_INTRESOURCE(name)) {
        id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    } else if (name && name[0] == '#') {
        char* end = nullptr;
        unsigned long n = std::strtoul(name + 1, &end, 10);
        id = end != name + 1 && !*end && n <= 0xFFFF ? static_cast<UINT>(n) : 0;
    }
    // A null module asks for the system's own icons, which are not offered.
    if (!module || !id) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = Loaded().find({module, id});
        if (it != Loaded().end())
            return it->second.get();
    }
    std::string path;
    if (!vt::win32::FindResourceIcon(module, id, path))
        return nullptr; // the last error is set
    std::unique_ptr<HCURSOR__> icon = IconFromPng(path);
    if (!icon)
        return nullptr; // the last error is set
    std::lock_guard<std::mutex> lock(g_lock);
    // Another thread may have loaded the same entry meanwhile: one handle per entry.
    auto& slot = Loaded()[{module, id}];
    if (!slot)
        slot = std::move(icon);
    return slot.get();
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON handle, int cx, int cy, UINT, HBRUSH flickerFreeBrush, UINT flags)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!IsCursorOrIcon(handle)) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    if (!(flags & DI_NORMAL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const HCURSOR__* icon = FindIcon(handle);
    const int width = cx ? cx : (flags & DI_DEFAULTSIZE) || !icon ? GetSystemMetrics(SM_CXICON) : icon->width;
    const int height = cy ? cy : (flags & DI_DEFAULTSIZE) || !icon ? GetSystemMetrics(SM_CYICON) : icon->height;
    if (flickerFreeBrush) {
        RECT r{x, y, x + width, y + height};
        FillRect(dc, &r, flickerFreeBrush);
    }
    if (!icon || icon->pixels.empty())
        return TRUE; // a standard cursor: no image to draw
    if ((flags & DI_NORMAL) == DI_NORMAL)
        return vt::win32::StretchPremultipliedPixels(dc, x, y, width, height, icon->pixels.data(), icon->width,
                                                     icon->height, icon->width);
    // The image without its mask, or the mask alone: opaque pixels either way.
    std::vector<uint32_t> opaque(icon->pixels.size());
    for (size_t i = 0; i < opaque.size(); ++i) {
        const uint32_t p = icon->pixels[i];
        if (flags & DI_IMAGE)
            opaque[i] = p | 0xFF000000u;
        else
            opaque[i] = (p >> 24) >= 128 ? 0xFF000000u : 0xFFFFFFFFu;
    }
    return vt::win32::StretchPremultipliedPixels(dc, x, y, width, height, opaque.data(), icon->width, icon->height,
                                                 icon->width);
}

BOOL DrawState(HDC dc, HBRUSH, DRAWSTATEPROC, LPARAM data, WPARAM, int x, int y, int cx, int cy, UINT flags)
{
    if ((flags & 0x000Fu) != DST_ICON) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HICON handle = reinterpret_cast<HICON>(data);
    if (!(flags & DSS_DISABLED))
        return DrawIconEx(dc, x, y, handle, cx, cy, 0, nullptr, DI_NORMAL);
    std::vector<uint32_t> embossed;
    int width = 0, height = 0;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!IsCursorOrIcon(handle)) {
            SetLastError(ERROR_INVALID_CURSOR_HANDLE);
            return FALSE;
        }
        const HCURSOR__* icon = FindIcon(handle);
        if (!icon || icon->pixels.empty())
            return TRUE;
        width = icon->width;
        height = icon->height;
        const COLORREF light = GetSysColor(COLOR_3DHILIGHT), dark = GetSysColor(COLOR_3DSHADOW);
        auto opaque = [&](COLORREF c) {
            return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) |
                   (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
        };
        embossed.assign(icon->pixels.size(), 0u);
        auto solid = [&](int px, int py) {
            return (icon->pixels[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] >> 24) >= 128;
        };
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
                if (solid(px, py) && px + 1 < width && py + 1 < height)
                    embossed[static_cast<size_t>(py + 1) * static_cast<size_t>(width) + static_cast<size_t>(px + 1)] =
                        opaque(light);
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
                if (solid(px, py))
                    embossed[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] = opaque(dark);
    }
    return vt::win32::StretchPremultipliedPixels(dc, x, y, cx ? cx : width, cy ? cy : height, embossed.data(), width,
                                                 height, width);
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_COMPAT | DI_DEFAULTSIZE);
}

BOOL DestroyIcon(HICON handle)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!IsCursorOrIcon(handle)) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    return TRUE;
}

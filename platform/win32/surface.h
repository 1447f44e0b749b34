// surface.h: the pixel buffers of top-level windows and bitmaps (32-bit 0x00RRGGBB pixels in
// a cairo image surface). Included only by platform/win32 .cpp files.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace vt::win32::detail {

class Surface {
public:
    Surface(int width, int height, uint32_t fill);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Direct pixel access; call flush() before reading what cairo drew and markDirty() after
    // writing pixels that cairo will read.
    uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(m_data + static_cast<ptrdiff_t>(y) * m_stride); }
    uint32_t pixel(int x, int y) { return row(y)[x]; }
    void flush();
    void markDirty();
    cairo_surface_t* cairo() { return m_surface; }
    // New size; the pixels that fit are kept, new ones get `fill`.
    void resize(int width, int height, uint32_t fill);
    // Writes the part `r` (null: all) as PNG; false when it cannot.
    bool savePng(const std::string& path, const RECT* r = nullptr);

private:
    void attach();
    cairo_surface_t* m_surface = nullptr;
    unsigned char* m_data = nullptr;
    int m_stride = 0;
    int m_width = 0;
    int m_height = 0;
};

constexpr uint32_t PixelFromColor(COLORREF c)
{
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr COLORREF ColorFromPixel(uint32_t p)
{
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

} // namespace vt::win32::detail

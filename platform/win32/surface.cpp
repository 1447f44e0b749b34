// surface.cpp: pixel buffers on cairo image surfaces, and their PNG output.
#include "platform/win32/surface.h"

#include <cairo.h>

#include <algorithm>

namespace vt::win32::detail {

// Holds a window's or bitmap's pixels in a cairo image surface that both cairo and direct row
// access can write. The data pointer and stride are cached by attach, which must run again
// whenever the surface is replaced. Cairo is flushed before pixels are read directly and told
// afterwards when they were changed. Width and height are raised to at least 1, so there is always
// a pixel to address.
Surface::Surface(int width, int height, uint32_t fill)
{
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_width, m_height);
    attach();
    for (int y = 0; y < m_height; ++y)
        std::fill(row(y), row(y) + m_width, fill);
    markDirty();
}

Surface::~Surface() { cairo_surface_destroy(m_surface); }

void Surface::attach()
{
    cairo_surface_flush(m_surface);
    m_data = cairo_image_surface_get_data(m_surface);
    m_stride = cairo_image_surface_get_stride(m_surface);
}

void Surface::flush() { cairo_surface_flush(m_surface); }
void Surface::markDirty() { cairo_surface_mark_dirty(m_surface); }

void Surface::resize(int width, int height, uint32_t fill)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    // An unchanged size keeps all pixels, and fill is not used.
    if (width == m_width && height == m_height)
        return;
    cairo_surface_t* next = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(next);
    unsigned char* data = cairo_image_surface_get_data(next);
    int stride = cairo_image_surface_get_stride(next);
    // Finishes cairo's pending drawing on the old surface before its rows are copied.
    flush();
    for (int y = 0; y < height; ++y) {
        uint32_t* dst = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        // Going from 100 x 50 to 120 x 60, rows 0 to 49 keep 100 pixels and fill 20; rows 50 to 59
        // keep none and are filled whole.
        int keep = y < m_height ? std::min(width, m_width) : 0;
        if (keep > 0)
            std::copy(row(y), row(y) + keep, dst);
        std::fill(dst + keep, dst + width, fill);
    }
    cairo_surface_mark_dirty(next);
    // Only now may the old surface go, since row() read from it during the copy.
    cairo_surface_destroy(m_surface);
    m_surface = next;
    m_width = width;
    m_height = height;
    attach();
}

bool Surface::savePng(const std::string& path, const RECT* r)
{
    flush();
    cairo_status_t status;
    if (!r) {
        status = cairo_surface_write_to_png(m_surface, path.c_str());
    } else {
        // On a 40 x 30 surface {-10, 5, 50, 20} is cut to {0, 5, 40, 20}, a 40 x 15 picture. The
        // second corner is clamped from the first, so a reversed rectangle has no negative size;
        // an empty one is written as 1 x 1.
        int x0 = std::clamp<int>(r->left, 0, m_width), y0 = std::clamp<int>(r->top, 0, m_height);
        int x1 = std::clamp<int>(r->right, x0, m_width), y1 = std::clamp<int>(r->bottom, y0, m_height);
        cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(x1 - x0, 1), std::max(y1 - y0, 1));
        cairo_t* cr = cairo_create(part);
        // The negative offset puts source pixel (x0, y0) at the picture's origin.
        cairo_set_source_surface(cr, m_surface, -x0, -y0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        status = cairo_surface_write_to_png(part, path.c_str());
        cairo_surface_destroy(part);
    }
    return status == CAIRO_STATUS_SUCCESS;
}

} // namespace vt::win32::detail

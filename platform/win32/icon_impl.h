// icon_impl.h: what a cursor or icon handle points at: a standard cursor's shape, or the
// pixels of an icon made from an image. Included only by platform/win32 .cpp files.
#pragma once

#include "platform/win32/handles.h"

#include <cstdint>
#include <vector>

struct HCURSOR__ {
    HCURSOR__(int shapeId = 0) : shape(shapeId) {}
    int shape;     // a standard cursor's shape (32512 the arrow ...); 0 for an icon made from an image
    int width = 0; // the image's size; 0 for a standard cursor
    int height = 0;
    std::vector<uint32_t> pixels; // premultiplied 0xAARRGGBB, rows top down, width * height
};

namespace vt::win32::detail {

// Frees the icons loaded from `module` (FreeResourceModule); their handles stop being icons.
void ForgetModuleIcons(HINSTANCE module);

} // namespace vt::win32::detail

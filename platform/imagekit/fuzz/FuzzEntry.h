// FuzzEntry.h: the one entry point of the image kit's fuzz targets: bytes through one
// decoder (or through format detection), then the checks every answer must pass. The
// libFuzzer targets call it; the unit tests replay the seed corpus through it.
#pragma once

#include "platform/imagekit/CxImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vt::imagekit {

// Decodes `data` as `type` (CXIMAGE_FORMAT_UNKNOWN: found from the bytes) and, when that
// succeeds, draws the picture into a small memory DC in both stretch modes. Answers "" when
// every check holds, else what broke: a failure without an error text or with a picture
// left, a picture beyond the limits, a pixel that is not premultiplied, the wrong format.
std::string FuzzDecode(DWORD type, const uint8_t* data, size_t size);

// For libFuzzer: FuzzDecode, ending the process with its message when a check breaks.
int FuzzTarget(DWORD type, const uint8_t* data, size_t size);

} // namespace vt::imagekit

// FuzzEntry.cpp: decode, check the answer, draw; shared by the fuzz targets and the tests.
#include "platform/imagekit/fuzz/FuzzEntry.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstdlib>

namespace vt::imagekit {

namespace {

// One colour memory DC for every input: making one per input would dominate the run.
HDC Canvas()
{
    static HDC dc = [] {
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        SelectObject(mem, CreateCompatibleBitmap(screen, 13, 7));
        ReleaseDC(nullptr, screen);
        return mem;
    }();
    return dc;
}

} // namespace

std::string FuzzDecode(DWORD type, const uint8_t* data, size_t size)
{
    CxImage image;
    bool ok = image.Decode(data, static_cast<DWORD>(size), type);
    if (!ok) {
        if (image.IsValid() || image.GetWidth() || image.GetHeight())
            return "a failed decode left a picture";
        if (!*image.GetLastError())
            return "a failed decode gave no error text";
        return "";
    }
    if (*image.GetLastError())
        return std::string("a successful decode kept an error text: ") + image.GetLastError();
    DWORD w = image.GetWidth(), h = image.GetHeight();
    if (!image.IsValid() || w == 0 || h == 0 || w > 16384 || h > 16384 || uint64_t(w) * h > 32'000'000)
        return "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
    if (type != CXIMAGE_FORMAT_UNKNOWN && image.GetType() != type)
        return "decoded as format " + std::to_string(image.GetType());
    for (DWORD y = 0; y < h; ++y)
        for (DWORD x = 0; x < w; ++x) {
            uint32_t p = image.GetPixelArgb(x, y), a = p >> 24;
            if (((p >> 16) & 0xFF) > a || ((p >> 8) & 0xFF) > a || (p & 0xFF) > a)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is not premultiplied";
        }
    HDC dc = Canvas();
    for (int mode : {COLORONCOLOR, HALFTONE}) {
        SetStretchBltMode(dc, mode);
        if (!image.Draw(dc, -1, 1, 11, 5))
            return "drawing failed";
    }
    return "";
}

int FuzzTarget(DWORD type, const uint8_t* data, size_t size)
{
    std::string broken = FuzzDecode(type, data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "imagekit fuzz check broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}

} // namespace vt::imagekit

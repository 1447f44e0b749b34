// decode_tiff.cpp: the first page of a TIFF through libtiff, read from memory, every
// photometric libtiff's RGBA reader knows turned into premultiplied pixels with the top row
// first. Messages go to our own per-file handlers (never to standard error); one
// allocation of the library is bounded; the size is checked before the pixels are taken.
#include "platform/imagekit/decoders.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include <tiffio.h>

namespace vt::imagekit {

namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    uint64_t pos;
    std::string message;
};

tmsize_t OnRead(thandle_t h, void* out, tmsize_t length)
{
    auto* src = static_cast<Source*>(h);
    if (length <= 0 || src->pos >= src->size)
        return 0;
    size_t n = std::min(static_cast<size_t>(length), static_cast<size_t>(src->size - src->pos));
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t OnWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t OnSeek(thandle_t h, toff_t offset, int whence)
{
    auto* src = static_cast<Source*>(h);
    uint64_t base = whence == SEEK_CUR ? src->pos : whence == SEEK_END ? src->size : 0;
    if (offset > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    src->pos = base + offset;
    return src->pos;
}

int OnClose(thandle_t) { return 0; }
toff_t OnSize(thandle_t h) { return static_cast<Source*>(h)->size; }
int OnMap(thandle_t, void**, toff_t*) { return 0; }
void OnUnmap(thandle_t, void*, toff_t) {}

// The first error of a file is kept as its error text; answering 1 keeps it from libtiff's
// process-wide handler, which would print it.
int OnError(TIFF*, void* user, const char*, const char* format, va_list args)
{
    auto* src = static_cast<Source*>(user);
    if (src->message.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        src->message = text;
    }
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

std::string Failure(const Source& src, const char* fallback)
{
    return std::string("TIFF: ") + (src.message.empty() ? fallback : src.message.c_str());
}

} // namespace

bool DecodeTiff(const uint8_t* data, size_t size, Picture& out, std::string& error)
{
    // The few messages libtiff still sends to its process-wide handlers (before a file has
    // its own) must not reach standard error either.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
    Source src{data, size, 0, {}};
    bool ok = false;
    try {
        std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
        if (!options)
            throw std::bad_alloc();
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxLibraryMemory));
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &src);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &src);
        std::unique_ptr<TIFF, TiffClose> tif(TIFFClientOpenExt("memory", "rm", &src, OnRead, OnWrite, OnSeek, OnClose,
                                                               OnSize, OnMap, OnUnmap, options.get()));
        uint32_t width = 0, height = 0;
        char why[1024] = "";
        if (!tif) {
            error = Failure(src, "not a readable TIFF file");
        } else if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
                   !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height)) {
            error = Failure(src, "no image size");
        } else if (!CheckSize(width, height, error)) {
        } else if (!TIFFRGBAImageOK(tif.get(), why)) {
            error = std::string("TIFF: ") + why;
        } else if (AllocatePicture(out, width, height, error)) {
            if (!TIFFReadRGBAImageOriented(tif.get(), width, height, out.pixels.data(), ORIENTATION_TOPLEFT, 1)) {
                error = Failure(src, "unreadable image data");
            } else {
                // libtiff packs 0xAABBGGRR, premultiplied. A file that states premultiplied
                // alpha but holds colours above it is held to its alpha.
                for (uint32_t& p : out.pixels) {
                    uint32_t a = p >> 24;
                    uint32_t r = std::min(p & 0xFFu, a), g = std::min((p >> 8) & 0xFFu, a), b = std::min((p >> 16) & 0xFFu, a);
                    p = (a << 24) | (r << 16) | (g << 8) | b;
                }
                ok = true;
            }
        }
    } catch (const std::bad_alloc&) {
        error = "TIFF: out of memory";
    }
    if (!ok)
        out = Picture();
    return ok;
}

} // namespace vt::imagekit

// decode_png.cpp: PNG through libpng, every colour type and depth expanded to 8-bit
// 0xAARRGGBB rows (palette transparency and tRNS too), decoded straight into the picture
// and premultiplied in place when the file has transparency. Errors return through our own
// handler (longjmp) instead of ending or printing; the size is checked from the header;
// chunk memory is bounded; the file must run to its end chunk.
#include "platform/imagekit/decoders.h"

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include <png.h>

namespace vt::imagekit {

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "BGRA bytes are 0xAARRGGBB only on little-endian machines");

struct Source {
    const uint8_t* data;
    size_t size;
    size_t pos;
    std::string message;
};

void OnRead(png_structp png, png_bytep out, size_t length)
{
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    if (length > src->size - src->pos)
        png_error(png, "Truncated PNG data");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
    auto* src = static_cast<Source*>(png_get_error_ptr(png));
    src->message = message ? message : "error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Source src{};
    std::vector<png_bytep> rows;
    ~State() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool Run(State& s, Picture& out, std::string& error)
{
    png_structp png = s.png;
    png_infop info = s.info;
    if (setjmp(png_jmpbuf(png))) {
        error = "PNG: " + s.src.message;
        return false;
    }
    // libpng's own size limits would refuse with texts of their own: ours are checked below.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_set_chunk_cache_max(png, 1000);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!CheckSize(width, height, error))
        return false;
    int colorType = png_get_color_type(png, info);
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!alpha)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        png_error(png, "Unexpected row layout");
    if (!AllocatePicture(out, width, height, error))
        return false;
    s.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        s.rows[y] = reinterpret_cast<png_bytep>(out.row(y));
    png_read_image(png, s.rows.data());
    png_read_end(png, nullptr);
    if (alpha)
        PremultiplyAll(out.pixels.data(), out.pixels.size());
    return true;
}

} // namespace

bool DecodePng(const uint8_t* data, size_t size, Picture& out, std::string& error)
{
    auto s = std::make_unique<State>();
    s->src = Source{data, size, 0, {}};
    bool ok = false;
    try {
        s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s->src, OnError, OnWarning);
        if (s->png)
            s->info = png_create_info_struct(s->png);
        if (!s->png || !s->info) {
            error = "PNG: out of memory";
        } else {
            png_set_read_fn(s->png, &s->src, OnRead);
            ok = Run(*s, out, error);
        }
    } catch (const std::bad_alloc&) {
        error = "PNG: out of memory";
    }
    if (!ok)
        out = Picture();
    return ok;
}

} // namespace vt::imagekit

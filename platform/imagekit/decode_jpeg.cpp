// decode_jpeg.cpp: JPEG through libjpeg-turbo, straight into 0xAARRGGBB rows (its BGRA
// output is that layout in memory). Errors return through our own error manager instead of
// ending the process; nothing is printed; a file that ends early fails instead of being
// padded with grey; scans, working memory and the size are bounded before decoding.
#include "platform/imagekit/decoders.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace vt::imagekit {

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "BGRA bytes are 0xAARRGGBB only on little-endian machines");

// A progressive file may hold any number of scans, each one a pass over the whole picture:
// a hostile file would keep the decoder busy for minutes. Real files have a few dozen.
constexpr int kMaxScans = 500;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    cinfo->err->format_message(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings are not printed. The end of the data is an error: libjpeg would otherwise pad a
// truncated file with grey and call it a picture.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        OnError(cinfo);
}

void OnOutputMessage(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "More than %d scans", kMaxScans);
        longjmp(err->jump, 1);
    }
}

uint32_t FromCmyk(const JSAMPLE* p, bool inverted)
{
    uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    auto mul = [](uint32_t a, uint32_t b) {
        uint32_t t = a * b + 128;
        return (t + (t >> 8)) >> 8;
    };
    return Opaque(mul(c, k), mul(m, k), mul(y, k));
}

// Everything that lives across setjmp is kept here, outside the function that calls it.
struct State {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    std::vector<JSAMPLE> cmykRow;
};

bool Run(State& s, const uint8_t* data, size_t size, Picture& out, std::string& error)
{
    jpeg_decompress_struct& cinfo = s.cinfo;
    if (setjmp(s.err.jump)) {
        error = std::string("JPEG: ") + s.err.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
    s.progress.progress_monitor = OnProgress;
    cinfo.progress = &s.progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!CheckSize(cinfo.image_width, cinfo.image_height, error))
        return false;
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    if (!AllocatePicture(out, cinfo.output_width, cinfo.output_height, error))
        return false;
    if (cmyk)
        s.cmykRow.resize(static_cast<size_t>(cinfo.output_width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        uint32_t* row = out.row(cinfo.output_scanline);
        JSAMPROW rows[1] = {cmyk ? s.cmykRow.data() : reinterpret_cast<JSAMPROW>(row)};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            continue; // suspension cannot happen with a memory source
        if (cmyk)
            for (uint32_t x = 0; x < out.width; ++x)
                row[x] = FromCmyk(&s.cmykRow[static_cast<size_t>(x) * 4], cinfo.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Picture& out, std::string& error)
{
    auto s = std::make_unique<State>();
    s->cinfo.err = jpeg_std_error(&s->err.pub);
    s->err.pub.error_exit = OnError;
    s->err.pub.emit_message = OnMessage;
    s->err.pub.output_message = OnOutputMessage;
    s->err.message[0] = '\0';
    bool ok = false;
    try {
        ok = Run(*s, data, size, out, error);
    } catch (const std::bad_alloc&) {
        error = "JPEG: out of memory";
    }
    jpeg_destroy_decompress(&s->cinfo);
    if (!ok)
        out = Picture();
    return ok;
}

} // namespace vt::imagekit

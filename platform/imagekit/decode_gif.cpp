// decode_gif.cpp: the first frame of a GIF through giflib's low-level calls (never its
// slurp, which keeps every frame in memory), with its transparent colour, placed on a
// transparent canvas of the logical screen's size (grown to hold a frame that reaches past
// it). The rest of the file is walked without decoding to its trailer, so a truncated file
// fails like in every other format.
#include "platform/imagekit/decoders.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <gif_lib.h>

namespace vt::imagekit {

namespace {

// Feeds a GIF in memory to giflib and paints its first frame onto a canvas. DecodeGif opens the
// decoder on a Source, whose position OnRead advances as giflib asks for bytes. Run reads records
// up to the first image, builds a palette and writes the rows. That same position then tells
// ReachesTrailer where to go on, so the frame must be read to its last line first. On failure an
// error text is set and DecodeGif empties the picture.
struct Source {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int OnRead(GifFileType* gif, GifByteType* out, int length)
{
    auto* src = static_cast<Source*>(gif->UserData);
    // Hands out no more than what is left, so pos never passes size. A short count is how giflib
    // learns that the data has ended.
    size_t n = std::min(static_cast<size_t>(std::max(length, 0)), src->size - src->pos);
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int ignored;
        DGifCloseFile(gif, &ignored);
    }
};

// Uses the error stored in the open decoder; code matters only when opening failed and there is no
// decoder.
std::string GifError(GifFileType* gif, int code)
{
    const char* text = GifErrorString(gif ? gif->Error : code);
    return std::string("GIF: ") + (text ? text : "error");
}

// Walks the records after the first frame up to the trailer without decoding them: false
// when the data ends first. Bytes that start no known record end the walk: they cannot
// change the first frame.
bool ReachesTrailer(ByteReader r)
{
    // Skips length-prefixed blocks up to the empty one that closes the chain; false if the data
    // ends before it.
    auto subBlocks = [&r]() {
        for (;;) {
            uint32_t n;
            if (!r.u8(n))
                return false;
            if (n == 0)
                return true;
            if (!r.skip(n))
                return false;
        }
    };
    for (;;) {
        uint32_t kind, v;
        if (!r.u8(kind))
            return false;
        if (kind == 0x3B)
            return true;
        if (kind == 0x21) {
            if (!r.u8(v) || !subBlocks())
                return false;
        } else if (kind == 0x2C) {
            const uint8_t* desc = r.take(9);
            if (!desc)
                return false;
            // The low three bits give the size of a local colour table: a value of 7 means 3 << 8
            // = 768 bytes, or 256 colours.
            if ((desc[8] & 0x80) && !r.skip(3u << ((desc[8] & 7) + 1)))
                return false;
            // One byte, the LZW code size, stands between the colour table and the compressed
            // blocks.
            if (!r.u8(v) || !subBlocks())
                return false;
        } else {
            return true;
        }
    }
}

bool Run(GifFileType* gif, Source& src, Picture& out, std::string& error)
{
    // -1 matches no palette index, so without a transparent colour every entry stays opaque.
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            error = GifError(gif, 0);
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            error = "GIF: the file holds no image";
            return false;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
                error = GifError(gif, 0);
                return false;
            }
            // ext[0] is the block's length, so at least 4 is needed before ext[4] may be read. A
            // later control block replaces an earlier one, and a clear flag bit removes the
            // transparency again.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                transparent = (ext[1] & 1) ? ext[4] : -1;
            // The remaining sub-blocks must be drained, or the next record would be looked for in
            // the middle of this extension.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                    error = GifError(gif, 0);
                    return false;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            error = GifError(gif, 0);
            return false;
        }
        break;
    }
    const GifImageDesc& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0) {
        error = "GIF: the first image has no pixels";
        return false;
    }
    // The canvas covers both screen and frame: a screen 100 wide with a 20-wide frame at 90 gives
    // 110. The row writes below rely on this.
    uint64_t width = std::max<uint64_t>(static_cast<uint64_t>(gif->SWidth), static_cast<uint64_t>(frame.Left) + frame.Width);
    uint64_t height = std::max<uint64_t>(static_cast<uint64_t>(gif->SHeight), static_cast<uint64_t>(frame.Top) + frame.Height);
    // The frame's own colour table takes precedence over the global one.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) {
        error = "GIF: no colour table";
        return false;
    }
    if (!AllocatePicture(out, width, height, error))
        return false;
    uint32_t palette[256];
    // All 256 entries are filled because a pixel byte can hold any value. The transparent index is
    // tested first, so it works even beyond the end of a short table.
    for (int i = 0; i < 256; ++i) {
        if (i == transparent)
            palette[i] = 0;
        else if (i < map->ColorCount)
            palette[i] = Opaque(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
        else
            palette[i] = Opaque(0, 0, 0);
    }
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    // Interlaced rows arrive in four passes. For a height of 10 they are 0 8, then 4, then 2 6,
    // then 1 3 5 7 9.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        int start = frame.Interlace ? kStart[pass] : 0, step = frame.Interlace ? kStep[pass] : 1;
        for (int y = start; y < frame.Height; y += step) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) {
                error = GifError(gif, 0);
                return false;
            }
            uint32_t* row = out.row(static_cast<uint32_t>(frame.Top + y)) + frame.Left;
            for (int x = 0; x < frame.Width; ++x)
                row[x] = palette[line[static_cast<size_t>(x)]];
        }
    }
    ByteReader rest(src.data, src.size);
    // After the last line giflib has consumed the frame's closing blocks too, so this position is
    // the start of the next record.
    rest.seek(src.pos);
    if (!ReachesTrailer(rest)) {
        error = "GIF: Truncated GIF data";
        return false;
    }
    return true;
}

} // namespace

bool DecodeGif(const uint8_t* data, size_t size, Picture& out, std::string& error)
{
    Source src{data, size, 0};
    bool ok = false;
    try {
        int code = 0;
        // The closer runs on each way out of this block, including an exception, and while src,
        // which the decoder points to, still exists.
        std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, OnRead, &code));
        if (!gif)
            error = GifError(nullptr, code);
        else
            ok = Run(gif.get(), src, out, error);
    } catch (const std::bad_alloc&) {
        error = "GIF: out of memory";
    }
    if (!ok)
        out = Picture();
    return ok;
}

} // namespace vt::imagekit

// imagekit_bench.cpp: decoding a 4000 x 3000 JPEG and PNG through the kit, against the bare
// library calls a program would make on the same bytes in the same run (libjpeg-turbo into
// RGB rows; libpng into RGBA rows). Both decode into a buffer of the whole picture.
#include "platform/imagekit/CxImage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

// 12 million pixels, 36 MB as RGB.
constexpr int kWidth = 4000, kHeight = 3000;

// A photograph-like picture: smooth gradients with some noise, so that neither codec
// finds it unusually easy.
std::vector<uint8_t> Rgb()
{
    std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 3);
    uint32_t seed = 23;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Unsigned arithmetic wraps by definition, and the seed is fixed, so each run of the
            // program encodes the same picture and timings stay comparable.
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, shifted to -8 to 7. One value serves all three
            // channels of a pixel.
            int noise = static_cast<int>(seed >> 28) - 8;
            uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 3];
            // Red grows from left to right and green from top to bottom; x 2000 gives 127 plus
            // noise. The clamp matters at the dark edge, where 0 - 8 would wrap to 248 in a byte.
            // Blue stays between 56 and 197.
            p[0] = static_cast<uint8_t>(std::clamp((x * 255) / kWidth + noise, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp((y * 255) / kHeight + noise, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(((x + y) * 127) / (kWidth + kHeight) + 64 + noise, 0, 255));
        }
    return px;
}

const std::vector<uint8_t>& JpegFile()
{
    // Encoded once, on the first call, and then shared by reference. The benchmarks ask for it
    // before their loops, so encoding is not timed.
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> rgb = Rgb();
        jpeg_compress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        // Given a null buffer and size 0, libjpeg allocates the memory itself and enlarges it as
        // needed. It belongs to the caller afterwards, hence the free below.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &buffer, &size);
        c.image_width = kWidth;
        c.image_height = kHeight;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // Needs the input colour space set above, and resets the quality, so it has to stand
        // between the two.
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 85, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            // jpeg_write_scanlines advances next_scanline, which both picks the row and ends the
            // loop.
            JSAMPROW row = &rgb[static_cast<size_t>(c.next_scanline) * kWidth * 3];
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        // Only after jpeg_finish_compress has flushed the last bytes do buffer and size describe
        // the whole file.
        std::vector<uint8_t> out(buffer, buffer + size);
        jpeg_destroy_compress(&c);
        std::free(buffer);
        return out;
    }();
    return file;
}

const std::vector<uint8_t>& PngFile()
{
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> rgb = Rgb(), out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng hands each piece of output to this function, which appends it to out. The pointer
        // is kept until the end of writing, so out has to outlive the write struct.
        png_set_write_fn(
            png, &out,
            [](png_structp s, png_bytep d, size_t n) {
                auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(s));
                o->insert(o->end(), d, d + n);
            },
            nullptr);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, 0, 0);
        png_write_info(png, info);
        for (int y = 0; y < kHeight; ++y)
            png_write_row(png, &rgb[static_cast<size_t>(y) * kWidth * 3]);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return out;
    }();
    return file;
}

// Times the kit's whole path. The image is created inside the loop, so finding the format,
// allocating the pixels and freeing them again count in each iteration.
void Kit(benchmark::State& state, const std::vector<uint8_t>& file)
{
    for (auto _ : state) {
        CxImage image;
        if (!image.Decode(file.data(), static_cast<DWORD>(file.size()), CXIMAGE_FORMAT_UNKNOWN))
            state.SkipWithError(image.GetLastError());
        // Reads one pixel, so that the compiler cannot drop the decode as unused.
        benchmark::DoNotOptimize(image.GetPixelArgb(1, 1));
    }
    // An item is a pixel, 12 million an iteration. All the benchmarks count this way, which makes
    // their items per second comparable.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_KitJpeg(benchmark::State& state) { Kit(state, JpegFile()); }
void BM_KitPng(benchmark::State& state) { Kit(state, PngFile()); }

// The bare calls into RGB rows (what a program would write), or into the 4-byte BGRA rows
// the kit needs for blending (the same work as the kit's but for its checks).
void BareLibjpeg(benchmark::State& state, J_COLOR_SPACE space, int bytes)
{
    const std::vector<uint8_t>& file = JpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct d;
        jpeg_error_mgr err;
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, file.data(), file.size());
        jpeg_read_header(&d, TRUE);
        // Has to stand between these two calls: jpeg_read_header sets a default colour space, and
        // jpeg_start_decompress fixes the one in use.
        d.out_color_space = space;
        jpeg_start_decompress(&d);
        // output_width and output_height are valid only after jpeg_start_decompress. bytes must
        // match the colour space, 3 for RGB and 4 for BGRA, or the rows would overlap or leave
        // gaps. The vector's zero fill is part of the measured time.
        std::vector<uint8_t> pixels(static_cast<size_t>(d.output_width) * d.output_height * bytes);
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = &pixels[static_cast<size_t>(d.output_scanline) * d.output_width * bytes];
            jpeg_read_scanlines(&d, &row, 1);
        }
        // Must follow the last row; libjpeg treats finishing early as an error.
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_BareLibjpeg(benchmark::State& state) { BareLibjpeg(state, JCS_RGB, 3); }
// JCS_EXT_BGRA is an extension of libjpeg-turbo, so this line does not build against plain
// libjpeg.
void BM_BareLibjpegBgra(benchmark::State& state) { BareLibjpeg(state, JCS_EXT_BGRA, 4); }

void BM_BareLibpng(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PngFile();
    struct Reader {
        const uint8_t* data;
        size_t pos;
    };
    for (auto _ : state) {
        // A new reader for each iteration starts again at byte 0; pos carries the place from one
        // callback to the next.
        Reader reader{file.data(), 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_read_fn(png, &reader, [](png_structp s, png_bytep out, size_t n) {
            auto* r = static_cast<Reader*>(png_get_io_ptr(s));
            std::memcpy(out, r->data + r->pos, n);
            r->pos += n;
        });
        png_read_info(png, info);
        png_set_expand(png);
        // The file holds 8-bit RGB, so this is the step that turns 3 bytes a pixel into 4, with an
        // opaque alpha after the colour.
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        // Makes the info reflect the transformations asked for above, so it must come after them
        // and before the rows are read.
        png_read_update_info(png, info);
        png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        // png_read_image wants a pointer for each row. They all point into the one pixel block, w
        // * 4 bytes apart, so nothing is copied afterwards.
        std::vector<png_bytep> rows(h);
        for (png_uint_32 y = 0; y < h; ++y)
            rows[y] = &pixels[static_cast<size_t>(y) * w * 4];
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BM_KitJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibjpegBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibpng)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

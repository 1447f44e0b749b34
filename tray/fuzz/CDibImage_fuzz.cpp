// CDibImage_fuzz.cpp: any bytes as the bitmap of a Plansmith dialog: read, its palette and
// pixels taken as drawing takes them, written, and read back to the same bytes.
#include <cstdint>
#include <vector>

#include "testing/FuzzCheck.h"
#include "tray/CDibImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDibImage image;
    if (!image.ReadBytes(std::vector<uint8_t>(data, data + size)))
        return 0;
    VT_FUZZ_CHECK(image.NumColours() >= 0);
    if (image.BitCount() <= 8) {
        VT_FUZZ_CHECK(image.Palette() != nullptr);
        VT_FUZZ_CHECK(image.Palette()->GetEntryCount() == image.NumColours());
        VT_FUZZ_CHECK(image.NumColours() <= (1 << image.BitCount()));
    }
    const long pixels = static_cast<long>(image.Width()) * std::abs(static_cast<long>(image.Height()));
    if (pixels > 0 && pixels <= (1L << 22)) {
        std::vector<uint32_t> out;
        vt::win32::DibToPixels(*image.Header(), image.Colours(), 256, image.Bits().data(), image.Bits().size(), out);
    }
    std::vector<uint8_t> first, second;
    if (!image.WriteBytes(first))
        return 0;
    CDibImage again;
    VT_FUZZ_CHECK(again.ReadBytes(first));
    VT_FUZZ_CHECK(again.WriteBytes(second));
    VT_FUZZ_CHECK(first == second);
    return 0;
}

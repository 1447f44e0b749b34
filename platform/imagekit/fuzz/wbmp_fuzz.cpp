// wbmp_fuzz.cpp: libFuzzer target: bytes through the kit's WBMP decoder alone.
#include "platform/imagekit/fuzz/FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return vt::imagekit::FuzzTarget(CXIMAGE_FORMAT_WBMP, data, size);
}

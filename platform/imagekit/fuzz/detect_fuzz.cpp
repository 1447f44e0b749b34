// detect_fuzz.cpp: libFuzzer target: any bytes through format detection and whichever decoder it picks.
#include "platform/imagekit/fuzz/FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return vt::imagekit::FuzzTarget(CXIMAGE_FORMAT_UNKNOWN, data, size);
}

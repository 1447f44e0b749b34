// CRStrmStrIn_fuzz.cpp: the one-line object text reader takes any text: every item is read
// with every getter and keyword look-up, and objects are skipped, without a fault.
#include <cstdint>
#include <string>

#include "foundation/fuzz/FuzzItems.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CRStrmStrIn in(text.c_str());
    vt::fuzz::ReadItems(in);
    // Skipping: the first object of the text passed over whole.
    CRStrmStrIn skipping(text.c_str());
    while (skipping.NextItem())
        if (skipping.IsObject()) {
            skipping.SkipObject(-1);
            break;
        }
    vt::fuzz::ReadItems(skipping);
    return 0;
}

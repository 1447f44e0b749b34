// CRStrmCopy_fuzz.cpp: what the writer copies from a reader reads back as the same items, in
// the one-line layout; a value no layout could hold is refused, never written wrong.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/CRStrmOut.h"
#include "foundation/fuzz/FuzzItems.h"
#include "testing/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> want;
    CRStrmStrIn original(text.c_str());
    vt::fuzz::ReadItems(original, &want);
    if (original.GetErrorCount() > 0)
        return 0; // the copy of a text with errors is only its readable part

    CRStrmStrIn source(text.c_str());
    CRStrmStrOut copy;
    copy.Copy(&source);
    if (copy.Close() != 1)
        return 0; // refused: a value no layout reads back
    std::vector<std::string> got;
    CRStrmStrIn back(copy.GetText());
    vt::fuzz::ReadItems(back, &got);
    VT_FUZZ_CHECK(back.GetErrorCount() == 0);
    VT_FUZZ_CHECK(got == want);
    return 0;
}

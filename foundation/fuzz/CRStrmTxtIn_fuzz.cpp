// CRStrmTxtIn_fuzz.cpp: the object text file reader takes any file (lines of any length,
// strings and comments across lines, any bytes) without a fault.
#include <cstdint>

#include "foundation/CRStrmTxtIn.h"
#include "foundation/fuzz/FuzzItems.h"
#include "testing/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = vt::testing::FuzzFile("in.txt", data, size);
    CRStrmTxtIn in;
    VT_FUZZ_CHECK(in.Open(path.c_str()) == 1);
    vt::fuzz::ReadItems(in);
    CString context;
    in.GetContext(context);
    in.Close();
    return 0;
}

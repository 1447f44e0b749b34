// registry_hive_fuzz.cpp: the registry hive reader takes any text, and what it read is a fixed
// point of writing and reading: the text written of it reads back to the same text.
#include <cstdint>
#include <string>

#include "platform/win32/registry_hive.h"
#include "testing/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    vt::win32::RegKey first;
    vt::win32::ParseRegText(text, "HKEY_CURRENT_USER", first);
    const std::string written = vt::win32::FormatRegText(first, "HKEY_CURRENT_USER");
    vt::win32::RegKey second;
    vt::win32::ParseRegText(written, "HKEY_CURRENT_USER", second);
    VT_FUZZ_CHECK(vt::win32::FormatRegText(second, "HKEY_CURRENT_USER") == written);
    return 0;
}

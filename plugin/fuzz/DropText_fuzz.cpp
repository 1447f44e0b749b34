// DropText_fuzz.cpp: any key and title (the input's bytes up to its first zero byte, and those
// after it up to the next) written as a keynote's drop text and read back: the same key and
// title; and any bytes read as a drop text without a fault.
#include <cstdint>
#include <cstring>
#include <string>

#include "plugin/DropText.h"
#include "testing/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    const std::string key = input.substr(0, zero);
    const std::string title = zero == std::string::npos ? std::string() : input.substr(zero + 1).c_str();

    const CString text = FormatDropText(key.c_str(), title.c_str());
    CString readKey = "stale", readTitle = "stale";
    VT_FUZZ_CHECK(SplitDropText(text, readKey, readTitle));
    VT_FUZZ_CHECK(key == static_cast<const char*>(readKey));
    VT_FUZZ_CHECK(title == static_cast<const char*>(readTitle));
    // A key and title without the separator or the escape character travel as earlier
    // versions wrote them.
    if (key.find_first_of("|\\") == std::string::npos && title.find_first_of("|\\") == std::string::npos)
        VT_FUZZ_CHECK(std::string(text) == "QRVCLIPTEXT|" + key + "|" + title);

    // The whole input as a drop text, from any writer: read without a fault.
    CString anyKey, anyTitle;
    SplitDropText(input.c_str(), anyKey, anyTitle);
    return 0;
}

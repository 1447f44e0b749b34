// resource_script_fuzz.cpp: the resource script reader takes any script; the headers it
// includes are answered from the same input (parts split at zero bytes), so that includes of
// any shape, cycles among them, reach the reader.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/resource_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    auto include = [&](const std::string& name, std::string& text) {
        if (parts.size() < 2)
            return false;
        text = parts[1 + std::hash<std::string>()(name) % (parts.size() - 1)];
        return true;
    };
    vt::win32::ResourceScript script;
    std::string error;
    (void)vt::win32::ParseResourceScript(parts[0], include, script, error);
    return 0;
}

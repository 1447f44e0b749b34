// regutil.cpp: text values of registry keys for platform/com (see regutil.h).
#include "platform/com/regutil.h"

#include <vector>

namespace vt::com {

// Reads, probes and writes text values of registry keys, opening the key for each call and closing
// it again before returning. Reading asks for the type and size first and then for the data; on
// failure it answers false and leaves the output unchanged. An expandable text is returned as
// stored.
bool RegReadText(HKEY root, const std::string& sub, const char* name, std::string& out)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    LSTATUS st = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
    bool ok = false;
    if (st == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // The extra zero byte ends the text even if the value was stored without its terminator.
        std::vector<BYTE> data(size + 1, 0);
        DWORD got = size;
        if (RegQueryValueEx(key, name, nullptr, &type, data.data(), &got) == ERROR_SUCCESS) {
            out.assign(reinterpret_cast<const char*>(data.data()));
            ok = true;
        }
    }
    RegCloseKey(key);
    return ok;
}

bool RegKeyExists(HKEY root, const std::string& sub)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

LSTATUS RegWriteText(HKEY root, const std::string& sub, const char* name, const std::string& value)
{
    HKEY key = nullptr;
    LSTATUS st = RegCreateKeyEx(root, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
    if (st != ERROR_SUCCESS)
        return st;
    // The stored size counts the terminating zero: "abc" is written as 4 bytes.
    st = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return st;
}

} // namespace vt::com

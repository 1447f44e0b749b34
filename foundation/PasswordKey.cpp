// PasswordKey.cpp: the password scramble key setting and the stored password form.
#include "foundation/PasswordKey.h"

#include <vector>

#include "foundation/Rc4Crypt.h"
#include "platform/win32/registry.h"

const char kPluginRegKey[] = "Software\\Qorvane\\TESSAPLAN";

namespace {

const char kKeyValueName[] = "PasswordKey";
// The key the stored passwords were scrambled with before the key became a setting.
const char kDefaultKey[] = "Quillmoor Vants, Brenhollow, QZ";

} // namespace

CString PasswordScrambleKey()
{
    HKEY key = nullptr;
    CString result(kDefaultKey);
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPluginRegKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return result;
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, kKeyValueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size > 1) {
        std::vector<BYTE> buf(size + 1, 0);
        if (RegQueryValueEx(key, kKeyValueName, nullptr, &type, buf.data(), &size) == ERROR_SUCCESS &&
            type == REG_SZ && buf[0] != 0)
            result = reinterpret_cast<const char*>(buf.data());
    }
    RegCloseKey(key);
    return result;
}

void ScramblePassword(const char* password, CString& stored)
{
    Rc4Crypt(password, PasswordScrambleKey(), stored, RC4_OUT_HEX);
}

void UnscramblePassword(const char* stored, CString& password)
{
    Rc4Crypt(stored, PasswordScrambleKey(), password, RC4_IN_HEX);
}

// guid.cpp: random version-4 GUIDs from getrandom, and their text forms.
#include "platform/win32/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>

// Text and fields correspond through 16 bytes in order: Data1, Data2 and Data3 are assembled high
// byte first and Data4 is copied as it stands, so the result does not depend on the host's byte
// order. CoCreateGuid and GuidFromString both build a local GUID and assign the caller's only as
// their last step, which keeps it untouched on failure.
const GUID GUID_NULL = {};

bool operator<(REFGUID a, REFGUID b)
{
    // Decides only when the first three fields tie; memcmp compares the bytes as unsigned.
    int c = std::memcmp(a.Data4, b.Data4, sizeof a.Data4);
    return std::tie(a.Data1, a.Data2, a.Data3) < std::tie(b.Data1, b.Data2, b.Data3) ||
           (std::tie(a.Data1, a.Data2, a.Data3) == std::tie(b.Data1, b.Data2, b.Data3) && c < 0);
}

HRESULT CoCreateGuid(GUID* out)
{
    if (!out)
        return E_POINTER;
    unsigned char b[16];
    size_t got = 0;
    while (got < sizeof b) {
        // May deliver fewer bytes than asked, so each round asks for the rest, and a signal's
        // interruption just retries.
        ssize_t r = getrandom(b + got, sizeof b - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return E_FAIL;
        got += static_cast<size_t>(r);
    }
    GUID g;
    g.Data1 = (DWORD(b[0]) << 24) | (DWORD(b[1]) << 16) | (DWORD(b[2]) << 8) | b[3];
    g.Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
    // For example, 0xABCD becomes 0x0BCD, then 0x4BCD.
    g.Data3 = static_cast<WORD>((((b[6] << 8) | b[7]) & 0x0FFF) | 0x4000); // version 4
    std::memcpy(g.Data4, b + 8, 8);
    // Must follow the memcpy, which would overwrite it; 0xFF becomes 0xBF.
    g.Data4[0] = static_cast<BYTE>((g.Data4[0] & 0x3F) | 0x80); // RFC 4122 variant
    *out = g;
    return S_OK;
}

namespace vt::win32 {

std::string GuidToString(const GUID& g, bool braces)
{
    // The braced form needs 38 characters and the terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X%s", braces ? "{" : "",
                  static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3),
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7],
                  braces ? "}" : "");
    return buf;
}

bool GuidFromString(const std::string& text, GUID& out)
{
    std::string t = text;
    // A lone brace is not stripped, so the length check below rejects it.
    if (t.size() == 38 && t.front() == '{' && t.back() == '}')
        t = t.substr(1, 36);
    if (t.size() != 36)
        return false;
    unsigned char bytes[16];
    size_t k = 0;
    for (size_t i = 0; i < 36;) {
        // The groups between hyphens have even lengths, so a digit pair never straddles one and
        // the 32 digits fill exactly 16 bytes.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (t[i] != '-')
                return false;
            ++i;
            continue;
        }
        int v = 0;
        for (int h = 0; h < 2; ++h, ++i) {
            char c = t[i];
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        bytes[k++] = static_cast<unsigned char>(v);
    }
    GUID g;
    g.Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    out = g;
    return true;
}

} // namespace vt::win32

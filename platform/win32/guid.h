// guid.h: globally unique identifiers: the GUID value, a new random (version 4) GUID, and its
// text forms: 36 upper-case hexadecimal characters in groups of 8-4-4-4-12, or the registry
// form in braces (38 characters).
//
// Error contract: CoCreateGuid answers S_OK, or E_FAIL (GUID untouched) when the system's
// random source fails, E_POINTER for a null pointer. GuidFromString answers false and leaves
// its out-parameter untouched for any text that is not one of the two forms.
#pragma once

#include <string>

#include "platform/win32/types.h"

struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};
};
static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes");
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           __builtin_memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }
// An order for ordered maps keyed by GUID (by the fields in turn).
bool operator<(REFGUID a, REFGUID b);

#ifndef S_OK
#define S_OK (static_cast<HRESULT>(0L))
#endif
#ifndef E_FAIL
#define E_FAIL (static_cast<HRESULT>(0x80004005L))
#endif
#ifndef E_POINTER
#define E_POINTER (static_cast<HRESULT>(0x80004003L))
#endif

// A new random GUID (version 4, RFC 4122 variant) from the kernel's random source.
HRESULT CoCreateGuid(GUID* out);

extern const GUID GUID_NULL;

namespace vt::win32 {

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in upper case, or with braces around it.
std::string GuidToString(const GUID& g, bool braces = false);
// Reads either form (hexadecimal digits of either case).
bool GuidFromString(const std::string& text, GUID& out);

} // namespace vt::win32

// SysGuid.cpp: GUIDs and their texts (see SysGuid.h).
#include "foundation/SysGuid.h"

HRESULT CreateGuid(GUID* guid)
{
    return CoCreateGuid(guid);
}

void FormatGuid(const GUID* guid, CString& out)
{
    const GUID& g = *guid;
    out.Format("%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(g.Data1),
               static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2],
               g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

void CreateGuidString(CString& out)
{
    GUID g;
    CreateGuid(&g); // on a failure of the random source g stays GUID_NULL's value
    FormatGuid(&g, out);
}

void GuidToString(CString& out, const GUID* guid)
{
    out = CString(vt::win32::GuidToString(*guid, true));
}

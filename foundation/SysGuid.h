// SysGuid.h: unique identifiers and their texts: the 36-character ids of worksheet pages
// and the 38-character registry form in braces.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/guid.h"

// A new GUID from the platform; S_OK or the platform's failure code.
HRESULT CreateGuid(GUID* guid);
// "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X": upper case, no braces.
void FormatGuid(const GUID* guid, CString& out);
// CreateGuid then FormatGuid.
void CreateGuidString(CString& out);
// The registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
void GuidToString(CString& out, const GUID* guid);

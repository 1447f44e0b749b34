// CString_resources.h: strings of the current resource module put into CStrings, with "%1"
// and "%2" insertion.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/resources.h"

// out = string `id` of the current resource module with "%1" replaced by s1 (and "%2" by
// s2). When the module has no such string, out is emptied. Inserted text is not searched
// for markers again, and a null insert counts as empty.
void AfxFormatString1(CString& out, UINT id, LPCSTR s1);
void AfxFormatString2(CString& out, UINT id, LPCSTR s1, LPCSTR s2);
// The same on a pattern held in memory.
void AfxFormatStrings(CString& out, LPCSTR pattern, const LPCSTR* inserts, int count);

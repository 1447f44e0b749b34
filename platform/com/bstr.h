// bstr.h: BSTR, the counted UTF-16 text of COM, and its conversions to and from UTF-8.
//
// A BSTR points at char16_t units preceded by their byte count and followed by a zero, so it
// may hold zeros of its own: SysStringLen gives the length, not the first zero. A null BSTR
// is the empty text. The process's 8-bit texts are UTF-8: Utf8ToBstr and BstrToUtf8 convert
// every character, those outside the Basic Multilingual Plane as surrogate pairs; bytes that
// are not UTF-8 and lone surrogates become U+FFFD.
//
// Error contract: SysAllocString* answer null when memory runs out (and for a null source of
// SysAllocString); SysFreeString of null does nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

typedef char16_t OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;
#define OLESTR(s) u##s

BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace vt::com {

// A new BSTR holding `text` (embedded zeros kept); null only when memory runs out.
BSTR Utf8ToBstr(std::string_view text);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t c);
// The UTF-8 form of `length` units at `text`.
std::string Utf16ToUtf8(const char16_t* text, size_t length);
std::u16string Utf8ToUtf16(std::string_view text);
// The UTF-8 form of a whole BSTR (null: "").
std::string BstrToUtf8(BSTR text);
// The length of a zero-ended OLE text.
size_t OleStrLen(LPCOLESTR text);

} // namespace vt::com

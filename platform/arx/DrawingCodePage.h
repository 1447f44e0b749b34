// DrawingCodePage.h: the text of a drawing of an older format as UTF-8.
//
// A drawing of format AC1018 or older keeps its strings in the code page its header names
// ($DWGCODEPAGE: "ANSI_1252", "ANSI_1251", "DOS850" ...) and writes a character that code page
// lacks as "\U+XXXX". The reader turns such a file's whole text into UTF-8 before it reads a
// group of it (a byte of a two-byte code page may look like a caret or a backslash, so nothing
// is read before), and then decodes "\U+XXXX". Drawings of AC1021 and later are UTF-8 already.
// Conversion is done by iconv (glibc), which has every code page a drawing names.
#pragma once

#include <string>
#include <string_view>

namespace vt::arx {

// The iconv name of a drawing's code page name, compared without case ("ANSI_1250" gives
// "CP1250"); "UTF-8" for the names of UTF-8; false when the name is not one a drawing gives.
bool IconvNameOfCodePage(const std::string& dwgCodePage, std::string& iconvName);

// Whether a drawing of this $ACADVER keeps its strings in its code page: AC1018 and older.
// A drawing that names no version is taken as UTF-8, as this reader always took it.
bool KeepsStringsInCodePage(const std::string& acadver);

// `text` (the whole file) read in the code page `iconvName` as UTF-8, with "\U+XXXX" decoded.
// False when a byte is not a character of that code page; `error` then names the line.
bool DrawingTextToUtf8(std::string_view text, const std::string& iconvName, const std::string& dwgCodePage,
                       std::string& out, std::string& error);

// "\U+XXXX" (four hexadecimal digits, a pair of surrogates as one character) as the character's
// UTF-8 bytes; anything else, a lone surrogate's escape among it, is kept as it is.
std::string DecodeUnicodeEscapes(std::string_view text);

} // namespace vt::arx

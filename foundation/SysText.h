// SysText.h: small text encodings shared by the system: form encoding of URL parameters,
// URL parts, XML character references, comma-separated number and text lists, the e-mail
// check, the 8-bit name hash and the name-suffix bump.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

// Form encoding: ASCII letters and digits stay, a blank becomes "+", every other byte "%XX"
// (upper-case hexadecimal).
void UrlEncode(const char* text, CString& out);
// FALSE only for ASCII letters and digits.
BOOL IsUrlUnsafe(char c);
// Two hexadecimal digits (either case) at the cursor: their value, the cursor moved by two;
// otherwise -1 and the cursor stays.
int ParseHexByte(const char*& cursor);
// Two upper-case hexadecimal digits of the byte's low eight bits; out moves on by two.
void WriteHexByte(int byte, char*& out);

// Blank, "&", "<" and ">" as "&#32;", "&#38;", "&#60;" and "&#62;"; everything else copied.
void XmlEscape(const char* text, CString& out);

// TRUE when the text holds exactly one "@" and at least one "." after it.
BOOL IsEmailAddress(const char* text);

// One part of a URL "scheme://host:port/path?rest": part 0 scheme, 1 host, 2 port, 3 path
// (without its leading "/"); "%XX" is decoded. FALSE when the URL has no such part.
BOOL GetUrlPart(const char* url, int part, CString& out);

// Comma lists: fields separated by ",".
// "0x" and hexadecimal digits, or decimal digits; the cursor then moves behind the next ","
// (or to the end).
int ParseListNumber(const char*& cursor);
// "," when the text is not empty, then "0x%lx" (hex) or "%lu" of the 32-bit value.
void AppendListNumber(CString& text, int value, BOOL hex);
void ParseListNumbers(const char*& cursor, std::vector<DWORD>& values); // empties the array first
void AppendListNumbers(CString& text, const std::vector<DWORD>& values); // decimal
void ParseNumberPair(const char*& cursor, POINT& pt);
void ParseNumberPair(const char*& cursor, SIZE& size);
void AppendNumberPair(CString& text, const POINT& pt);
void AppendNumberPair(CString& text, const SIZE& size);
void ParseListRect(const char*& cursor, RECT& rect);
void AppendListRect(CString& text, const RECT& rect);
// Copies up to the next unescaped "," ("\" makes the next character literal); the cursor
// ends behind the "," or at the end.
void ParseListText(const char*& cursor, CString& out);
// "," when the text is not empty, then the item with "\" before every "," and "\".
void AppendListText(CString& text, const char* item);

// An 8-bit hash of a text in which upper and lower case hash alike: 0..255.
int TextHash8(const char* text);

// Raises a last digit 0-8 by one; otherwise (a 9, any other character) appends "2". An
// empty name stays empty.
void BumpNameSuffix(CString& name);

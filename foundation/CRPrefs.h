// CRPrefs.h: the preference store interface: named text values, and the typed operations
// and field codecs that put integers, flags, hexadecimal numbers, doubles, rectangles,
// string lists and window placements into that text.
//
// A value is a sequence of fields separated by ";". Field writers append to a CString (a
// ";" first when the string is not empty); field readers work on a cursor into the text and
// leave it behind the field they read. Malformed numbers never fail: a character that is
// neither a digit, "-" nor ";" ends the field and stays under the cursor.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/windowplacement.h"

class CWnd;

// Field readers.
int ParseIntField(const char*& cursor);     // "-" anywhere marks the field negative
DWORD ParseHexField(const char*& cursor);   // 0-9, a-f, A-F; no sign
void ParseEscapedField(const char*& cursor, CString& out); // "\" takes the next character
void ParsePointField(const char*& cursor, LONG& x, LONG& y);
void ParseRectField(const char*& cursor, RECT& rect);
// A count, then that many escaped fields appended to list (not emptied first).
void ParseStringListField(const char*& cursor, CStringArray& list);
// Ten fields: flags and showCmd (hexadecimal), ptMinPosition, ptMaxPosition,
// rcNormalPosition (decimal); length is set to the size of the structure.
void ParseWindowPlacement(const char* text, WINDOWPLACEMENT& wp);

// Field writers.
void AppendIntField(CString& text, int value);
void AppendHexField(CString& text, DWORD value);
void AppendTextField(CString& text, const char* value);     // unchanged, no escaping
void AppendEscapedField(CString& text, const char* value);  // "\" before ";" and "\"
void AppendPointField(CString& text, LONG x, LONG y);
void AppendRectField(CString& text, const RECT& rect);
void AppendStringListField(CString& text, const CStringArray& list);
// Replaces text with the ten fields of the placement.
void FormatWindowPlacement(const WINDOWPLACEMENT& wp, CString& text);

class CRPrefs {
public:
    virtual ~CRPrefs() = default;
    // TRUE with value set when the name is present; FALSE with value untouched otherwise.
    virtual BOOL Read(const char* name, CString& value) = 0;
    // Stores the text under the name, creating or replacing it; reports nothing.
    virtual void Write(const char* name, const char* value) = 0;

    // Typed values. A reader returns FALSE and leaves its output untouched when the name is
    // absent (the caller's prior value is the default); when present it decodes the first
    // field of the text.
    BOOL ReadInt(const char* name, int& value);
    void WriteInt(const char* name, int value);
    BOOL ReadBool(const char* name, BOOL& value); // 1 when the integer field is not 0
    void WriteBool(const char* name, BOOL value); // the number passed, as "%d"
    BOOL ReadHex(const char* name, DWORD& value);
    void WriteHex(const char* name, DWORD value);
    BOOL ReadDouble(const char* name, double& value);  // integer field x 0.01
    void WriteDouble(const char* name, double value);  // value x 100 truncated toward zero
    BOOL ReadWindowPlacement(const char* name, WINDOWPLACEMENT& wp);
    // Stores the window's placement (ten fields); nothing when it cannot be had.
    void SaveWindowPlacement(const char* name, HWND wnd);
    // Applies the stored placement; FALSE when absent, else the platform's answer.
    BOOL RestoreWindowPlacement(const char* name, HWND wnd);
    // The same for a window object (nothing stored, FALSE, for one without a window).
    void SaveWindowPlacement(const char* name, CWnd& wnd);
    BOOL RestoreWindowPlacement(const char* name, CWnd& wnd);
};

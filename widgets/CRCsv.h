// CRCsv.h: comma-separated text as the grid hands blocks of cells to other programs, under
// the registered clipboard format "CSV". Rows end with CR LF (the last one too); a field
// that is a number is written bare without its blanks, every other field in double quotes
// with inner quotes doubled and nothing else escaped. UTF-8 text; a blank is a space or a
// tab.
//
// Fields are written exactly as the format says, so a text such as =SUM(A1) arrives in a
// spreadsheet as a quoted field: programs that read CSV may still take a field beginning
// with = + - @ as a formula. The receiving side decides; the format is kept for its readers.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CRCsv {
public:
    CRCsv() = default;

    // Writing.
    void Reset();
    void AddField(const char* text);
    void EndRow();

    // Reading.
    void SetText(const char* text);
    // Copies the clipboard's "CSV" text; FALSE when there is none or the clipboard cannot be
    // opened (it is closed again in every case).
    BOOL ReadClipboard();
    // Reads the field starting at *pos and moves *pos past it: 0 at the end of the text, 1 at
    // the end of a row, 2 at the end of a field inside a row. At or past the end: 0 and an
    // empty field.
    int NextField(int* pos, CString& field);

    static UINT GetFormat();
    static BOOL IsNumber(const char* text);

    int m_column = 0;
    int m_rows = 0;
    CString m_text;
};

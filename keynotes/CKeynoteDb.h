// CKeynoteDb.h: reads an office's keynote database (a Jet ".mdb" file, never written) into
// memory, grouped by division, through the data-access objects; and the three message-box
// reporters of COM and OLE exceptions that the keynote code and the tray program share.
//
// Two layouts: the standard one (table KEYNOTES with DIV, MFORMAT, ROOT, NODE, TITLE; divisions
// "01" to "49", then every other division the file holds, each read in MFORMAT order) and, for
// a file named "BrackwellSpec.mdb" in any case, the key-prefix one (table keynotes with
// keyprefix, keyseparator, keysuffix, keynote; divisions "02" to "14", each given two made-up
// heading records). Rows without a division, key-prefix rows of no division read, and
// keynotes without a number or a title are left out and named in `leftOut`.
#pragma once

#include "platform/ado/adodb.h"
#include "platform/mfc/COleException.h"
#include "platform/mfc/CString.h"

#include <vector>

// One keynote, or one heading row (tree level 0 for a division, 1 for a section).
struct KeynoteRecord {
    bool node = false;
    bool root = false;
    CString key;      // MFORMAT: the keynote number
    CString division; // DIV: the two-digit division
    CString title;    // TITLE: the keynote text

    int Level() const { return root ? 0 : node ? 1 : 2; }
};

class CKeynoteDb {
public:
    explicit CKeynoteDb(const char* path);
    // Closes the connection when it is open (a failure of that close is ignored) and releases it.
    ~CKeynoteDb();
    CKeynoteDb(const CKeynoteDb&) = delete;
    CKeynoteDb& operator=(const CKeynoteDb&) = delete;

    // Opens the connection; a failure shows the error's message unless `quiet`, and answers false.
    bool Open(bool quiet);
    // Reads every division; answers the number of records stored (headings included), 0 when
    // nothing was read. A failing query shows its message and ends the reading; the divisions
    // read before it remain.
    int Load();
    // Runs one query and appends its rows; answers the number of records in `records` then,
    // or -1 when the query failed (its message shown).
    int QueryDivision(_Connection* connection, const char* sql, std::vector<KeynoteRecord>& records);
    // Runs one query and appends the texts of its column `column`, counting its NULLs; false
    // when the query failed (its message shown).
    bool QueryTexts(_Connection* connection, const char* sql, const char* column, std::vector<CString>& values,
                    int& nulls);
    // Appends the division heading and the section heading of a key-prefix division.
    void AddDivisionHeaders(const CString& division, std::vector<KeynoteRecord>& records);

    std::vector<std::vector<KeynoteRecord>> divisions; // one per division that had rows
    bool keyPrefixLayout = false;
    // What the last Load left out, as one sentence for the user; empty when nothing was.
    CString leftOut;
    _Connection* connection = nullptr;
    CString path;
};

// "COM Error: 0x%08lX. %s : %s,%d" with the code, its message, the source name and line.
void ReportComError(const _com_error& error, const char* source, int line);
// "Ole Error : 0x%08lX" with the exception's status code.
void ReportOleError(COleException* error);
// The dispatch exception's description, unchanged.
void ReportDispatchError(COleDispatchException* error);

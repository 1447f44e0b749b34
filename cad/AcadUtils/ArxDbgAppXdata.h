// ArxDbgAppXdata.h: the extended data of one registered application on one object, as a list
// of tagged values: a 16-bit tag (1070) followed by one value (an item, or a nested list from
// 1002 "{" to the matching 1002 "}"). Tags are looked for at nesting depth 0 only; a tag is
// present at most once (setting replaces its value, a new tag goes at the end).
//
// Use: construct with the application name and the object's database, readFromObject, get or
// set by tag, writeToObject with the object open for write. Nothing reaches the drawing before
// writeToObject, which registers the name in the object's database (or, for an object not yet
// in one, the database given) when missing; reading registers nothing.
//
// The value list never holds the application's 1001 item: readFromObject takes it off the chain
// it reads, and writeToObject puts the list behind the object's own head item, so the object
// carries exactly one 1001 item however often it is read and written.
//
// Malformed data (a tag without a value of the expected kind) prints
// "\nERROR: malfomed Xdata tag: %d" and changes nothing; a failed write prints
// "\nERROR: could not set Xdata (%s)" and the object keeps its former data.
#pragma once

#include "cad/AcadUtils/ArxDbgRbList.h"
#include "platform/arx/AcadErrorStatus.h"
#include "platform/mfc/CString.h"

class AcDbDatabase;
class AcDbObject;

class ArxDbgAppXdata {
public:
    ArxDbgAppXdata(const char* appName, AcDbDatabase* db);
    virtual ~ArxDbgAppXdata();
    ArxDbgAppXdata(const ArxDbgAppXdata&) = delete;
    ArxDbgAppXdata& operator=(const ArxDbgAppXdata&) = delete;

    // Replaces the value list with the object's data of the application (empty when none).
    void readFromObject(const AcDbObject* obj);
    // Stores the head item and the value list as the object's data of the application.
    Acad::ErrorStatus writeToObject(AcDbObject* obj);

    bool getStringByTag(int tag, CString& out, bool warn = true) const;
    void setStringByTag(int tag, const char* text);
    bool getShortByTag(int tag, int& out, bool warn = true) const;
    void setShortByTag(int tag, int value);
    bool removeTag(int tag);
    // The tag item at depth 0, or null.
    resbuf* findTag(int tag) const;

    // The values (test and debug view).
    const resbuf* values() const { return m_values.data(); }

private:
    resbuf* valueEnd(resbuf* tagItem) const;

    AcDbDatabase* m_db = nullptr; // where an object outside any database registers the name
    resbuf* m_head = nullptr;
    ArxDbgRbList m_values;
};

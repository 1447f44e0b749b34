// CSpecDatabase.h: the server's one specification database object: the specification
// database (not open until the dialog opens it) with the working records the dialog fills:
// a file record, a worksheet-to-files record and the file records of one worksheet.
//
// initQRVDBase makes the object (a second call keeps it), CloseDB deletes it, which closes
// the database. The dialog's database steps do nothing while there is no object or the
// database is not open.
#pragma once

#include "datastore/CQrvDBaseVrell.h"
#include "datastore/CQrvSpecRule.h"

#define SPEC_DB_DEFAULT_FOLDER "C:\\Program Files\\Qorvane\\TESSAPLAN\\SpecDb\\"
#define SPEC_DB_FILE_NAME "VrellDBase.vrdb"

class CSpecDatabase {
public:
    CSpecDatabase() = default;
    CSpecDatabase(const CSpecDatabase&) = delete;
    CSpecDatabase& operator=(const CSpecDatabase&) = delete;
    ~CSpecDatabase();

    CQrvDBaseVrell db;
    CQrvSpecFile file;
    CQrvSpecSheet sheet;
    CQrvSpecFileArray files;
};

// The object, or null when there is none.
CSpecDatabase* SpecDatabaseGet();
// Makes the object unless it exists.
void SpecDatabaseCreate();
// Deletes the object when it exists.
void SpecDatabaseDelete();

// The database file: SSELOCATION (or the default folder), a "\" when it has none at its
// end, and "VrellDBase.vrdb".
CString SpecDatabasePath();
// Opens the database of the object (asking before a missing file is made); FALSE without
// an object or when the file is not opened.
BOOL OpenSpecDatabase();
// Removes every file of the worksheet's record (when there is one) and stores it.
void SpecSheetFilesReset(const char* sheetID);
// Records the file name (a new file record when the name has none) for the worksheet, once;
// answers the record's file count (0 without an open database).
int SpecSheetFileAdd(const char* sheetID, const char* fileName);

// CSpecDatabase.cpp: the process-wide specification database object and the dialog's three
// database steps over it.
#include "specserver/CSpecDatabase.h"

#include "plugin/CRegVal.h"

namespace {

CSpecDatabase* g_database = nullptr;

CQrvDBaseVrell* OpenDb()
{
    return g_database && g_database->db.IsOpen() ? &g_database->db : nullptr;
}

} // namespace

CSpecDatabase::~CSpecDatabase()
{
    SpecFileArrayFree(files);
}

CSpecDatabase* SpecDatabaseGet()
{
    return g_database;
}

void SpecDatabaseCreate()
{
    if (!g_database)
        g_database = new CSpecDatabase;
}

void SpecDatabaseDelete()
{
    delete g_database;
    g_database = nullptr;
}

CString SpecDatabasePath()
{
    CString folder;
    if (!CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "SSELOCATION", &folder, nullptr, TRUE) ||
        folder.IsEmpty())
        folder = SPEC_DB_DEFAULT_FOLDER;
    if (folder.Right(1) != "\\")
        folder += "\\";
    return folder + SPEC_DB_FILE_NAME;
}

BOOL OpenSpecDatabase()
{
    // The document folders are read with the database folder, as the settings go together;
    // the dialog takes its folders from its own values.
    CString rtfLocation, rtfOutputBase;
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "RTFLOCATION", &rtfLocation, nullptr, TRUE);
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "RTFOUTPUTBASE", &rtfOutputBase, nullptr, TRUE);
    if (!g_database)
        return FALSE;
    return g_database->db.Open(SpecDatabasePath());
}

void SpecSheetFilesReset(const char* sheetID)
{
    CQrvDBaseVrell* db = OpenDb();
    if (!db)
        return;
    CQrvSpecSheet& sheet = g_database->sheet;
    sheet = CQrvSpecSheet(); // a record read adds to the files it holds
    if (!db->SpecSheetGet(sheetID, sheet))
        return;
    sheet.Files.RemoveAll();
    db->SpecSheetPut(sheet);
}

int SpecSheetFileAdd(const char* sheetID, const char* fileName)
{
    CQrvDBaseVrell* db = OpenDb();
    if (!db)
        return 0;
    CQrvSpecFile& file = g_database->file;
    if (!db->SpecFileFindByPath(fileName, file)) {
        CString id;
        if (!db->DBIDAlloc(id))
            return 0;
        file = CQrvSpecFile();
        file.FileDBID = id;
        file.Pathname = fileName;
        if (!db->SpecFilePut(file))
            return 0;
    }
    CQrvSpecSheet& sheet = g_database->sheet;
    sheet = CQrvSpecSheet(); // a record read adds to the files it holds
    if (!db->SpecSheetGet(sheetID, sheet)) {
        sheet = CQrvSpecSheet();
        sheet.SheetID = sheetID;
    }
    if (sheet.FileFind(file.FileDBID) < 0)
        sheet.FileAdd(file.FileDBID);
    db->SpecSheetPut(sheet);
    return static_cast<int>(sheet.Files.GetSize());
}

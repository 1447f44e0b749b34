// CQrvEntMapFile.h: the process-wide entity-mapping file (".qrvmap"): one keyed-record file of
// version "0001" with the table "EntMap" (key: the map id, 64 bytes; payload: the mapping's
// one-line object text), opened on first use from the "EntMapFile" preference or a file
// dialog; and its text export and import.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CQrvDBase;
class CQrvDTbl;
class CQrvEntMap;

class CQrvEntMapFile {
public:
    CQrvEntMapFile() = default;
    CQrvEntMapFile(const CQrvEntMapFile&) = delete;
    CQrvEntMapFile& operator=(const CQrvEntMapFile&) = delete;
    // Deletes the database, which closes the file.
    ~CQrvEntMapFile();

    // Declares the table and opens the file named by the preference, else the file the user
    // chooses (asking before a file is created). A cancelled dialog opens nothing. A failure
    // is shown once. TRUE when the file is open.
    BOOL Open();
    // Opens (creating when missing) the file at path; the error text on failure.
    BOOL OpenPath(const char* path, CString& error);
    BOOL IsOpen() const;

    // A new mapping read from the record of the map id (the caller deletes it), or null.
    CQrvEntMap* MapGet(const char* mapId);
    BOOL MapExists(const char* mapId);
    // Writes the mapping under its MapID, replacing the record of that id. FALSE when it was
    // not written (no file, or an id whose cut key belongs to another mapping).
    BOOL MapPut(const CQrvEntMap* map);
    void MapDelete(const char* mapId);

    // Writes every mapping in key order as "EntMap" objects of a text file; FALSE when the
    // file cannot be opened.
    BOOL Export(const char* path);
    // Stores every "EntMap" object of a text file (replacing mappings of the same id). FALSE
    // when the file cannot be opened or a fatal reading error ends it early (the mappings read
    // before it stay stored; error then holds the reader's message and where it stopped).
    BOOL Import(const char* path, CString* error = nullptr);

    CQrvDBase* DBaseGet() const { return m_db; }

private:
    CQrvDBase* m_db = nullptr; // owned
    CQrvDTbl* m_tbl = nullptr; // owned by the database
};

// The process-wide file, created and opened on first use.
CQrvEntMapFile* EntMapFileGet();
// Deletes the process-wide file; the next EntMapFileGet makes a new one.
void EntMapFileFree();

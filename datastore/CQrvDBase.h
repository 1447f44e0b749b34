// CQrvDBase.h: one database file: opens or creates the engine superfile, checks its version
// text and owns its tables.
//
// The tables are declared with TblAdd before the file is opened. Open and OpenCreate answer
// TRUE or FALSE and set the error text on failure ("CTree error %d opening "%s"" for the file,
// "CTree error %d (%d) opening "%s"" for a table, ""%s" is version "%s", expected is "%s""
// for a version difference, which also sets the version-mismatch flag). A failed open leaves
// nothing open. The layer shows nothing itself. Paths may be of any length.
//
// A new file is made whole (tables, header records and version) under a temporary name beside
// it and only then moved to its name, so a crash never leaves a half-made file there; a file
// that an interrupted creation of an earlier version left empty is made afresh on open.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CQrvDTbl;

class CQrvDBase {
public:
    CQrvDBase();
    virtual ~CQrvDBase();
    CQrvDBase(const CQrvDBase&) = delete;
    CQrvDBase& operator=(const CQrvDBase&) = delete;

    CQrvDTbl* TblAdd(const char* name, BOOL header, int key1Length, BOOL key1Dup, int key2Length, BOOL key2Dup);
    CQrvDTbl* TblFind(const char* name, int* index = nullptr) const;
    BOOL Open(const char* path, BOOL create, CString& error);
    BOOL OpenCreate(const char* path, const char* version, CString& error);
    void Close();
    void VersionRead(CString& out);
    void VersionWrite(const char* text);

    // Bulk work: the changes of every table between WorkBegin and WorkEnd(TRUE) are stored
    // at once, or (WorkEnd(FALSE), a failure, a crash) not at all; calls nest, and only the
    // outermost end stores. TRUE when the work is (or, nested, may still be) stored.
    BOOL WorkBegin();
    BOOL WorkEnd(BOOL commit);

    // Puts every committed change into the file itself, so that the file alone (a copy, a
    // backup) holds them: the engine's log beside it is copied in and emptied. Waits a few
    // seconds for another program that writes or still reads an older state of the file; FALSE
    // when some changes stay in the log for now (or the database is closed, or bulk work is
    // open on it), with why in *why when given ("busy" when another program holds them back,
    // else the reason the file could not be written): the next checkpoint, or closing the
    // file, puts them in.
    BOOL Checkpoint(CString* why = nullptr);

    BOOL IsOpen() const { return m_opened; }
    BOOL VersionMismatchGet() const { return m_versionMismatch; }
    const CString& PathGet() const { return m_path; }
    const CString& VersionStoredGet() const { return m_versionStored; }
    const CString& VersionWantedGet() const { return m_versionWanted; }
    void VersionWantedSet(const char* version) { m_versionWanted = version; }
    int TblCount() const { return static_cast<int>(m_tables.GetSize()); }
    CQrvDTbl* TblGet(int index) const { return m_tables.GetAt(index); }

private:
    int VersionAdd(const char* text);  // the engine's answer
    // Makes the file whole under a temporary name and moves it into place; nothing is left
    // open.
    BOOL Create(const char* path, CString& error);
    // Removes a file that an interrupted creation left empty (no tables, no version).
    static BOOL RemovedBlank(const char* path);

    int m_fileNo = -1;
    BOOL m_opened = FALSE;
    BOOL m_versionMismatch = FALSE;
    CString m_path;
    CString m_versionStored;
    CString m_versionWanted;
    CTypedPtrArray<CPtrArray, CQrvDTbl*> m_tables;
};

// Bulk work for one scope: begun by the constructor, ended by Commit or, when the scope is
// left without it, rolled back (or, with keepOnLeave, committed: for work whose only change is
// one write, which a failure leaves unmade, so that an enclosing piece of work goes on as it
// would after a refused write outside). A closed database makes it do nothing.
class CQrvDBaseWork {
public:
    explicit CQrvDBaseWork(CQrvDBase* db, BOOL keepOnLeave = FALSE)
        : m_db(db && db->IsOpen() && db->WorkBegin() ? db : nullptr), m_keepOnLeave(keepOnLeave)
    {
    }
    ~CQrvDBaseWork()
    {
        if (m_db)
            m_db->WorkEnd(m_keepOnLeave);
    }
    CQrvDBaseWork(const CQrvDBaseWork&) = delete;
    CQrvDBaseWork& operator=(const CQrvDBaseWork&) = delete;
    // TRUE when the work began (FALSE: the database is closed or refused it).
    BOOL Began() const { return m_db != nullptr; }
    BOOL Commit()
    {
        CQrvDBase* db = m_db;
        m_db = nullptr;
        return db ? db->WorkEnd(TRUE) : FALSE;
    }

private:
    CQrvDBase* m_db;
    BOOL m_keepOnLeave;
};

// Why the engine answered rc for a file, as a person reads it: the system error it met
// opening, creating or reading the file, or that the file is not one of the engine's (or is
// damaged); "" when there is nothing more to say than the code.
CString QrvDBaseReason(int rc);
// The system's error the record engine last met (0 when none: a write refused for a full disk
// is ENOSPC), and forgetting it, so that a caller can tell why the writes it made failed.
int QrvDBaseSystemError();
void QrvDBaseSystemErrorClear();
// Words for a write that failed with that error: "the disk holding it is full" for a full disk
// (or a quota met), else the system's text; empty for 0.
CString QrvDBaseWriteTrouble(int systemError);

// Shuts the engine down when a CQrvDBase initialised it, and clears that mark (called once at
// unload, after every database object was deleted).
void CQrvDBaseEngineClose();

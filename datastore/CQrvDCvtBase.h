// CQrvDCvtBase.h: opening a database file at the version the software wants: creating it
// when missing, refusing a file of a newer version, and converting an older one by keeping
// the old file under a saved name and copying every table both versions have into a new file.
//
// Each failure ends in one message box and a null database (or FALSE from Convert). A
// conversion that fails after the old file was renamed takes the new file away and puts the
// old file back at its path before it shows the error, so that the user's data stays where it
// was. A conversion whose record copies did not all succeed has failed.
#pragma once

#include "platform/mfc/CString.h"

class CQrvDBase;
class CQrvDTbl;
class CQrvDCvtTbl;

class CQrvDCvtBase {
public:
    CQrvDCvtBase() = default;
    virtual ~CQrvDCvtBase() = default;
    // A new, unopened database whose wanted version is the given text and whose tables are
    // those of that version; null when there is none. The caller owns it.
    virtual CQrvDBase* DBaseMake(const char* version) = 0;

    CQrvDBase* DBaseOpen(const char* path, const char* wanted);
    BOOL Convert(const char* newVersion, const char* path, const char* oldVersion);
    // The text of the last failure shown (empty when none was).
    const CString& ErrorGet() const { return m_error; }
    CQrvDCvtTbl* TblCopierMake(CQrvDBase* oldDb, CQrvDBase* newDb, int index);

    // The name the old file is kept under: the old version text inserted before the extension.
    static CString SavedNameMake(const char* path, const char* oldVersion);

private:
    CString m_error;
};

// The copier of one table.
class CQrvDCvtTbl {
public:
    CQrvDCvtTbl(CQrvDCvtBase* converter, CQrvDTbl* oldTbl, CQrvDTbl* newTbl)
        : m_converter(converter), m_old(oldTbl), m_new(newTbl)
    {
    }
    virtual ~CQrvDCvtTbl() = default;
    // Copies every record of the old table into the new one; TRUE when every write succeeded.
    virtual BOOL Copy();

    CQrvDTbl* OldGet() const { return m_old; }
    CQrvDTbl* NewGet() const { return m_new; }

private:
    CQrvDCvtBase* m_converter;
    CQrvDTbl* m_old;
    CQrvDTbl* m_new;
};

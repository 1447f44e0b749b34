// ArxDbgDocLockWrite.h: a write lock on the document of a database and, on request, a switch of
// the current document, both undone by the destructor.
//
// A database without a document counts as locked (eOk, no lock). A document that holds the
// write lock already is neither locked nor unlocked by this object. Failures of a lock or an
// unlock show "ARX ERROR: <status>" in a warning box and are returned (the activating lock
// returns its failures without a box); the destructor undoes what is still held, silently.
#pragma once

#include "platform/arx/AcadErrorStatus.h"

class AcDbDatabase;
class AcApDocument;

class ArxDbgDocLockWrite {
public:
    ArxDbgDocLockWrite();
    virtual ~ArxDbgDocLockWrite();
    ArxDbgDocLockWrite(const ArxDbgDocLockWrite&) = delete;
    ArxDbgDocLockWrite& operator=(const ArxDbgDocLockWrite&) = delete;

    virtual Acad::ErrorStatus lockDocumentOf(AcDbDatabase* db);
    virtual Acad::ErrorStatus lockOwnDocument();
    virtual Acad::ErrorStatus lockDocumentOfAndActivate(AcDbDatabase* db);
    virtual Acad::ErrorStatus lockOwnDocumentAndActivate();
    virtual Acad::ErrorStatus unlockOwnDocument();
    virtual Acad::ErrorStatus unlockAndRestoreCurrent();

    bool didLock() const { return m_didLock; }
    bool didSwitch() const { return m_didSwitch; }

private:
    Acad::ErrorStatus takeDatabase(AcDbDatabase* db);
    Acad::ErrorStatus lockOwn(bool report);

    AcDbDatabase* m_db = nullptr;
    AcApDocument* m_doc = nullptr;
    bool m_didLock = false;
    bool m_didSwitch = false;
    AcApDocument* m_curDocAtStart = nullptr;
};

// DocLock.h: a scoped write lock on the document that owns a drawing database.
//
// Every drawing access of the drawing layer holds one. It makes the owning document current for
// the scope (without activating it), write-locks it unless the document holds the write lock
// already (so locks nest), and on scope exit unlocks what it locked and makes the document
// that was current before current again. It does not switch the working database. A database
// that belongs to no open document (a drawing read from a file) is neither switched nor locked.
#pragma once

class AcDbDatabase;
class AcApDocument;

class DocLock {
public:
    // A null database means the host's working database.
    explicit DocLock(AcDbDatabase* db = nullptr);
    ~DocLock();
    DocLock(const DocLock&) = delete;
    DocLock& operator=(const DocLock&) = delete;

    // Whether this object took the document lock.
    bool locked() const { return m_locked; }

private:
    AcDbDatabase* m_db = nullptr;
    AcApDocument* m_doc = nullptr;
    AcApDocument* m_previous = nullptr;
    bool m_locked = false;
};

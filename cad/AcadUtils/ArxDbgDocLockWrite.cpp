// ArxDbgDocLockWrite.cpp: the document write lock with an optional switch of the current
// document.
#include "cad/AcadUtils/ArxDbgDocLockWrite.h"

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "platform/host/AcApDocManager.h"

// Takes no lock; it only remembers which document to return to if a later call switches.
ArxDbgDocLockWrite::ArxDbgDocLockWrite()
{
    if (AcApDocManager* mgr = acDocManagerPtr()) m_curDocAtStart = mgr->curDocument();
}

ArxDbgDocLockWrite::~ArxDbgDocLockWrite()
{
    AcApDocManager* mgr = acDocManagerPtr();
    if (!mgr) return;
    // Only a lock or switch made by this object is undone, so a lock the caller already held stays
    // in place. Unlocking comes first, as in unlockAndRestoreCurrent.
    if (m_didLock) mgr->unlockDocument(m_doc);
    if (m_didSwitch) mgr->setCurDocument(m_curDocAtStart, AcAp::kNone, false);
}

Acad::ErrorStatus ArxDbgDocLockWrite::takeDatabase(AcDbDatabase* db)
{
    // The old document is unlocked before m_doc is replaced. If that fails, m_db and m_doc stay as
    // they are, so the lock still held can be released later.
    Acad::ErrorStatus es = unlockOwnDocument();
    if (es != Acad::eOk) return es;
    m_didLock = false;
    m_db = db;
    AcApDocManager* mgr = acDocManagerPtr();
    m_doc = (mgr && db) ? mgr->document(db) : nullptr;
    return Acad::eOk;
}

Acad::ErrorStatus ArxDbgDocLockWrite::lockDocumentOf(AcDbDatabase* db)
{
    // The same database keeps its document and any lock already held; a different one goes through
    // takeDatabase first.
    if (db == m_db) return lockOwnDocument();
    Acad::ErrorStatus es = takeDatabase(db);
    return es != Acad::eOk ? es : lockOwnDocument();
}

Acad::ErrorStatus ArxDbgDocLockWrite::lockOwn(bool report)
{
    // A database without a document needs no lock, so this counts as success.
    if (!m_doc) return Acad::eOk;
    if (m_doc->myLockMode() & AcAp::kWrite) return Acad::eOk; // held already (by us or the caller)
    Acad::ErrorStatus es = acDocManagerPtr()->lockDocument(m_doc, AcAp::kWrite, nullptr, nullptr, true);
    if (es != Acad::eOk) {
        if (report) ArxDbgUtils::alertStatusError(es);
        return es;
    }
    m_didLock = true;
    return Acad::eOk;
}

Acad::ErrorStatus ArxDbgDocLockWrite::lockOwnDocument()
{
    return lockOwn(true);
}

Acad::ErrorStatus ArxDbgDocLockWrite::lockDocumentOfAndActivate(AcDbDatabase* db)
{
    if (db == m_db) return lockOwnDocumentAndActivate();
    Acad::ErrorStatus es = takeDatabase(db);
    return es != Acad::eOk ? es : lockOwnDocumentAndActivate();
}

Acad::ErrorStatus ArxDbgDocLockWrite::lockOwnDocumentAndActivate()
{
    if (!m_doc) return Acad::eOk;
    AcApDocManager* mgr = acDocManagerPtr();
    if (m_doc == mgr->curDocument()) return lockOwnDocument();
    // Locks before switching, so a refused lock leaves the current document unchanged. If the
    // switch fails, the lock remains and m_didLock lets the destructor release it.
    Acad::ErrorStatus es = lockOwn(false);
    if (es != Acad::eOk) return es;
    es = mgr->setCurDocument(m_doc, AcAp::kNone, false);
    if (es != Acad::eOk) return es;
    m_didSwitch = true;
    return Acad::eOk;
}

Acad::ErrorStatus ArxDbgDocLockWrite::unlockOwnDocument()
{
    if (!m_doc || !m_didLock) return Acad::eOk;
    Acad::ErrorStatus es = acDocManagerPtr()->unlockDocument(m_doc);
    // The flag is cleared only on success, so a failed unlock is tried again by the next call or
    // the destructor.
    if (es == Acad::eOk)
        m_didLock = false;
    else
        ArxDbgUtils::alertStatusError(es);
    return es;
}

Acad::ErrorStatus ArxDbgDocLockWrite::unlockAndRestoreCurrent()
{
    if (!m_doc) return Acad::eOk;
    if (m_didLock) {
        Acad::ErrorStatus es = unlockOwnDocument();
        // A failed unlock ends the call before the switch back; m_didSwitch stays set, so the
        // return to the first document is still pending.
        if (es != Acad::eOk) return es;
    }
    if (!m_didSwitch) return Acad::eOk;
    Acad::ErrorStatus es = acDocManagerPtr()->setCurDocument(m_curDocAtStart, AcAp::kNone, false);
    if (es == Acad::eOk)
        m_didSwitch = false;
    else
        ArxDbgUtils::alertStatusError(es);
    return es;
}

// DocLock.cpp: the scoped document lock of the drawing layer.
#include "cad/DocLock.h"

#include "platform/arx/AcDbDatabase.h"
#include "platform/host/AcApDocManager.h"
#include "platform/win32/ui.h"

DocLock::DocLock(AcDbDatabase* db)
{
    m_db = db ? db : acdbHostApplicationServices()->workingDatabase();
    AcApDocManager* mgr = acDocManagerPtr();
    if (!mgr || !m_db) return;
    m_doc = mgr->document(m_db);
    // With m_doc null the destructor does nothing, which is how a database without a document
    // passes through.
    if (!m_doc) return;
    m_previous = mgr->curDocument();
    if (m_doc != m_previous) mgr->setCurDocument(m_doc, AcAp::kNone, false);
    // m_locked stays false here, so the destructor leaves the outer holder's lock in place; it
    // still restores the previous document.
    if (m_doc->myLockMode() & AcAp::kWrite) return; // the lock held already serves
    if (mgr->lockDocument(m_doc, AcAp::kWrite, nullptr, nullptr, true) == Acad::eOk)
        m_locked = true;
    else
        AfxMessageBox("Failed to lock Document", MB_OK);
}

DocLock::~DocLock()
{
    AcApDocManager* mgr = acDocManagerPtr();
    if (!m_doc || !mgr) return;
    // Only a lock taken by this object is released, before the current document is switched back.
    if (m_locked) mgr->unlockDocument(m_doc);
    if (m_previous && m_previous != mgr->curDocument()) mgr->setCurDocument(m_previous, AcAp::kNone, false);
}

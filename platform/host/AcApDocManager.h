// AcApDocManager.h: the host's open documents (one drawing database each), the current and the
// active document, document locks, per-document input queues, and the document reactors.
//
// Locks: lockDocument adds one write lock (kWrite) to the document's count and unlockDocument
// takes one away; myLockMode has the write bit (4) while the count is above zero. The host
// write-locks the current document for the run of every modal command, so a lock taken inside
// a command nests. While a document is open in the host, a write-open of an object of its
// database without the write bit answers eLockViolation.
//
// Notification order (each reactor in the order added):
//   open or new:  documentCreateStarted; the drawing is read; documentToBeDeactivated (the old
//                 document, when there is one), documentToBeActivated, documentBecameCurrent;
//                 kLoadDwgMsg to every application; documentCreated; documentActivated; the
//                 editor's dwgFileOpened (opening a file only).
//   switch:       documentToBeDeactivated (old), documentToBeActivated, documentBecameCurrent,
//                 documentActivated.
//   close:        kUnloadDwgMsg to every application; documentToBeDestroyed; the document's
//                 status-bar panes removed; documentDestroyed; then the next document (if any)
//                 is activated as in a switch.
// setCurDocument without activation makes a document current for the caller's work and tells
// no reactor.
//
// sendStringToExecute queues text for a document; the host reads it, in the order queued,
// after the command or notification that queued it has returned, and only while that document
// is current. Each queued text ends its last token at its own end.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/arx/AcDbDatabase.h"
#include "platform/host/DrawingLock.h"
#include "platform/mfc/CDocument.h"
#include "platform/win32/types.h"

class AcApStatusBar;
class AcApDocument;

namespace AcAp {
enum DocLockMode {
    kNone = 0x00,
    kAutoWrite = 0x01,
    kNotLocked = 0x02,
    kWrite = 0x04,
    kProtectedAutoWrite = 0x08,
    kRead = 0x10,
    kXWrite = 0x20
};
} // namespace AcAp

class AcApDocManagerReactor : public AcRxObject {
public:
    ~AcApDocManagerReactor() override = default;
    virtual void documentCreateStarted(AcApDocument* doc) { (void)doc; }
    virtual void documentCreated(AcApDocument* doc) { (void)doc; }
    virtual void documentToBeDestroyed(AcApDocument* doc) { (void)doc; }
    virtual void documentDestroyed(const ACHAR* fileName) { (void)fileName; }
    virtual void documentBecameCurrent(AcApDocument* doc) { (void)doc; }
    virtual void documentToBeActivated(AcApDocument* doc) { (void)doc; }
    virtual void documentToBeDeactivated(AcApDocument* doc) { (void)doc; }
    virtual void documentActivationModified(bool bActivation) { (void)bActivation; }
    virtual void documentActivated(AcApDocument* doc) { (void)doc; }
};

namespace vt::host {
// One text queued by sendStringToExecute.
struct QueuedInput {
    std::string text;
    size_t pos = 0;
    bool echo = true;
};
} // namespace vt::host

class AcApDocument : public AcRxObject {
public:
    AcApDocument(const AcApDocument&) = delete;
    AcApDocument& operator=(const AcApDocument&) = delete;
    ~AcApDocument() override;

    AcDbDatabase* database() const { return m_db.get(); }
    // The drawing's full path (Windows form), or "DrawingN.dwg" for a drawing never saved.
    const ACHAR* fileName() const { return m_fileName.c_str(); }
    // The file name without its folder ("Drawing1.dwg", "plan.dwg").
    const ACHAR* docTitle() const { return m_cDoc.GetTitle().GetString(); }
    // The framework document: its path is empty until the drawing has been saved or opened.
    CDocument* cDoc() { return &m_cDoc; }
    // The document's own lock mode; the write bit (4) while it is write-locked.
    AcAp::DocLockMode myLockMode() const { return m_locks > 0 ? AcAp::kWrite : AcAp::kNone; }
    AcAp::DocLockMode lockMode(bool bIncludeMyLocks = false) const { (void)bIncludeMyLocks; return myLockMode(); }
    bool isQuiescent() const;
    // The drawing status bar (made when the document is created).
    AcApStatusBar* drawingStatusBar() const { return m_statusBar.get(); }

    // Host internals.
    explicit AcApDocument(std::unique_ptr<AcDbDatabase> db);
    void vtSetFileName(const std::string& windowsPath, bool saved);
    int vtLocks() const { return m_locks; }
    void vtLock() { ++m_locks; }
    bool vtUnlock();
    bool vtModified() const { return m_dbmod; }
    void vtSetModified(bool modified) { m_dbmod = modified; }
    std::deque<vt::host::QueuedInput>& vtPending() { return m_pending; }
    vt::host::QueuedInput& vtActive() { return m_active; }
    double vtLastSaveTime() const { return m_lastSave; }
    void vtSetLastSaveTime(double t) { m_lastSave = t; }
    AcDbDatabaseReactor* vtModReactor() const { return m_modReactor.get(); }
    bool vtReadOnlyXref() const { return false; }
    // The lock the host keeps beside the drawing's file (null when it keeps none); replacing it
    // removes the former lock file.
    vt::host::DrawingLock* vtFileLock() const { return m_fileLock.get(); }
    void vtSetFileLock(std::unique_ptr<vt::host::DrawingLock> lock) { m_fileLock = std::move(lock); }
    // Why the drawing's own file may not be written ("" when it may): another host has it open.
    const std::string& vtReadOnly() const { return m_readOnly; }
    void vtSetReadOnly(const std::string& why) { m_readOnly = why; }
    // The drawing's file as the host last read or wrote it: a save compares it with the file.
    const vt::host::FileIdentity& vtOnDisk() const { return m_onDisk; }
    void vtSetOnDisk(const vt::host::FileIdentity& id) { m_onDisk = id; }
    // This session's automatic save of the drawing (POSIX path, "" before the first), and the
    // copy of an earlier session it was opened from: both go once the drawing is saved.
    const std::string& vtAutosaveCopy() const { return m_autosaveCopy; }
    void vtSetAutosaveCopy(const std::string& posix) { m_autosaveCopy = posix; }
    const std::string& vtRecoveredFrom() const { return m_recoveredFrom; }
    void vtSetRecoveredFrom(const std::string& posix) { m_recoveredFrom = posix; }
    // Puts another database in the document's place (before the document is announced).
    void vtReplaceDatabase(std::unique_ptr<AcDbDatabase> db);
    // Whether the transcript has said that the drawing's saves convert it (an R12 drawing).
    bool vtConversionTold() const { return m_conversionTold; }
    void vtSetConversionTold() { m_conversionTold = true; }
    // Whether the transcript has said that the drawing's saves are of a later format than it
    // was read in, for what it now holds (a table).
    bool vtUpgradeTold() const { return m_upgradeTold; }
    void vtSetUpgradeTold() { m_upgradeTold = true; }

private:
    std::unique_ptr<AcDbDatabase> m_db;
    std::unique_ptr<AcDbDatabaseReactor> m_modReactor;
    std::unique_ptr<AcApStatusBar> m_statusBar;
    std::string m_fileName;
    CDocument m_cDoc;
    int m_locks = 0;
    bool m_dbmod = false;
    double m_lastSave = 0;
    std::deque<vt::host::QueuedInput> m_pending;
    vt::host::QueuedInput m_active;
    std::unique_ptr<vt::host::DrawingLock> m_fileLock;
    std::string m_readOnly;
    vt::host::FileIdentity m_onDisk;
    std::string m_autosaveCopy;
    std::string m_recoveredFrom;
    bool m_conversionTold = false;
    bool m_upgradeTold = false;
};

class AcApDocumentIterator {
public:
    explicit AcApDocumentIterator(std::vector<AcApDocument*> docs) : m_docs(std::move(docs)) {}
    bool done() const { return m_pos >= m_docs.size(); }
    void step() { ++m_pos; }
    AcApDocument* document() const { return done() ? nullptr : m_docs[m_pos]; }

private:
    std::vector<AcApDocument*> m_docs;
    size_t m_pos = 0;
};

class AcApDocManager : public AcRxObject {
public:
    AcApDocument* curDocument() const { return m_current; }
    AcApDocument* mdiActiveDocument() const { return m_active; }
    // The open document whose database this is, or null.
    AcApDocument* document(const AcDbDatabase* db) const;
    int documentCount() const { return static_cast<int>(m_docs.size()); }
    // The caller deletes the iterator.
    AcApDocumentIterator* newAcApDocumentIterator() const;

    Acad::ErrorStatus lockDocument(AcApDocument* doc, AcAp::DocLockMode mode = AcAp::kWrite,
                                   const ACHAR* pGlobalCmdName = nullptr, const ACHAR* pLocalCmdName = nullptr,
                                   bool prompt = true);
    Acad::ErrorStatus unlockDocument(AcApDocument* doc);
    Acad::ErrorStatus setCurDocument(AcApDocument* doc, AcAp::DocLockMode mode = AcAp::kNone, bool activate = false);
    Acad::ErrorStatus activateDocument(AcApDocument* doc, bool bPassScript = false);
    // Queues text for the document (see the file comment); activate makes it active first.
    Acad::ErrorStatus sendStringToExecute(AcApDocument* doc, const ACHAR* str, bool activate = true,
                                          bool bWrapUpInactiveDoc = false, bool bEchoString = true);
    // Opens a drawing file (Windows or POSIX path) as a new active document.
    Acad::ErrorStatus appContextOpenDocument(const ACHAR* pszDrawingName);
    Acad::ErrorStatus appContextNewDocument(const ACHAR* pszTemplateName);
    Acad::ErrorStatus closeDocument(AcApDocument* doc);

    void addReactor(AcApDocManagerReactor* reactor);
    void removeReactor(AcApDocManagerReactor* reactor);

    // The resource module the host searches first while it is pushed.
    void pushResourceHandle(HINSTANCE hNewResourceHandle);
    void popResourceHandle();

    // Host internals.
    // Whether the document is open (by address: a closed document's pointer is not read).
    bool vtHas(const AcApDocument* doc) const;
    std::vector<AcApDocManagerReactor*> vtReactors() const { return m_reactors; }
    const std::vector<std::unique_ptr<AcApDocument>>& vtDocuments() const { return m_docs; }
    AcApDocument* vtAdd(std::unique_ptr<AcApDocument> doc);
    std::unique_ptr<AcApDocument> vtRemove(AcApDocument* doc);
    void vtSetCurrent(AcApDocument* doc) { m_current = doc; }
    void vtSetActive(AcApDocument* doc) { m_active = doc; }

private:
    std::vector<std::unique_ptr<AcApDocument>> m_docs;
    AcApDocument* m_current = nullptr;
    AcApDocument* m_active = nullptr;
    std::vector<AcApDocManagerReactor*> m_reactors;
    std::vector<HINSTANCE> m_resourceStack;
};

// The host's document manager (null before the host started).
AcApDocManager* acDocManagerPtr();
#define acDocManager (acDocManagerPtr())

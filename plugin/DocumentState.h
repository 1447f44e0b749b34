// DocumentState.h: the plug-in's state per open document: one list per document (its
// status-bar panes, the keynote tree's shown flag, its database reactor and its change queue),
// chained in order of first use, with the list of the document the plug-in works on as the
// current one; the document reactor that keeps the lists in step with the host's documents;
// and the external references found while a queue is handed over.
//
// Change tracking: Suspend/Resume nest (a depth count): nothing is queued while any
// suspension is alive, and an inner resume never ends an outer suspension.
#pragma once

#include <set>

#include "cad/CQRVButtonList.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"
#include "plugin/CEntitysActionQueue.h"

class AcApDocument;
class AcDbDatabase;
class AsdkDbReactor;
class AsdkDocReactor;
class XRefHandler;

// One open document's list: its panes and flags (CQRVButtonList) and its change queue. The
// database reactor belongs to the document state.
class CQRVDocList : public CQRVButtonList {
public:
    explicit CQRVDocList(AcApDocument* doc) : CQRVButtonList(doc) {}
    ~CQRVDocList() override = default;

    CQRVDocList* Next() const { return static_cast<CQRVDocList*>(next); }

    CEntitysActionQueue queue;
};

class DocumentState {
public:
    // Adds the document reactor to the host's document manager.
    explicit DocumentState(AcApDocument* current);
    // Shuts down when that has not been done.
    ~DocumentState();
    DocumentState(const DocumentState&) = delete;
    DocumentState& operator=(const DocumentState&) = delete;

    // Makes the document's list current, making it first when it has none; true when it had
    // one already.
    bool SelectDocument(AcApDocument* doc);
    // Makes the document's six panes once (nothing when they are made or the document's bar
    // holds exactly one pane already).
    void SetupStatusBar(AcApDocument* doc);
    // Drops the document's list (its database reactor removed) and its drawing's interface.
    void RemoveDocument(AcApDocument* doc);
    // Removes the document reactor and every list with its database reactor.
    void Shutdown();

    void QueueChange(const char* handle, int action);
    void ClearQueue();
    // Hands the current document's queue to its drawing's interface; answers the number of
    // entries after compaction (0 when the interface is missing or off: the queue is dropped).
    int ProcessQueue();

    void SetButtonState(int paneId, BOOL ignored, BOOL on);
    int GetButtonState(int paneId);
    void SetActive(BOOL on);
    void RefreshMasterButton();
    // The database of the listed document whose path (its title when unsaved) equals the
    // text without regard to case.
    AcDbDatabase* GetOpenDatabase(const char* path);

    void Suspend() { ++m_suppress; }
    void Resume()
    {
        if (m_suppress > 0)
            --m_suppress;
    }
    bool Suppressed() const { return m_suppress > 0; }

    CQRVDocList* CurrentList() const { return m_current; }
    CQRVDocList* FirstList() const { return m_first; }
    // The list of that document, or null.
    CQRVDocList* ListOf(AcApDocument* doc) const;

    // Creation bookkeeping of the document reactor: a document between documentCreateStarted
    // and documentCreated is not handed to its interface by documentBecameCurrent.
    std::set<AcApDocument*> creating;

private:
    CTypedPtrArray<CPtrArray, XRefHandler*> m_pendingXrefs; // owned
    int m_suppress = 0;
    CQRVDocList* m_first = nullptr;
    CQRVDocList* m_current = nullptr;
    AsdkDocReactor* m_docReactor = nullptr; // owned
};

// On a drawing-load message: the current document's list (made when missing) gets a database
// reactor on the working database unless it has one.
void AttachDbReactor(DocumentState* state);
// On a drawing-load message for a document the host opened before the plug-in was loaded (one
// not being created): the document's panes are set up and its drawing is handed to its
// interface as if it had just been opened, so that a project drawing is attached to its
// project whether it was opened before or after the plug-in loaded.
void AdoptOpenDocument(DocumentState* state);

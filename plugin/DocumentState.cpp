// DocumentState.cpp: the per-document lists, the database reactor's attachment, and the
// hand-over of a document's change queue to its drawing's interface.
#include "plugin/DocumentState.h"

#include <memory>
#include <vector>

#include "cad/CEntityBaseClass.h"
#include "cad/EntityWrapperFactory.h"
#include "cad/TraceToDbWin.h"
#include "cad/XRefHandler.h"
#include "coordination/CQrvInterfaceX.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/AcApStatusBar.h"
#include "platform/host/aced.h"
#include "plugin/AsdkDbReactor.h"
#include "plugin/AsdkDocReactor.h"
#include "plugin/Tessaplan.h"

namespace {

AcApDocument* CurrentDocument()
{
    AcApDocManager* mgr = acDocManagerPtr();
    return mgr ? mgr->curDocument() : nullptr;
}

// A document's name as the lists know it: its path, or its title while it has none.
CString DocumentName(AcApDocument* doc)
{
    CString name = doc->cDoc()->GetPathName();
    if (name.IsEmpty())
        name = doc->docTitle();
    return name;
}

void RemoveDbReactor(CQRVDocList* list)
{
    if (!list->dbReactor)
        return;
    AcApDocManager* mgr = acDocManagerPtr();
    if (list->document && mgr && mgr->vtHas(list->document))
        list->document->database()->removeReactor(list->dbReactor);
    delete list->dbReactor;
    list->dbReactor = nullptr;
}

} // namespace

DocumentState::DocumentState(AcApDocument* current)
{
    (void)current;
    m_docReactor = new AsdkDocReactor(this);
    if (AcApDocManager* mgr = acDocManagerPtr())
        mgr->addReactor(m_docReactor);
}

DocumentState::~DocumentState()
{
    Shutdown();
}

CQRVDocList* DocumentState::ListOf(AcApDocument* doc) const
{
    for (CQRVDocList* l = m_first; l; l = l->Next())
        if (l->document == doc)
            return l;
    return nullptr;
}

bool DocumentState::SelectDocument(AcApDocument* doc)
{
    if (CQRVDocList* found = ListOf(doc)) {
        m_current = found;
        return true;
    }
    auto* list = new CQRVDocList(doc);
    if (!m_first) {
        m_first = list;
    } else {
        CQRVDocList* last = m_first;
        while (last->Next())
            last = last->Next();
        last->next = list;
    }
    m_current = list;
    return false;
}

void DocumentState::SetupStatusBar(AcApDocument* doc)
{
    CQRVDocList* list = m_current;
    if (!list || !doc || list->statusBarReady)
        return;
    AcApStatusBar* bar = doc->drawingStatusBar();
    if (!bar || bar->GetPaneCount() == 1)
        return;
    list->CreatePanes();
}

void DocumentState::RemoveDocument(AcApDocument* doc)
{
    CQRVDocList* prev = nullptr;
    CQRVDocList* list = m_first;
    while (list && list->document != doc) {
        prev = list;
        list = list->Next();
    }
    if (list) {
        if (prev)
            prev->next = list->next;
        else
            m_first = list->Next();
        if (m_current == list)
            m_current = m_first;
        RemoveDbReactor(list);
        list->RemovePanes();
        delete list;
    }
    if (Tessaplan* app = TessaplanGet())
        app->m_drawings.Remove(doc->fileName());
}

void DocumentState::Shutdown()
{
    if (m_docReactor) {
        if (AcApDocManager* mgr = acDocManagerPtr())
            mgr->removeReactor(m_docReactor);
        delete m_docReactor;
        m_docReactor = nullptr;
    }
    while (m_first) {
        CQRVDocList* list = m_first;
        m_first = list->Next();
        RemoveDbReactor(list);
        list->RemovePanes();
        delete list;
    }
    m_current = nullptr;
    for (INT_PTR i = 0; i < m_pendingXrefs.GetSize(); ++i)
        delete m_pendingXrefs[i];
    m_pendingXrefs.RemoveAll();
    creating.clear();
}

void DocumentState::QueueChange(const char* handle, int action)
{
    if (Suppressed() || !m_current)
        return;
    m_current->queue.Push(handle, action);
}

void DocumentState::ClearQueue()
{
    if (m_current)
        m_current->queue.RemoveAll();
}

int DocumentState::ProcessQueue()
{
    Tessaplan* app = TessaplanGet();
    CQRVDocList* list = m_current;
    if (!app || !list)
        return 0;
    CQrvInterfaceX* iface = app->getInterface(nullptr);
    if (!iface || !iface->m_on) {
        list->queue.RemoveAll();
        return 0;
    }
    CommandEventsOff quiet;
    Suspend();
    // Entities without a mapping are told once a mapping id at the batch's end, not one by one.
    struct Posting {
        CQrvInterfaceX* iface;
        explicit Posting(CQrvInterfaceX* i) : iface(i) { iface->PostBegin(); }
        ~Posting() { iface->PostEnd(); }
    } posting(iface);
    const int length = static_cast<int>(list->queue.Compact());
    // The batch leaves the queue before it is handed over: what the interface writes back is
    // not queued (tracking is suspended), and the queue is empty whatever it does.
    std::vector<CEntityNeedsProcessing> batch;
    batch.reserve(static_cast<size_t>(length));
    for (INT_PTR i = 0; i < list->queue.GetSize(); ++i)
        batch.push_back(list->queue[i]);
    list->queue.RemoveAll();

    // The project database's page counters are stored once for the batch, not once a page
    // (every entity added may get a page in each worksheet it maps to), and a run of erases
    // and un-erases is stored as one piece of work: a command on many entities flushes the
    // database a few times, not a few times for each of them.
    size_t appended = 0;
    for (const CEntityNeedsProcessing& change : batch)
        appended += change.action == kEntityAppended ? 1 : 0;
    CQrvPageNumbersBatch numbers(static_cast<int>(appended));
    std::unique_ptr<CQrvDBaseWork> erasing;

    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    for (size_t n = 0; n < batch.size(); ++n) {
        // A safe point: every change before it is whole, in the drawing and in the database.
        // Cancelled (Ctrl-C) or ending (a shut-down), the post stops here; what is left stays
        // queued for the next post.
        if (acedUsrBrk()) {
            for (size_t k = n; k < batch.size(); ++k)
                list->queue.Push(batch[k].handle, batch[k].action);
            acutPrintf("\n*Cancel* %d of %d changes posted; the others are posted next time.", static_cast<int>(n),
                       static_cast<int>(batch.size()));
            break;
        }
        const CString& h = batch[n].handle;
        const int action = batch[n].action;
        if (action != kEntityErased && action != kEntityUnerased)
            erasing.reset(); // stored before anything else is handed over (which may ask the user)
        else if (!erasing)
            erasing = std::make_unique<CQrvDBaseWork>(ProjDBaseFileIfOpen(), TRUE);
        if (action == kEntityErased) {
            app->m_lastMapId.Empty();
            TraceToDbWin("OnEntityDlt");
            iface->OnEntityDlt(h);
            continue;
        }
        if (action == kEntityUnerased) {
            TraceToDbWin("OnEntityUnDlt");
            iface->OnEntityUnDlt(h);
            continue;
        }
        if (action != kEntityAppended && action != kEntityModified)
            continue;
        std::unique_ptr<CCadEntity> wrapper(EntityWrapperFactory(h, db, true));
        if (!wrapper)
            continue;
        CString m;
        wrapper->GetMapId(m);
        auto* base = dynamic_cast<CEntityBaseClass*>(wrapper.get());
        if (action == kEntityModified) {
            if (iface->OnEntityChg(wrapper.get()))
                acutPrintf("\nQRV Worksheet item modified for %s/%s", m.GetString(), h.GetString());
        } else if (base && base->IsKeynoteLabelWrapper()) {
            if (iface->OnEntityAddNewPage(wrapper.get()) < 1) {
                if (!iface->LastAddUnmapped()) // else counted for the batch's end
                    acutPrintf("\nNo map found for %s/%s", m.GetString(), h.GetString());
            } else {
                base->MarkPosted(nullptr);
                acutPrintf("\nQRV KeyNote added for Worksheet - %s/%s", m.GetString(), h.GetString());
            }
        } else {
            BOOL newPage = n == 0 || m.Compare(app->m_lastMapId) != 0;
            if (newPage)
                app->m_lastMapId = m;
            TraceToDbWin("OnEntityAdd NewPage=%d", newPage);
            if (iface->OnEntityAdd(wrapper.get(), newPage) >= 1) {
                if (iface->IsEntityAssigned(h)) {
                    if (base)
                        base->MarkPosted(nullptr);
                    acutPrintf("\nQRV Worksheet item Added for %s/%s", m.GetString(), h.GetString());
                }
            } else {
                auto* xref = new XRefHandler(db, h);
                if (xref->status == Acad::eOk && xref->xrefDatabase && !xref->xrefDwgDBID.IsEmpty() &&
                    xref->CollectNoteHandles() > 0)
                    m_pendingXrefs.Add(xref);
                else
                    delete xref;
                if (!iface->LastAddUnmapped()) // else counted for the batch's end
                    acutPrintf("\nNo map found for %s/%s", m.GetString(), h.GetString());
            }
        }
    }
    erasing.reset();
    for (INT_PTR i = 0; i < m_pendingXrefs.GetSize(); ++i) {
        XRefHandler* xref = m_pendingXrefs[i];
        iface->OnXRefAttach(xref->blockRefHandle, xref->xrefDwgDBID);
        delete xref;
    }
    m_pendingXrefs.RemoveAll();
    Resume();
    app->m_lastMapId.Empty();
    return length;
}

void DocumentState::SetButtonState(int paneId, BOOL ignored, BOOL on)
{
    (void)ignored;
    if (!m_current)
        return;
    if (on)
        m_current->SetButtonOn(paneId);
    else
        m_current->SetButtonOff(paneId);
}

int DocumentState::GetButtonState(int paneId)
{
    return m_current ? m_current->IsButtonOn(paneId) : 0;
}

void DocumentState::SetActive(BOOL on)
{
    TraceToDbWin("QRVState %d", on);
    if (CQRVButton* master = m_current ? m_current->MasterButton() : nullptr)
        master->SetState(on != FALSE);
}

void DocumentState::RefreshMasterButton()
{
    if (CQRVButton* master = m_current ? m_current->MasterButton() : nullptr)
        master->SetState(master->on != 0);
}

AcDbDatabase* DocumentState::GetOpenDatabase(const char* path)
{
    for (CQRVDocList* l = m_first; l; l = l->Next())
        if (l->document && DocumentName(l->document).CompareNoCase(path ? path : "") == 0)
            return l->document->database();
    return nullptr;
}

// The host sends the drawing-load message with each document current in turn (also for the
// documents open before the plug-in loaded), so the current document's list is selected first:
// every open document gets its own reactor.
void AttachDbReactor(DocumentState* state)
{
    AcApDocument* doc = CurrentDocument();
    if (!state || !doc)
        return;
    state->SelectDocument(doc);
    CQRVDocList* list = state->CurrentList();
    if (list->dbReactor)
        return;
    list->dbReactor = new AsdkDbReactor();
    if (AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase())
        db->addReactor(list->dbReactor);
}

void AdoptOpenDocument(DocumentState* state)
{
    AcApDocument* doc = CurrentDocument();
    if (!state || !doc || state->creating.count(doc))
        return; // a document being created is handed over when the host has created it
    state->SelectDocument(doc);
    state->SetupStatusBar(doc);
    HandOpenedDrawing(false);
}

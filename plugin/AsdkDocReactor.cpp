// AsdkDocReactor.cpp: the document reactor's notifications.
#include "plugin/AsdkDocReactor.h"

#include <vector>

#include "cad/TraceToDbWin.h"
#include "coordination/CQrvInterfaceX.h"
#include "platform/host/AcApStatusBar.h"
#include "plugin/DocumentState.h"
#include "plugin/Tessaplan.h"

// Keeps the per-document state, status bar and keynote tree in step with the drawing the host is
// showing, and tells the drawing's interface when it opens. A document sits in the creating set
// from this call until documentCreated or its destruction, and documentBecameCurrent checks that
// set so as not to announce the opening early. Handlers that need the application object skip that
// part when TessaplanGet returns null.
void AsdkDocReactor::documentCreateStarted(AcApDocument* doc)
{
    TraceToDbWin("AsdkDocReactor::documentCreateStarted");
    m_state->creating.insert(doc);
}

void HandOpenedDrawing(bool freshInterface)
{
    Tessaplan* app = TessaplanGet();
    if (!app)
        return;
    CString name;
    // The name lookup stands first in the condition because name is needed below even when
    // freshInterface is false. Removing the entry before getInterface keeps a reopened drawing
    // from being handed the interface stored under its name earlier.
    if (app->GetCurrentDrawingName(name) && freshInterface)
        app->m_drawings.Remove(name);
    if (CQrvInterfaceX* iface = app->getInterface(name))
        iface->OnDwgOpen(nullptr);
}

void AsdkDocReactor::documentCreated(AcApDocument* doc)
{
    TraceToDbWin("AsdkDocReactor::documentCreated");
    m_state->creating.erase(doc);
    m_state->SelectDocument(doc);
    m_state->SetupStatusBar(doc);
    Tessaplan* app = TessaplanGet();
    if (!app)
        return;
    app->ShowKeynoteTree(FALSE);
    // A drawing opened again gets a fresh interface.
    HandOpenedDrawing(true);
}

void AsdkDocReactor::documentToBeDestroyed(AcApDocument* doc)
{
    if (Tessaplan* app = TessaplanGet())
        app->ShowKeynoteTree(FALSE);
    // Also covers a document destroyed before documentCreated came. A pointer left in the set
    // would make a later document at the same address look as if it were still being created.
    m_state->creating.erase(doc);
    m_state->RemoveDocument(doc);
}

// The host tells a new document "became current" before "created": the interface of a
// document still being created hears of its opening from documentCreated only.
void AsdkDocReactor::documentBecameCurrent(AcApDocument* doc)
{
    TraceToDbWin("documentBecameCurrent");
    Tessaplan* app = TessaplanGet();
    if (!app)
        return;
    app->RefreshMasterButton();
    if (m_state->creating.count(doc))
        return;
    if (CQrvInterfaceX* iface = app->getInterface(nullptr))
        iface->OnDwgOpen(nullptr);
}

void AsdkDocReactor::documentToBeActivated(AcApDocument* doc)
{
    TraceToDbWin("documentToBeActivated");
    // Selected first, because CurrentList below must give this document's list, whose treeShown
    // decides whether the tree is shown or hidden.
    m_state->SelectDocument(doc);
    m_state->SetupStatusBar(doc);
    if (Tessaplan* app = TessaplanGet())
        if (CQRVDocList* list = m_state->CurrentList())
            app->ShowKeynoteTree(list->treeShown);
}

void AsdkDocReactor::documentToBeDeactivated(AcApDocument*)
{
    TraceToDbWin("AsdkDocReactor::documentToBeDeactivated");
}

void AsdkDocReactor::documentActivationModified(bool)
{
    TraceToDbWin("AsdkDocReactor::documentActivationModified");
    if (AcApDocManager* mgr = acDocManagerPtr())
        m_state->SetupStatusBar(mgr->curDocument());
}

void AsdkDocReactor::documentActivated(AcApDocument* doc)
{
    TraceToDbWin("AsdkDocReactor::documentActivated");
    m_state->SetupStatusBar(doc);
}

// CQrvProjectWnd.cpp: the project's windows and its part of the data-manager commands: the
// four panels switched on and off by commands 8 to 11, single page, schedule and
// specification windows, closing them when the project's drawings go off, notifying the
// panels of page changes, and choosing the page of a selected entity.
#include "coordination/CQrvProject.h"

#include "coordination/CCadEntity.h"
#include "coordination/CCadFactory.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvUiSeam.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvSheetPage.h"
#include "widgets/CRGuiRoot.h"
#include "platform/win32/ui.h"
#include "platform/win32/window.h"

namespace {
// Tracks two kinds of window. Panels have fixed slots in m_panels, with m_panelShown beside them,
// and are hidden and shown again rather than rebuilt; worksheet, schedule and specification
// windows are listed in m_windows while open. DoCommand and the Open methods fill these,
// OnWndClose and OnWndDestroy keep them in step when a window goes, and OnDwgOff empties both once
// no other drawing is on. Changes of panel visibility are passed to the drawings' buttons through
// RefreshCmdStates.
const UINT kEntityPageMenuBase = 5049;
}

// The interface matters only to the two entity commands, which do nothing without a factory or a
// selected entity; the others work on the project as a whole.
void CQrvProject::DoCommand(int command, CQrvInterface* iface)
{
    switch (command) {
    case cmdEntSchedule:
    case cmdEntWorksheet: {
        CCadFactory* factory = iface ? iface->m_factory : nullptr;
        CCadEntity* entity = factory ? factory->SelectEntity("ERROR: ENTITY SHOULD ALREADY BE SELECTED") : nullptr;
        if (!entity)
            return;
        CString handle;
        entity->GetHandle(handle);
        // Null when the entity has no assignment, the page is gone or the user dismissed the
        // choice; no window is opened then.
        if (CQrvSheetPage* page = GetEntityPage(iface->GetDwgDBID(), handle)) {
            if (command == cmdEntSchedule)
                OpenScheduleWnd(page);
            else
                OpenWorksheetWnd(page);
        }
        // The selected entity object belongs to this method, so it is freed whether or not a page
        // was found.
        delete entity;
        break;
    }
    case cmdPortalPrefs:
    case cmdSystemSetup:
        ProjMgrGet()->DoCommand(command);
        break;
    case cmdProjectInfo: {
        CQrvResourceGuard guard(GetResourceModule());
        QrvUi()->RunProjectList(this);
        break;
    }
    case cmdPanelCatalog:
    case cmdPanelSchedules:
    case cmdPanelSpecs:
    case cmdPanelWorksheets: {
        const int i = PanelIndex(command);
        if (!m_panelShown[i]) {
            // A panel hidden earlier is still in its slot and is shown again; one is created only
            // for an empty slot.
            if (!m_panels[i])
                m_panels[i] = CreatePanel(i);
            if (m_panels[i]) {
                QrvUi()->ShowWnd(m_panels[i], SW_SHOW);
                m_panelShown[i] = 1;
                RefreshCmdStates(command);
            }
        } else if (m_panels[i] && QrvUi()->CanClose(m_panels[i])) {
            // Hidden, not destroyed, and only once the panel agrees to close; a refusal leaves it
            // shown and its button state unchanged.
            QrvUi()->ShowWnd(m_panels[i], SW_HIDE);
            m_panelShown[i] = 0;
            RefreshCmdStates(command);
        }
        break;
    }
    default:
        break;
    }
}

int CQrvProject::IsPanelShown(int command) const
{
    const int i = PanelIndex(command);
    // A command that belongs to no panel has a negative index and counts as not shown.
    return i < 0 ? 0 : m_panelShown[i];
}

// The checked state is the same for every drawing of the project, but whether the command is
// enabled is asked of each drawing's own interface.
void CQrvProject::RefreshCmdStates(int command)
{
    const int checked = IsPanelShown(command);
    for (INT_PTR i = 0; i < m_drawings.GetSize(); ++i) {
        CQrvInterfaceX* iface = m_drawings[i];
        if (iface->m_factory)
            iface->m_factory->SetButtonState(command, checked, iface->IsCmdEnabled(command));
    }
}

CQrvDlgAdv* CQrvProject::CreatePanel(int index)
{
    CQrvResourceGuard guard(GetResourceModule());
    return QrvUi()->CreatePanel(this, index);
}

void CQrvProject::OpenWorksheetWnd(CQrvSheetPage* page)
{
    CQrvResourceGuard guard(GetResourceModule());
    // Another page goes into the page editor window already open, whose unsaved edits are asked
    // about first (Cancel keeps them, and the page they belong to, in it).
    if (page) {
        for (INT_PTR i = 0; i < m_windows.GetSize(); ++i) {
            const int shown = QrvUi()->ShowPageIn(m_windows[i], page);
            // A negative answer means this window did not take the request, so the next is tried;
            // zero or more ends the search without a second editor being opened.
            if (shown >= 0)
                return;
        }
    }
    if (CQrvDlgAdv* wnd = QrvUi()->CreateWorksheet(this, page))
        m_windows.Add(wnd);
}

void CQrvProject::OpenScheduleWnd(CQrvSheetPage* page)
{
    CQrvResourceGuard guard(GetResourceModule());
    if (CQrvDlgAdv* wnd = QrvUi()->CreateSchedule(this, page))
        m_windows.Add(wnd);
}

void CQrvProject::OpenSpecWnd(const char* text)
{
    CQrvResourceGuard guard(GetResourceModule());
    if (CQrvDlgAdv* wnd = QrvUi()->CreateSpecifications(this, text))
        m_windows.Add(wnd);
}

// Returns 1 when the page exists and was passed to OpenWorksheetWnd, which does not prove it is
// now on screen. On 0 the message, if wanted, says whether the sheet or only the page is gone.
int CQrvProject::ShowPage(const char* sheetID, int page, CString* message)
{
    CString text;
    CQrvSheet* sheet = GetSheet(sheetID);
    CQrvSheetPage* found = sheet ? sheet->PageGet(page) : nullptr;
    if (!sheet)
        text.Format("Sheet \"%s\" has been deleted", sheetID ? sheetID : "");
    else if (!found)
        text.Format("Page %d of Sheet \"%s\" has been deleted", page, sheetID ? sheetID : "");
    if (!found) {
        if (message)
            *message = text;
        return 0;
    }
    OpenWorksheetWnd(found);
    return 1;
}

CQrvSheetPage* CQrvProject::GetEntityPage(const char* dwgDBID, const char* entInstId)
{
    CQrvResourceGuard guard(GetResourceModule());
    CQrvEntityAsnArray asns;
    GetEntityAsns(dwgDBID, entInstId, nullptr, asns);
    if (asns.GetSize() == 0) {
        AfxMessageBox("No QRV information is associated with this object");
        return nullptr;
    }
    // A single assignment is taken without asking; with several, -1 stands for no choice until the
    // menu returns one.
    INT_PTR chosen = 0;
    if (asns.GetSize() > 1) {
        chosen = -1;
        HMENU menu = CreatePopupMenu();
        int items = 0;
        for (INT_PTR i = 0; i < asns.GetSize(); ++i) {
            if (CQrvSheet* sheet = GetSheet(asns[i]->SheetID)) {
                // The command ID carries the index into asns, so assignments skipped for lack of a
                // sheet do not shift the rest: index 2 becomes 5051, and 5051 - 5049 gives 2
                // again.
                AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(kEntityPageMenuBase + i), sheet->Name);
                ++items;
            }
        }
        if (items > 0) {
            POINT pt{0, 0};
            GetCursorPos(&pt);
            HWND owner = nullptr;
            if (m_drawings.GetSize() > 0 && m_drawings[0]->m_factory)
                owner = m_drawings[0]->m_factory->GetMainWnd();
            const UINT id = static_cast<UINT>(
                TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, 0, owner, nullptr));
            // TrackPopupMenu returns 0 when the menu is dismissed, which fails the first test and
            // leaves chosen at -1.
            if (id >= kEntityPageMenuBase && id - kEntityPageMenuBase < static_cast<UINT>(asns.GetSize()))
                chosen = static_cast<INT_PTR>(id - kEntityPageMenuBase);
        }
        DestroyMenu(menu);
    }
    CQrvSheetPage* page = nullptr;
    if (chosen >= 0) {
        CQrvSheet* sheet = GetSheet(asns[chosen]->SheetID);
        page = sheet ? sheet->PageGet(asns[chosen]->Page) : nullptr;
    }
    // The assignments are needed up to here for the sheet ID and page number; the page itself was
    // obtained from the sheet, not from them.
    EntityAsnArrayFree(asns);
    return page;
}

// Returns 2 for a panel, which keeps its slot so it can be shown again, and 1 for any other
// window, which is dropped from the list.
int CQrvProject::OnWndClose(CQrvDlgAdv* wnd)
{
    for (int i = 0; i < QRV_PANEL_COUNT; ++i) {
        if (m_panels[i] == wnd) {
            m_panelShown[i] = 0;
            RefreshCmdStates(PanelCommand(i));
            return 2;
        }
    }
    for (INT_PTR i = 0; i < m_windows.GetSize(); ++i) {
        if (m_windows[i] == wnd) {
            m_windows.RemoveAt(i);
            break;
        }
    }
    return 1;
}

// Unlike a close, this also empties a panel's slot, so the next command creates a new panel. A
// window already removed by OnWndClose is simply not found.
void CQrvProject::OnWndDestroy(CQrvDlgAdv* wnd)
{
    for (int i = 0; i < QRV_PANEL_COUNT; ++i) {
        if (m_panels[i] == wnd) {
            m_panels[i] = nullptr;
            m_panelShown[i] = 0;
            return;
        }
    }
    for (INT_PTR i = 0; i < m_windows.GetSize(); ++i) {
        if (m_windows[i] == wnd) {
            m_windows.RemoveAt(i);
            return;
        }
    }
}

// Returns 1 when the drawing may go off and 0 when a window refused to close. Windows closed
// before the refusal stay closed.
int CQrvProject::OnDwgOff(CQrvInterface* iface)
{
    for (INT_PTR i = 0; i < m_drawings.GetSize(); ++i) {
        // While another drawing of the project is on, its windows are still in use and nothing is
        // closed.
        if (m_drawings[i] != iface && m_drawings[i]->m_on)
            return 1;
    }
    for (INT_PTR i = m_windows.GetSize() - 1; i >= 0; --i) {
        if (i >= m_windows.GetSize())
            continue; // an earlier destruction took more than one window
        CQrvDlgAdv* wnd = m_windows[i];
        if (!QrvUi()->CanClose(wnd))
            return 0;
        DestroyListWindow(wnd);
    }
    for (int i = QRV_PANEL_COUNT - 1; i >= 0; --i) {
        CQrvDlgAdv* panel = m_panels[i];
        if (!panel)
            continue;
        if (!QrvUi()->CanClose(panel))
            return 0;
        // The slot is cleared before the window is destroyed, so an OnWndDestroy call for it
        // during destruction finds nothing left to change.
        m_panels[i] = nullptr;
        m_panelShown[i] = 0;
        QrvUi()->DestroyWnd(panel);
        RefreshCmdStates(PanelCommand(i));
    }
    return 1;
}

BOOL CQrvProject::SaveWindowEdits(int how)
{
    const QrvEditsHow asked = static_cast<QrvEditsHow>(how);
    BOOL all = TRUE;
    // The loop runs over a copy, so a save that opens or closes windows cannot upset the
    // iteration.
    std::vector<CQrvDlgAdv*> windows;
    for (INT_PTR i = 0; i < m_windows.GetSize(); ++i)
        windows.push_back(m_windows[i]);
    for (CQrvDlgAdv* panel : m_panels)
        if (panel)
            windows.push_back(panel);
    for (CQrvDlgAdv* wnd : windows) {
        if (QrvUi()->SaveEdits(wnd, asked))
            continue;
        // When edits are saved unasked, one failure is noted and the remaining windows still get
        // their turn.
        all = FALSE;
        if (asked != QrvEditsUnasked)
            break; // cancelled: nothing more is asked
    }
    return all;
}

// Hidden panels are visited too, since they keep their slots and may be shown again without being
// rebuilt.
void CQrvProject::NotifyPanels(CRGuiVisitor* visitor)
{
    if (!visitor)
        return;
    for (int i = QRV_PANEL_COUNT - 1; i >= 0; --i) {
        if (CRGuiRoot* root = m_panels[i] ? QrvUi()->Root(m_panels[i]) : nullptr)
            root->Accept(visitor);
    }
}

// UiTour.cpp: the tour's steps (see the header). Widgets are found in the windows' widget trees
// and reached by clicks at their middle, keys and characters, as a user reaches them.
#include "apps/uitour/UiTour.h"

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "coordination/CCadEntity.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/QrvStoreSeams.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "ui/CQrvDlgAdv.h"
#include "ui/CQrvDlgDivTree.h"
#include "ui/CQrvDlgEntMap.h"
#include "ui/CRGuiComboProp.h"
#include "ui/CRGuiContProj.h"
#include "ui/CRGuiContProp.h"
#include "ui/CRGuiEdDropProp.h"
#include "ui/CRGuiEditProp.h"
#include "ui/CRGuiGRecMgrProj.h"
#include "ui/CRGuiGridQrv.h"
#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiLRowProp.h"
#include "ui/CRGuiListCADProp.h"
#include "ui/CRGuiListDivTree.h"
#include "ui/CRGuiListMap.h"
#include "ui/CRGuiListProp.h"
#include "ui/QrvDlgRunners.h"
#include "widgets/CRGuiBtn.h"
#include "widgets/CRGuiCombo.h"
#include "widgets/CRGuiEdDrop.h"
#include "widgets/CRGuiCont.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiRootDrop.h"

#include "platform/win32/display.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/message.h"
#include "platform/win32/ui.h"
#include "platform/win32/window.h"

namespace vt::uitour {

namespace {

using namespace vt::win32::test;

// The first widget of the class in the tree under w (w included), depth first.
template <class T> T* FindWidget(CRGui* w)
{
    // A null widget falls through both casts and gives null, so a window's root can be passed
    // without a check of its own.
    if (auto* t = dynamic_cast<T*>(w))
        return t;
    // Children are looked at only when the widget also reports itself a container. The search goes
    // down the first child's whole subtree before the next child.
    if (auto* c = dynamic_cast<CRGuiCont*>(w); c && w->IsContainer())
        for (int i = 0; i < c->GetCount(); ++i)
            if (T* t = FindWidget<T>(c->GetChild(i)))
                return t;
    return nullptr;
}

// A left click at a client point of the window; the clock moves on first, so that two clicks
// at one place stay two clicks.
void ClickAt(HWND wnd, int x, int y)
{
    AdvanceClock(1000);
    MouseInput(wnd, WM_LBUTTONDOWN, x, y);
    MouseInput(wnd, WM_LBUTTONUP, x, y);
    PumpMessages();
}

// A click in the middle of the widget.
void Click(CRGui* w)
{
    // The rectangle is taken as client coordinates of the window that holds the widget's root.
    // With left 10 and right 30 the click lands at x = 20.
    RECT r;
    w->GetRect(&r);
    ClickAt(w->GetRoot()->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The key names no window, so the caller must first have put the focus where the key should go, as
// SetValue does by clicking the editor.
void Key(UINT vk)
{
    KeyInput(vk, true);
    KeyInput(vk, false);
    PumpMessages();
}

// Like Key, this relies on the focus set before. The cast to unsigned char keeps bytes above 127
// from turning into negative character codes.
void Type(const char* text)
{
    for (const char* s = text; *s; ++s)
        CharInput(static_cast<unsigned char>(*s));
    PumpMessages();
}

// Pumps until `done` holds or about `seconds` went by (portal replies arrive on the worker
// thread and are handed over through the queue).
template <class F> bool PumpUntil(F done, int seconds)
{
    // Fifty rounds of 20 ms make about one second, so 15 seconds are 750 rounds. Time spent in
    // pumping and in `done` comes on top.
    for (int i = 0; i < seconds * 50; ++i) {
        PumpMessages();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last pump and test, so that a reply that came in during the final sleep still counts.
    PumpMessages();
    return done();
}

// The first row with both this sheet id and this kind. Kind 0 serves for divisions and worksheets;
// the rows of pages have kind 1. The answer is null while the tree holds no such row, so callers
// click the divisions above it first.
CRGuiLRowDivTree* RowOfSheet(CRGuiListDivTree* tree, const char* sheetId, int kind = 0)
{
    for (int i = 0; i < tree->GetCount(); ++i) {
        CRGuiLRowDivTree* row = tree->RowAt(i);
        if (row->m_kind == kind && row->GetSheetId() == sheetId)
            return row;
    }
    return nullptr;
}

std::string Str(const CString& s) { return s.str(); }

// A click in the middle of a dialog's control.
void ClickControl(CWnd& dialog, int id)
{
    // A missing control is passed over without a failure being recorded. The caller has to check
    // the effect of the click, as MappingDialog does after each of its steps.
    CWnd* control = dialog.GetDlgItem(id);
    if (!control)
        return;
    RECT r;
    // The rectangle and the click are both in the control's own client area, so the input goes to
    // the control's window and not to the dialog's.
    control->GetClientRect(&r);
    ClickAt(control->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A drag as the user makes it: pressed on `from`, moved onto `to` and released there (the
// pointer's path after the press is the drag's).
void DragOnto(CRGui* from, CRGui* to)
{
    RECT a, b;
    from->GetRect(&a);
    to->GetRect(&b);
    // The drag path is given in screen coordinates, while the widget's rectangle is relative to
    // its window, hence the conversion that follows.
    POINT end = {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    ::ClientToScreen(to->GetRoot()->m_hWnd, &end);
    std::vector<vt::win32::DragStep> steps(3);
    for (size_t i = 0; i < steps.size(); ++i) {
        // The first step reaches the target's middle, the later ones lie one pixel to the right,
        // so the pointer also moves while over the target. For a middle at x = 200 the steps are
        // at 200, 201 and 201.
        steps[i].pt = POINT{end.x + static_cast<LONG>(i > 0), end.y};
        steps[i].keyState = MK_LBUTTON;
    }
    // Only the last step lets go; the two before it keep the left button held.
    steps.back().kind = vt::win32::DragStep::Release;
    size_t next = 0;
    // The function refers to the local `steps` and `next`, so it must be taken out again before
    // this method returns. It answers false once all three steps are used up.
    vt::win32::SetDragPath([&steps, &next](vt::win32::DragStep& step) {
        if (next >= steps.size())
            return false;
        step = steps[next++];
        return true;
    });
    AdvanceClock(1000);
    const HWND wnd = from->GetRoot()->m_hWnd;
    // The path has to be in place before this press, because the drag reads its movements from
    // there.
    MouseInput(wnd, WM_LBUTTONDOWN, (a.left + a.right) / 2, (a.top + a.bottom) / 2);
    // The matching release, at the point of the press, so that the simulated input ends with the
    // button up.
    MouseInput(wnd, WM_LBUTTONUP, (a.left + a.right) / 2, (a.top + a.bottom) / 2);
    PumpMessages();
    // Removes the path while the locals it refers to are still alive.
    vt::win32::SetDragPath(nullptr);
}

} // namespace

Pictures::Pictures(std::string folder, std::function<void(const std::string&)> told)
    : m_folder(std::move(folder)), m_told(std::move(told))
{
}

// Saves one numbered picture and returns its path. On failure it returns an empty string and
// records the reason in m_failures, so a picture that can't be made does not stop the tour.
std::string Pictures::Take(HWND wnd, const std::string& name)
{
    char number[8];
    // Failures count too, so each call uses up one number and a gap in the files shows where a
    // picture is missing. After three pictures and one failure the next name starts with "05-".
    std::snprintf(number, sizeof number, "%02d-", static_cast<int>(m_taken.size() + m_failures.size() + 1));
    const std::string path = m_folder + "/" + number + name + ".png";
    // The error code form doesn't throw. If the folder can't be made, that shows up as a failed
    // save below.
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    if (wnd && ::IsWindow(wnd)) {
        // Drawn as it stands: pending paints of the window and its children first.
        ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        if (vt::win32::SaveWindowPng(wnd, path)) {
            // On a real display the whole screen too, as the user sees it.
            if (!vt::win32::DisplayIsHeadless())
                vt::win32::SaveScreenPng(path.substr(0, path.size() - 4) + "-screen.png");
            m_taken.push_back(path);
            if (m_told)
                m_told(path);
            return path;
        }
    }
    // Tells apart a window that was already destroyed or never there from one that stands but
    // could not be written.
    m_failures.push_back(path + ": the window " + (wnd && ::IsWindow(wnd) ? "could not be saved" : "is gone"));
    return "";
}

// The worksheet that Worksheets() opens and gives a new page.
const char* const Tour::kWorksheet = "N-DOORS";
// The worksheet of the mapping steps: DivisionTree picks it, MappingDialog expects it to be
// selected, and EntityMapping looks for it in the stored map.
const char* const Tour::kMapWorksheet = "N-WINDOWS";
const char* const Tour::kMapCadProperty = "MARK";
const char* const Tour::kMapProperty = "Mark";

const std::vector<PageValue>& Tour::Values()
{
    // Each entry gives the property's id, whether it is chosen from a list, the text to enter and
    // the value the page and the database must hold afterwards. Worksheets() enters them in this
    // order, and an entry may cause lists to be fetched again before the next one is made.
    static const std::vector<PageValue> values = {
        {"P-DOOR-MARK", false, "D07", "D07"},
        {"P-DOOR-MAT", true, "Steel", "Steel"},
        {"P-DOOR-FINISH", false, "Powder coat", "Powder coat"}};
    return values;
}

Tour::Tour(Pictures& pictures, std::function<void(const std::string&)> say) : m_pictures(pictures), m_say(std::move(say))
{
    // The records read the catalogue and reach the project layer through their seams; the
    // project opens the data manager's dialogs and windows the tour drives.
    QrvStoreSeamsInstall();
    QrvDlgRunnersInstall();
}

void Tour::Say(const std::string& line)
{
    if (m_say)
        m_say(line);
}

// Records the reason and always returns FALSE, so that a step can end with `return Fail(...)`.
// Steps that can go on call it without returning and leave the failure in m_errors.
BOOL Tour::Fail(const std::string& why)
{
    m_errors.push_back(why);
    Say("FAILED: " + why);
    return FALSE;
}

BOOL Tour::OpenProjectList()
{
    Say("Project list: the project manager's command 6.");
    // The result is checked as soon as the command returns, so ProjectList must have run by then:
    // it is what sets m_newProject.
    ProjMgrGet()->DoCommand(cmdProjectInfo);
    if (m_newProject.IsEmpty())
        return Fail("the project list made no new project");
    return TRUE;
}

// Drives the open project list: presses "New", finds the project that came in and selects its row.
// Both ways out send WM_CLOSE, so the window isn't left standing after a failure.
void Tour::ProjectList(CQrvDlgAdv& list)
{
    PumpMessages();
    auto* panel = FindWidget<CRGuiContProj>(list.m_root);
    if (!panel) {
        Fail("the project list window holds no project list panel");
        ::SendMessage(list.m_hWnd, WM_CLOSE, 0, 0);
        return;
    }
    m_pictures.Take(list.m_hWnd, "project-list");
    // The ids from before the press. The new project is recognised by an id not in this set, so it
    // doesn't matter where in the list it is put.
    std::set<std::string> before;
    for (int i = 0; i < panel->GetRecords()->GetRecordCount(); ++i)
        before.insert(Str(panel->GetRecords()->GetRecord(i)->m_info->ProjDBID));

    Say("Project list: \"New\" pressed.");
    Click(panel->GetButton(RGC_PROJ_NEW));
    int made = -1;
    for (int i = 0; i < panel->GetRecords()->GetRecordCount(); ++i)
        if (!before.count(Str(panel->GetRecords()->GetRecord(i)->m_info->ProjDBID)))
            made = i;
    if (made < 0) {
        Fail("\"New\" added no project to the list");
    } else {
        CQrvProjInfo* info = panel->GetRecords()->GetRecord(made)->m_info;
        // Kept for later steps: OpenProjectList takes it as proof of success, and BindDrawing
        // compares it with the project the drawing joined.
        m_newProject = info->ProjDBID;
        // The new project's row clicked, as the user looks at it.
        CRGuiGridQrv* grid = panel->GetGrid();
        // The focus is set by record number, but the cell is fetched by its row counted from the
        // top record, so the top is read only after the focus has moved. Record 12 with top record
        // 5 is row 7.
        grid->SetFocusCell(2, made);
        Click(grid->GetCell(2, made - grid->GetTopRecord()));
        if (panel->GetSelectedProject() != info)
            Fail("the new project's row could not be selected");
        Say("Project list: project " + Str(info->ProjDBID) + " \"" + Str(info->ProjName) + "\" (" + Str(info->ProjNum) +
            ", type \"" + Str(info->ProjType) + "\", system " + Str(info->ActvSys) + ") is in the grid.");
        m_pictures.Take(list.m_hWnd, "project-list-new-project");
    }
    Say("Project list: closed by its close box.");
    ::SendMessage(list.m_hWnd, WM_CLOSE, 0, 0);
}

// Switches the drawing on and returns the project it joined, or null if none. Joining a project
// other than the new one is recorded as a failure, but that project is still returned so the
// following steps can run.
CQrvProject* Tour::BindDrawing(CQrvInterfaceX& iface)
{
    Say("Drawing: switched on; its project is chosen in the project selection.");
    // The flag is set before the command is given, and the project is asked for right after it, so
    // the selection has to be finished within the command.
    iface.m_on = 1;
    iface.DoCommand(cmdOnOff);
    CQrvProject* project = iface.GetProject();
    if (!project) {
        Fail("the drawing joined no project");
        return nullptr;
    }
    if (!m_newProject.IsEmpty() && project->GetProjDBID() != m_newProject)
        Fail("the drawing joined project " + Str(project->GetProjDBID()) + ", not the new project " + Str(m_newProject));
    Say("Drawing: joined project " + Str(project->GetProjDBID()) + " as drawing " + Str(iface.GetDwgDBID()) + ".");
    return project;
}

// Runs the mapping dialog for the door's map id, then reads the stored map back to see that the
// mapping was kept. The work inside the dialog is done by MappingDialog, which reports back
// through m_mapped.
BOOL Tour::EntityMapping(CQrvProject* project, CCadEntity& door)
{
    if (!project)
        return Fail("the mapping dialog needs a drawing of a project");
    CString mapId;
    door.GetMapId(mapId);
    Say("Entity mapping: the dialog opened for the map id \"" + Str(mapId) + "\".");
    // Cleared before the dialog runs, so a success left from an earlier run can't count for this
    // one.
    m_mapped = FALSE;
    INT_PTR answer = IDCANCEL;
    {
        // The guard lives only in this block, around the dialog's construction and run, and is
        // gone before the stored map is read.
        CQrvResourceGuard guard(GetResourceModule());
        CQrvDlgEntMap dialog(project, &door, nullptr);
        answer = dialog.DoModal();
    }
    // No further message is needed here: each early way out of MappingDialog has recorded its own
    // reason.
    if (!m_mapped)
        return FALSE;
    if (answer != IDOK)
        return Fail("the mapping dialog did not end with OK");
    // The map is owned here, and `wks` and `prop` are used only while it lives. A missing map,
    // worksheet or property each leave `prop` null and end in the same failure.
    std::unique_ptr<CQrvEntMap> stored(EntMapFileGet()->MapGet(mapId));
    const CQrvEntMapWks* wks = stored ? stored->WksFind(kMapWorksheet) : nullptr;
    const CQrvEntMapProp* prop = wks ? wks->PropFind(kMapProperty) : nullptr;
    if (!prop || prop->CadID != kMapCadProperty)
        return Fail("the entity-mapping file does not map " + std::string(kMapProperty) + " of " + kMapWorksheet +
                    " from " + kMapCadProperty + " for \"" + Str(mapId) + "\"");
    Say("Entity mapping: the file maps worksheet " + std::string(kMapWorksheet) + " for \"" + Str(mapId) + "\" (" +
        std::to_string(stored->Wks.GetSize()) + " worksheet(s)), " + kMapProperty + " <- " + kMapCadProperty + ".");
    return TRUE;
}

// Adds the worksheet, drags the CAD property onto the worksheet's property and presses OK. Every
// failure cancels the dialog, since otherwise it would stay open and hold up EntityMapping.
void Tour::MappingDialog(CQrvDlgEntMap& d)
{
    PumpMessages();
    m_pictures.Take(d.m_hWnd, "entity-mapping");
    Say("Entity mapping: \"New\" pressed.");
    ClickControl(d, 5021);
    // "New" has to have selected the worksheet by the time the click returns, so the choice in the
    // division tree is made during the click.
    if (!d.m_edit.selectedWks || d.m_edit.selectedWks->WksID != kMapWorksheet) {
        Fail(std::string("\"New\" did not add the worksheet ") + kMapWorksheet);
        ::SendMessage(d.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    m_pictures.Take(d.m_hWnd, "entity-mapping-worksheet-added");
    // Both searches stop at the first match, and the casts skip rows of other classes. They run
    // after the worksheet is added, when its properties can be in the list.
    CRGuiLRowCADProp* cad = nullptr;
    for (int i = 0; i < d.m_cadList->GetCount() && !cad; ++i)
        if (auto* row = dynamic_cast<CRGuiLRowCADProp*>(d.m_cadList->GetChild(i)); row && row->TextGet() == kMapCadProperty)
            cad = row;
    CRGuiLRowMap* target = nullptr;
    for (int i = 0; i < d.m_mapList->GetCount() && !target; ++i)
        if (auto* row = dynamic_cast<CRGuiLRowMap*>(d.m_mapList->GetChild(i)); row && row->m_defn.Name == kMapProperty)
            target = row;
    if (!cad || !target) {
        // Only one missing side is named. If the CAD property was not found the message names that
        // one, even when the worksheet property is missing as well.
        Fail(std::string("the mapping dialog shows no ") + (cad ? "worksheet property " : "CAD property ") +
             (cad ? kMapProperty : kMapCadProperty));
        ::SendMessage(d.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    Say(std::string("Entity mapping: the CAD property ") + kMapCadProperty + " dragged onto " + kMapProperty + ".");
    DragOnto(cad, target);
    if (target->m_prop.CadID != kMapCadProperty) {
        Fail(std::string("the drop left ") + kMapProperty + " mapped from \"" + Str(target->m_prop.CadID) + "\"");
        ::SendMessage(d.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    m_pictures.Take(d.m_hWnd, "entity-mapping-property-mapped");
    // Set only once the drop is seen to have worked. EntityMapping still checks that the dialog
    // ended with OK and what was stored.
    m_mapped = TRUE;
    Say("Entity mapping: OK pressed.");
    ClickControl(d, IDOK);
}

void Tour::DivisionTree(CQrvDlgDivTree& d)
{
    PumpMessages();
    m_pictures.Take(d.m_hWnd, "division-tree");
    CTypedPtrArray<CPtrArray, CQrvMenuNode*> path;
    // Without a project the path stays empty, the loop below does nothing, and the worksheet's row
    // must already be in the tree.
    if (d.m_project)
        d.m_project->GetMenuPath(kMapWorksheet, path);
    // Leaves out the root at index 0 and the worksheet itself at the end: of a path of four,
    // entries 1 and 2 are clicked. Each row is looked up only after the click on the one above. A
    // division without a row is skipped, and the check below reports the worksheet if it can't be
    // found.
    for (INT_PTR i = 1; i + 1 < path.GetSize(); ++i)
        if (CRGuiLRowDivTree* row = RowOfSheet(d.m_tree, path[i]->SheetID))
            Click(row);
    CRGuiLRowDivTree* sheetRow = RowOfSheet(d.m_tree, kMapWorksheet);
    if (!sheetRow) {
        Fail(std::string("the division tree shows no row for the worksheet ") + kMapWorksheet);
        ::SendMessage(d.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    Say("Entity mapping: the worksheet \"" + Str(sheetRow->m_caption) + "\" chosen in the division tree.");
    Click(sheetRow);
    // Choosing a worksheet ends the dialog. If the window still stands and its modal loop goes on,
    // nothing was taken.
    if (::IsWindow(d.m_hWnd) && d.ContinueModal()) {
        Fail("the division tree took no worksheet");
        ::SendMessage(d.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    }
}

// Enters one value as a user would and leaves the field with Tab. TRUE means that the input was
// made; whether the page took the value is for the caller to compare.
BOOL Tour::SetValue(CRGui* editor, const PageValue& value)
{
    // A value to choose is typed into a field that offers no list to choose from.
    const bool list = dynamic_cast<CRGuiCombo*>(editor) || dynamic_cast<CRGuiEdDrop*>(editor);
    if (!value.chosen || !list) {
        Click(editor);
        Type(value.text);
        Key(VK_TAB);
        return TRUE;
    }
    CRGuiRoot* root = editor->GetRoot();
    // A list still loading (its filter changed) is waited for.
    auto* combo = dynamic_cast<CRGuiCombo*>(editor);
    auto* edDrop = dynamic_cast<CRGuiEdDrop*>(editor);
    // One of the two pointers is set here, as fields without a list have returned above. The
    // wait's result is not used: a list that never loads fails at the checks below.
    PumpUntil([&] { return !(combo ? combo->m_busy : edDrop->m_busy); }, 15);
    RECT button{};
    if (!root->GetDropButtonRect(editor, &button)) {
        // A field without a drop button shows it once it has the focus.
        Click(editor);
        if (!root->GetDropButtonRect(editor, &button))
            return Fail(std::string("the editor of ") + value.defId + " has no drop button");
    }
    ClickAt(root->m_hWnd, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    // The open list must belong to this editor, so that a list left open by another field isn't
    // clicked by mistake.
    CRGuiRootDrop* drop = root->GetDropList();
    if (!drop || root->GetDropOwner() != editor || !drop->m_hWnd)
        return Fail(std::string("the drop list of ") + value.defId + " did not open");
    int index = -1;
    for (INT_PTR i = 0; i < drop->m_items.GetSize(); ++i)
        if (drop->m_items[i]->text == value.text)
            index = static_cast<int>(i);
    // The list is not scrolled, so the entry must be among the rows in view: with first row 0 and
    // 8 rows, indexes 0 to 7 pass. An entry that wasn't found keeps -1 and fails here too.
    if (index < drop->m_first || index >= drop->m_first + drop->m_rows)
        return Fail(std::string("the drop list of ") + value.defId + " does not show \"" + value.text + "\"");
    m_pictures.Take(drop->m_hWnd, std::string("drop-list-") + value.defId);
    // Each row is the text height plus one pixel, below a one pixel edge. With a text height of 15
    // a row is 16, and the third entry in view is clicked at y = 1 + 32 + 8 = 41.
    const int row = drop->m_metrics[RGM_TEXTHEIGHT] + 1;
    ClickAt(drop->m_hWnd, 20, 1 + (index - drop->m_first) * row + row / 2);
    // The choice is stored when the field is left.
    Key(VK_TAB);
    return TRUE;
}

// Adds a page to the worksheet, fills it in and saves it, then checks the result in the editor, in
// the tree and in the database. Failures on the way there end the step at once, as later clicks
// depend on the earlier ones.
BOOL Tour::Worksheets(CQrvInterfaceX& iface)
{
    CQrvProject* project = iface.GetProject();
    if (!project)
        return Fail("the worksheets window needs a drawing of a project");
    Say("Worksheets: the drawing's command 11.");
    iface.DoCommand(cmdPanelWorksheets);
    CQrvDlgAdv* wnd = project->Panel(3);
    if (!wnd || !::IsWindow(wnd->m_hWnd) || !wnd->IsWindowVisible())
        return Fail("command 11 showed no worksheets window");
    PumpMessages();
    m_pictures.Take(wnd->m_hWnd, "worksheets");
    auto* tree = FindWidget<CRGuiListDivTree>(wnd->m_root);
    auto* editor = FindWidget<CRGuiContProp>(wnd->m_root);
    if (!tree || !editor)
        return Fail("the worksheets window lacks its tree or its page editor");

    // The worksheet's division (its menu path, root first), then the worksheet.
    CTypedPtrArray<CPtrArray, CQrvMenuNode*> path;
    project->GetMenuPath(kWorksheet, path);
    // As in DivisionTree the root and the worksheet are left out, but here a division without a
    // row ends the step.
    for (INT_PTR i = 1; i + 1 < path.GetSize(); ++i) {
        CRGuiLRowDivTree* row = RowOfSheet(tree, path[i]->SheetID);
        if (!row)
            return Fail("the tree shows no row for the division " + Str(path[i]->SheetID));
        Say("Worksheets: the division \"" + Str(row->m_caption) + "\" clicked.");
        Click(row);
    }
    CRGuiLRowDivTree* sheetRow = RowOfSheet(tree, kWorksheet);
    if (!sheetRow)
        return Fail(std::string("the tree shows no row for the worksheet ") + kWorksheet);
    Say("Worksheets: the worksheet \"" + Str(sheetRow->m_caption) + "\" clicked.");
    Click(sheetRow);
    CQrvSheet* sheet = project->GetSheet(kWorksheet);
    if (!sheet)
        return Fail(std::string("the project has no worksheet ") + kWorksheet + " (its template did not bring it)");
    m_pictures.Take(wnd->m_hWnd, "worksheet-expanded");

    Say("Worksheets: the page editor's \"New\" pressed.");
    // The new page is told from the others by its id, in the same way as the new project in
    // ProjectList.
    std::set<std::string> before;
    for (int i = 0; i < sheet->PageCount(); ++i)
        before.insert(Str(sheet->PageAt(i)->PageDBID));
    Click(editor->GetButton(RGC_PROP_NEW));
    CQrvSheetPage* page = nullptr;
    for (int i = 0; i < sheet->PageCount(); ++i)
        if (!before.count(Str(sheet->PageAt(i)->PageDBID)))
            page = sheet->PageAt(i);
    CRGuiListProp* list = editor->GetList();
    // A new page in the worksheet isn't enough: the editor must show that very page, or the values
    // would be entered into another one.
    if (!page || !list->PageGet() || list->PageGet()->PageDBID != page->PageDBID)
        return Fail("\"New\" made no page shown in the editor");
    // Used below to find the page's row in the tree and to read the page from the database.
    m_pageId = page->PageDBID;
    // The catalogue lists of the page's rows arrive from the portal.
    PumpUntil([&] { return list->RequestGet() == 0; }, 15);
    m_pictures.Take(wnd->m_hWnd, "new-page");

    for (const PageValue& value : Values()) {
        // The row is looked up anew for each value, so no row pointer is kept across the fetches
        // that an earlier value may have set off.
        CRGuiLRowProp* row = nullptr;
        for (int i = 0; i < list->GetCount() && !row; ++i)
            if (CRGuiLRowProp* r = list->RowGet(i); r && r->PropDefnGet() && r->PropDefnGet()->DefID == value.defId)
                row = r;
        if (!row || !row->EditorGet())
            return Fail(std::string("the page editor has no field for ") + value.defId);
        // The same test as in SetValue, used only for the wording of the message. If one changes,
        // the other must follow, or the report tells of typing where a choice was made.
        const bool choose =
            value.chosen && (dynamic_cast<CRGuiCombo*>(row->EditorGet()) || dynamic_cast<CRGuiEdDrop*>(row->EditorGet()));
        Say(std::string("Worksheets: \"") + value.text + "\" " + (choose ? "chosen for " : "typed into ") +
            Str(row->PropDefnGet()->Name) + ".");
        if (!SetValue(row->EditorGet(), value))
            return FALSE;
        // Checked after SetValue has left the field with Tab, since a choice reaches the page only
        // then.
        if (list->PageGet()->ValueGet(value.defId) != value.stored)
            return Fail(std::string("the editor's page holds \"") + Str(list->PageGet()->ValueGet(value.defId)) +
                        "\" for " + value.defId + ", not \"" + value.stored + "\"");
        // A value that filters the catalogue lists has them fetched again.
        PumpUntil([&] { return list->RequestGet() == 0; }, 15);
    }
    m_pictures.Take(wnd->m_hWnd, "values-entered");

    Say("Worksheets: \"Save Changes\" pressed.");
    Click(editor->GetButton(RGC_PROP_SAVE));
    if (editor->m_modified)
        return Fail("the page editor still holds unsaved edits after \"Save Changes\"");
    m_pictures.Take(wnd->m_hWnd, "saved");
    // Its name as saved: a required text value (the mark) names the page.
    page->PageNameGet(sheet, m_pageName);

    // The page's row under the expanded worksheet, captioned with its name.
    CRGuiLRowDivTree* pageRow = nullptr;
    // A page's row has kind 1 and must hang under this very worksheet row, so the page showing
    // elsewhere in the tree doesn't count.
    for (int i = 0; i < tree->GetCount(); ++i) {
        CRGuiLRowDivTree* row = tree->RowAt(i);
        if (row->m_kind == 1 && row->m_parentRow == sheetRow && row->m_page && row->m_page->PageDBID == m_pageId)
            pageRow = row;
    }
    // From here most failures are gathered in `ok` rather than ending the step, so that one run
    // reports every mismatch.
    BOOL ok = TRUE;
    if (!sheetRow->m_expanded)
        ok = Fail("the worksheet's row is not expanded");
    if (!pageRow)
        ok = Fail("no row of the new page under the worksheet");
    else if (pageRow->m_caption != m_pageName)
        ok = Fail("the new page's row reads \"" + Str(pageRow->m_caption) + "\", not \"" + Str(m_pageName) + "\"");
    else
        Say("Worksheets: the row \"" + Str(pageRow->m_caption) + "\" is under the worksheet.");
    // Filled from the database by id, so the comparison doesn't rest on the page object the editor
    // has been working on.
    CQrvSheetPage stored;
    if (!ProjDBaseGet()->PageGet(m_pageId, &stored))
        return Fail("the project database holds no page " + Str(m_pageId));
    std::string held;
    for (const PageValue& value : Values()) {
        const CString got = stored.ValueGet(value.defId);
        // Builds the list for the report, such as "P-DOOR-MARK = D07, P-DOOR-MAT = Steel".
        held += std::string(held.empty() ? "" : ", ") + value.defId + " = " + Str(got);
        if (got != value.stored)
            ok = Fail(std::string("the database holds \"") + Str(got) + "\" for " + value.defId + ", not \"" +
                      value.stored + "\"");
    }
    Say("Worksheets: the database holds page " + Str(m_pageId) + " with " + held + ".");
    return ok;
}

// Gives one line for each picture that can't be read or has a single colour. An empty result means
// that every picture was readable and showed at least two different pixels.
std::vector<std::string> BlankOrMissing(const std::vector<std::string>& paths)
{
    std::vector<std::string> out;
    for (const std::string& path : paths) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        // On failure cairo returns a surface in an error state and not null, so the status is what
        // tells, and the surface is destroyed on this path as well.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            out.push_back(path + ": not a readable picture");
            cairo_surface_destroy(s);
            continue;
        }
        // Cairo asks for a flush before the pixels of a surface are read directly.
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        bool varied = false;
        // Each pixel is compared as one 32-bit word with the first. An empty picture has no first
        // pixel; the 0 is then never compared, as the loops don't run.
        const uint32_t first = w > 0 && h > 0 ? *reinterpret_cast<const uint32_t*>(data) : 0;
        for (int y = 0; y < h && !varied; ++y) {
            // Rows are found by the stride in bytes, which may be larger than the width times the
            // pixel size.
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < w && !varied; ++x)
                varied = row[x] != first;
        }
        if (w == 0 || h == 0 || !varied)
            out.push_back(path + ": blank (" + std::to_string(w) + " x " + std::to_string(h) + ", one colour)");
        cairo_surface_destroy(s);
    }
    return out;
}

} // namespace vt::uitour

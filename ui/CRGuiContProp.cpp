// CRGuiContProp.cpp: the page editor's buttons and their states, its layout in three bands
// around the property list, its drawing (title, column captions in both modes, version
// headings) and its commands.
#include "ui/CRGuiContProp.h"

#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "ui/CQrvDlgAttach.h"
#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiBtnQrv2Img.h"
#include "ui/CRGuiBtnQrvNF.h"
#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiListProp.h"
#include "ui/CRGuiTabSetProp.h"
#include "ui/CRGuiVisitorQrv.h"
#include "ui/CRGuiVisitorQrvPageAdd.h"
#include "ui/CRGuiVisitorQrvPageChg.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiRoot.h"

#include "platform/win32/ui.h"

#include <utility>

namespace {

// x rounded to the nearest integer, halves up.
int Round(double x) { return static_cast<int>(x + 0.5); }

// Fixed column widths of the history layout: issue, information, name, gap before the value.
const int kHistIssue = 40, kHistInfo = 32, kHistName = 160, kHistGap = 12;

} // namespace

// The order of the Add calls is a rule: GetButton, CalcSize and Draw reach the children by their
// CHILD_ index alone, so a button added or moved here needs the same change in those constants.
// The project may be null; the methods that use it test it first.
CRGuiContProp::CRGuiContProp(CQrvProject* project) : m_project(project)
{
    m_font = new CRGuiFont("Tahoma", 8, TRUE);
    Add(new CRGuiListProp(project));
    Add(new CRGuiBtnQrv(RGC_PROP_SAVE, "Save Changes", -1));
    Add(new CRGuiBtnQrv(RGC_PROP_CLEAR, "Clear All Fields", -1));
    Add(new CRGuiBtnQrv(RGC_PROP_RESTORE, "Restore Deleted Page", -1));
    Add(new CRGuiBtnQrv(RGC_PROP_SCHEDULE, "Generate Schedule", -1));
    Add(new CRGuiBtnQrv(RGC_PROP_SPEC, "Preview Spec", -1));
    Add(new CRGuiBtnQrvNF(RGC_PROP_NEW, "New", 12));
    Add(new CRGuiBtnQrvNF(RGC_PROP_COPY, "Copy", 13));
    Add(new CRGuiBtnQrvNF(RGC_PROP_DELETE, "Delete", 14));
    Add(new CRGuiBtnQrvNF(RGC_PROP_ATTACH, "Attach", 18));
    Add(new CRGuiBtnQrvNF(RGC_PROP_HELP, "Help", 16));
    Add(new CRGuiTabSetProp);
    Add(new CRGuiBtnQrv2Img(RGC_PROP_VERSPREV, 48, 49));
    Add(new CRGuiBtnQrv2Img(RGC_PROP_VERSNEXT, 50, 51));
    // Comes last because it looks up every button of its table and the list without a null test.
    UpdateButtons();
}

CRGuiListProp* CRGuiContProp::GetList() const { return static_cast<CRGuiListProp*>(GetChild(CHILD_LIST)); }

CRGuiTabSet* CRGuiContProp::GetTabs() const { return static_cast<CRGuiTabSet*>(GetChild(CHILD_TABS)); }

// Maps a command id to a child by its distance from the first id of its run. The tab set sits
// between Help and the two arrows among the children, so ids after Help are counted from
// CHILD_VERSPREV instead of CHILD_SAVE. The ids of each run must therefore keep the order in which
// the constructor adds the buttons.
CRGuiBtn* CRGuiContProp::GetButton(int command) const
{
    if (command < RGC_PROP_SAVE || command > RGC_PROP_VERSNEXT)
        return nullptr;
    const int child = command <= RGC_PROP_HELP ? CHILD_SAVE + (command - RGC_PROP_SAVE)
                                               : CHILD_VERSPREV + (command - RGC_PROP_VERSPREV);
    return static_cast<CRGuiBtn*>(GetChild(child));
}

// A page in state 1 is one marked deleted but still held. When `deleted` is given it is written in
// every case, and is FALSE when no page is shown.
BOOL CRGuiContProp::PageShown(BOOL* deleted) const
{
    int state = 0;
    const BOOL shown = GetList()->PageStateGet(&state);
    if (deleted)
        *deleted = shown && state == 1;
    return shown;
}

// Counts the versions of the list's own copy of the page; 0 without a page, which also keeps the
// "next version" arrow hidden.
int CRGuiContProp::VersionCount() const
{
    const CQrvSheetPage* page = GetList()->PageGet();
    return page ? static_cast<int>(page->Versions.GetSize()) : 0;
}

// Derives every button's state afresh from the list and m_modified, so no caller has to track
// single buttons. Restore replaces Save and Clear while a deleted page is shown. Delete stays
// enabled for such a page, since a second deletion is the permanent one. New and Attach need only
// a bound list, not a page.
void CRGuiContProp::UpdateButtons()
{
    CRGuiListProp* list = GetList();
    BOOL deleted = FALSE;
    const BOOL shown = PageShown(&deleted);
    const BOOL live = shown && !deleted;
    const BOOL canCreate = list->IsBound() && !deleted;
    const BOOL history = list->m_histMode != 0;
    const int first = list->m_histFirst;
    struct State {
        int command;
        BOOL enabled;
        BOOL visible;
    } states[] = {
        {RGC_PROP_SAVE, m_modified, !deleted},
        {RGC_PROP_CLEAR, live, !deleted},
        {RGC_PROP_RESTORE, deleted, deleted},
        {RGC_PROP_SCHEDULE, live, !history},
        {RGC_PROP_SPEC, live, !history},
        {RGC_PROP_NEW, canCreate, TRUE},
        {RGC_PROP_COPY, live, TRUE},
        {RGC_PROP_DELETE, shown, TRUE},
        {RGC_PROP_ATTACH, canCreate, TRUE},
        {RGC_PROP_HELP, TRUE, TRUE},
        {RGC_PROP_VERSPREV, TRUE, history && first > 0},
        {RGC_PROP_VERSNEXT, TRUE, history && first + 1 < VersionCount()},
    };
    for (const State& s : states) {
        CRGuiBtn* b = GetButton(s.command);
        b->SetEnabled(s.enabled);
        b->m_visible = s.visible;
    }
}

void CRGuiContProp::SetModified(BOOL modified)
{
    // Both sides are negated so that two different nonzero values count as the same state; the
    // buttons are worked out again only on a real change.
    const BOOL changed = !m_modified != !modified;
    m_modified = modified ? TRUE : FALSE;
    if (changed)
        UpdateButtons();
}

void CRGuiContProp::PageLoaded()
{
    SetModified(FALSE);
    // Needed besides SetModified, which skips the buttons when the flag was already FALSE, while
    // the new page may differ in being deleted or in its versions.
    UpdateButtons();
    Invalidate();
}

// The root decides whether the focused widget may give up the focus; a panel without a root has
// nothing to ask and may go on. The save methods call this before they read m_modified, so a value
// change reported during the call still counts.
BOOL CRGuiContProp::FocusMayLeave()
{
    return m_root ? m_root->CanLoseFocus() : TRUE;
}

// TRUE means the caller may carry on with its command. A failed save stops it just as Cancel does.
// After No the edits stay in the list and stay marked unsaved, unlike in AskSaveLeaving, so the
// question can come again.
BOOL CRGuiContProp::AskSave()
{
    if (!FocusMayLeave())
        return FALSE;
    if (!m_modified)
        return TRUE;
    switch (AfxMessageBox("Save changes?", MB_YESNOCANCEL)) {
    case IDYES: return Save();
    case IDNO: return TRUE;
    default: return FALSE;
    }
}

// Differs from AskSave only in the answer No, which throws the edits away through DropEdits.
BOOL CRGuiContProp::AskSaveLeaving()
{
    if (!FocusMayLeave())
        return FALSE;
    if (!m_modified)
        return TRUE;
    switch (AfxMessageBox("Save changes?", MB_YESNOCANCEL)) {
    case IDYES: return Save();
    case IDNO: DropEdits(); return TRUE;
    default: return FALSE;
    }
}

// Saves changes without a question; FALSE when the focus cannot leave or the project does not take
// the page, in which case the edits are still in the list.
BOOL CRGuiContProp::KeepUnasked()
{
    if (!FocusMayLeave())
        return FALSE;
    return m_modified ? Save() : TRUE;
}

void CRGuiContProp::DropEdits()
{
    // The page as the project holds it goes back into the list, which ends the edit.
    CRGuiListProp* list = GetList();
    const CQrvSheetPage* copy = list->PageGet();
    // The list edits a copy, so the project's page is found again by the copy's worksheet id and
    // page number. Without a stored page there is nothing to put back, and only the unsaved mark
    // is cleared.
    CQrvSheetPage* stored = m_project && copy ? m_project->GetPage(copy->SheetID, copy->Page) : nullptr;
    if (stored)
        list->SetPage(stored, list->SheetGet());
    else
        SetModified(FALSE);
}

// Hands the edited copy to the project and takes back the page as stored. TRUE also when there was
// nothing to save; FALSE when the focus cannot leave or the project refuses the page.
BOOL CRGuiContProp::Save()
{
    const BOOL r = FocusMayLeave();
    if (!r || !m_modified)
        return r;
    CRGuiListProp* list = GetList();
    CQrvSheetPage* copy = list->PageGet();
    // The project answers null when it cannot take the page (its worksheet is gone, the
    // page is no longer stored): the edits stay in the list, still marked unsaved.
    CQrvSheetPage* stored = m_project && copy ? m_project->UpdateCadFromPage(copy) : nullptr;
    if (!stored)
        return FALSE;
    *copy = *stored;
    // The copy has just been overwritten with the stored page, so the list must read its values
    // again.
    list->Refresh(0);
    SetModified(FALSE);
    Relayout();
    Invalidate();
    if (m_project) {
        // Other panels are told last, when this editor already holds the stored page and no longer
        // counts as modified.
        CRGuiVisitorQrvPageChg changed(this, copy);
        m_project->NotifyPanels(&changed);
    }
    return r;
}

// Works on the whole worksheet of the shown page. It reads the project and not the list's copy,
// which is why the command asks to save first.
void CRGuiContProp::GenerateSchedule()
{
    CQrvSheet* sheet = GetList()->SheetGet();
    if (m_project && sheet)
        m_project->GenerateSchedule(sheet->SheetID);
}

void CRGuiContProp::PreviewSpec()
{
    CQrvSheet* sheet = GetList()->SheetGet();
    if (m_project && sheet)
        m_project->PreviewSpec(sheet->SheetID);
}

// Serves both stages of deletion: the same project call is made for a live page and for one
// already marked deleted, and only the question differs.
void CRGuiContProp::DeletePage()
{
    BOOL deleted = FALSE;
    CRGuiListProp* list = GetList();
    if (!PageShown(&deleted) || !m_project)
        return;
    CQrvSheetPage* copy = list->PageGet();
    CString question = deleted ? "Are you sure you wish to PERMANENTLY delete this page?"
                               : "Are you sure you wish to delete this page?";
    // The project's own page goes to DeletePage: the deletion is broadcast before the page
    // changes, and an editor showing the page then drops its copy, which must not be the
    // page the project is still working on.
    CQrvSheetPage* stored = m_project->GetPage(copy->SheetID, copy->Page);
    // Counted on the project's page. With 3 assigned entities the question gains a second line
    // saying that 3 will not be deleted; with none it stays one line.
    if (stored && stored->EntityAsns.GetSize() > 0) {
        CString more;
        more.Format("\nIt has %d assigned entities that will NOT be deleted", static_cast<int>(stored->EntityAsns.GetSize()));
        question += more;
    }
    // No and Cancel both leave the page as it is.
    if (AfxMessageBox(question, MB_YESNOCANCEL) != IDYES || !stored)
        return;
    m_project->DeletePage(stored);
}

// Like DeletePage, acts on the project's page and not on the list's copy. It does not test that
// the page is deleted; UpdateButtons enables the button only then.
void CRGuiContProp::RestorePage()
{
    CRGuiListProp* list = GetList();
    if (!PageShown(nullptr) || !m_project)
        return;
    const CQrvSheetPage* copy = list->PageGet();
    if (CQrvSheetPage* stored = m_project->GetPage(copy->SheetID, copy->Page))
        m_project->UndeletePage(stored, this);
}

void CRGuiContProp::Attach()
{
    if (!m_project)
        return;
    // Lives to the end of the method, so it is still in force while the dialog runs.
    CQrvResourceGuard guard(GetResourceModule());
    const CString sheetID = GetList()->SheetIdGet();
    // The list can be bound to a worksheet id the project has no worksheet for yet; one is then
    // added, since the dialog needs a worksheet. If that fails, no dialog opens.
    CQrvSheet* sheet = m_project->GetSheet(sheetID);
    if (!sheet)
        sheet = m_project->AddSheet(sheetID);
    if (!sheet)
        return;
    CQrvDlgAttach dlg(m_project, sheet, m_root);
    dlg.DoModal();
}

// Changes between the latest values (tab 0) and the version history (tab 1). The mode is kept in
// the list, and the layout, captions and buttons all read it from there.
void CRGuiContProp::SwitchMode(BOOL history)
{
    CRGuiListProp* list = GetList();
    if (!FocusMayLeave()) {
        // The tab set already shows the tab clicked: it goes back to the mode kept.
        GetTabs()->m_selected = list->m_histMode ? 1 : 0;
        GetTabs()->Invalidate();
        return;
    }
    // The focus is taken away before the mode changes, so no widget holds it while the list is
    // laid out anew.
    if (m_root)
        m_root->SetFocusWidget(nullptr, FALSE);
    list->m_histMode = history;
    // History opens at version 0. The value left behind on the way back does no harm, as the
    // arrows also require history mode.
    if (history)
        list->m_histFirst = 0;
    Relayout();
    Invalidate();
}

// Restore is centred over the gap between Save and Clear and can overlap them when it is wider
// than the gap. Checking m_visible sends the event to the button on show; UpdateButtons never
// shows Restore together with the other two. Right and bottom edges lie outside a button.
BOOL CRGuiContProp::OnMouse(int event, UINT flags, int x, int y)
{
    for (int command : {RGC_PROP_SAVE, RGC_PROP_CLEAR, RGC_PROP_RESTORE}) {
        CRGuiBtn* b = GetButton(command);
        RECT r;
        b->GetRect(&r);
        if (b->m_visible && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return b->OnMouse(event, flags, x, y);
    }
    return CRGuiCont::OnMouse(event, flags, x, y);
}

// Handles two codes: a changed value marks the page unsaved, and RGC_COMMAND carries the button or
// tab id in `arg`. Page commands end with TRUE, while the arrows and tabs go on to the base class
// after their work.
BOOL CRGuiContProp::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_VALUECHANGED) {
        SetModified(TRUE);
        return TRUE;
    }
    if (code != RGC_COMMAND)
        return CRGui::OnCommand(code, arg, data);
    CRGuiListProp* list = GetList();
    switch (arg) {
    case RGC_PROP_SAVE: Save(); return TRUE;
    case RGC_PROP_CLEAR: list->ValuesClear(); return TRUE;
    case RGC_PROP_RESTORE: RestorePage(); return TRUE;
    case RGC_PROP_SCHEDULE:
        if (AskSave())
            GenerateSchedule();
        return TRUE;
    case RGC_PROP_SPEC:
        if (AskSave())
            PreviewSpec();
        return TRUE;
    case RGC_PROP_NEW:
        // AskSave stands first so that a Cancel or failed save leaves everything alone. A bound
        // list is enough, so a worksheet without pages can get its first one.
        if (AskSave() && list->IsBound() && m_project) {
            if (CQrvSheetPage* page = m_project->NewPage(list->SheetIdGet(), nullptr)) {
                CRGuiVisitorQrvPageAdd added(this, page);
                m_project->NotifyPanels(&added);
            }
        }
        return TRUE;
    case RGC_PROP_COPY:
        if (AskSave() && PageShown(nullptr) && m_project) {
            // A null page means that nothing was copied, and the panels are then not told.
            if (CQrvSheetPage* page = m_project->CopyPage(list->PageGet())) {
                CRGuiVisitorQrvPageAdd added(this, page);
                m_project->NotifyPanels(&added);
            }
        }
        return TRUE;
    case RGC_PROP_DELETE: DeletePage(); return TRUE;
    case RGC_PROP_ATTACH: Attach(); return TRUE;
    case RGC_PROP_HELP: return TRUE;
    case RGC_PROP_VERSPREV:
        if (list->m_histFirst > 0) {
            --list->m_histFirst;
            Relayout();
            Invalidate();
        }
        break;
    case RGC_PROP_VERSNEXT:
        // Stops at the last version: with three versions m_histFirst goes no further than 2. The
        // arrows' visibility follows at the next Draw.
        if (PageShown(nullptr) && list->m_histFirst + 1 < VersionCount()) {
            ++list->m_histFirst;
            Relayout();
            Invalidate();
        }
        break;
    case RGC_TAB_LATEST: SwitchMode(FALSE); break;
    case RGC_TAB_HISTORY: SwitchMode(TRUE); break;
    default: break;
    }
    return CRGui::OnCommand(code, arg, data);
}

// Stacks title band (T), caption band (H), list and command band (B). With cy 600, T 30, H 40 and
// B 50 the list gets 480 at y 70, and the command band starts at 550. Each child is sized before
// it is placed, because its position depends on the m_cx and m_cy that sizing gives it.
void CRGuiContProp::CalcSize(int cx, int cy)
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const int T = store->m_sizes[20], H = store->m_sizes[18], B = store->m_sizes[17];
    const int G = store->m_sizes[2], S = store->m_sizes[3];
    const double F = store->m_props[6];
    const int M = Metric(RGM_MARGINH);
    m_cx = cx;
    m_cy = cy;
    auto place = [this](int child, int x, int y) {
        CRGuiMem* mem = GetMem(child);
        mem->x = x;
        mem->y = y;
    };
    auto size = [this](int child, int w, int h) -> CRGui* {
        CRGui* c = GetChild(child);
        c->CalcSize(w, h);
        return c;
    };

    CRGuiListProp* list = GetList();
    size(CHILD_LIST, cx, cy - T - H - B);
    place(CHILD_LIST, 0, T + H);

    // Command band: save and clear either side of a centre gap, restore in the middle.
    const int bandTop = cy - B;
    // The gap is a fraction of the width. With cx 800 and F 0.1, g is 80 and w is 360: Save ends
    // at 360 and Clear starts at 440.
    const int g = Round(cx * F), w = (cx - g) >> 1;
    CRGui* save = size(CHILD_SAVE, w, B);
    place(CHILD_SAVE, w - save->m_cx, bandTop + (B - save->m_cy) / 2);
    CRGui* clear = size(CHILD_CLEAR, w, B);
    place(CHILD_CLEAR, (cx + g) / 2, bandTop + (B - clear->m_cy) / 2);
    CRGui* restore = size(CHILD_RESTORE, w, B);
    place(CHILD_RESTORE, (cx - restore->m_cx) / 2, bandTop + (B - restore->m_cy) / 2);

    // Four pixels taller than the title band, so the tabs reach into the caption band.
    size(CHILD_TABS, 0, T + 4);
    place(CHILD_TABS, 4, 0);

    // Caption band: the schedule and specification commands at its right.
    CRGui* spec = size(CHILD_SPEC, cx / 2 - G, H);
    // Placed from the right: the specification button ends G before the panel's edge, and the
    // schedule button ends G before the specification button.
    const int specX = cx - G - spec->m_cx;
    place(CHILD_SPEC, specX, T + (H - spec->m_cy) / 2);
    CRGui* sched = size(CHILD_SCHEDULE, cx / 2 - G, H);
    place(CHILD_SCHEDULE, specX - G - sched->m_cx, T + (H - sched->m_cy) / 2);

    // Version arrows: the previous one ends over the first version column, the next one at
    // the right edge.
    CRGui* prev = size(CHILD_VERSPREV, 0, 0);
    // The fixed columns add up to 244 (40 + 32 + 160 + 12). With m_rowWidest 100 and M 4 the first
    // version column starts at 352, as in DrawCaptions, and the arrow ends at 356. A change to the
    // history columns must be made in both places.
    place(CHILD_VERSPREV, kHistIssue + kHistInfo + kHistName + kHistGap + list->m_rowWidest + 2 * M - prev->m_cx + 4,
          T + 4);
    CRGui* next = size(CHILD_VERSNEXT, 0, 0);
    place(CHILD_VERSNEXT, cx - next->m_cx - 4, T + 4);

    // Title band: Help, Attach, Delete, Copy and New from the right.
    int x = cx;
    // x moves left by each button's width plus S, so the order here is the order from the right
    // edge. New ends up leftmost, and Draw uses its position as the limit of the worksheet name.
    for (int child : {CHILD_HELP, CHILD_ATTACH, CHILD_DELETE, CHILD_COPY, CHILD_NEW}) {
        CRGui* b = size(child, cx, T);
        x -= S + b->m_cx;
        place(child, x, 0);
    }
}

// 0 when the panel has no root, as only the root can measure text.
int CRGuiContProp::TextWidth(const char* s)
{
    SIZE size{};
    if (m_root)
        m_root->GetTextExtent(&size, s, this);
    return size.cx;
}

// Needs a root; Draw returns before any text is drawn when there is none.
void CRGuiContProp::Text(const RECT& r, int justify, const char* s, COLORREF text, COLORREF back)
{
    m_root->DrawText(&r, justify, GetFontIndex(), text, back, s, FALSE);
}

void CRGuiContProp::Draw(const RECT* clip)
{
    // Done at every drawing because paging through versions and switching modes only lay out and
    // repaint, without setting the arrows' visibility themselves.
    UpdateButtons();
    if (!m_root)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const int T = store->m_sizes[20], H = store->m_sizes[18], B = store->m_sizes[17];
    const int M = Metric(RGM_MARGINH);
    const COLORREF band = store->m_colors[29], bandText = store->m_colors[30], field = store->m_colors[20],
                   frame = store->m_colors[21];
    RECT r;
    GetRect(&r);

    // Title band: the worksheet's name between the tabs and the page commands.
    RECT title = {r.left, r.top, r.right, r.top + T};
    m_root->FillRect(&title, band);
    CRGui* tabs = GetChild(CHILD_TABS);
    const CRGuiMem* tabsMem = GetMem(CHILD_TABS);
    // The space left between the tabs and New; in a narrow panel it can shrink to nothing, and the
    // name is then left out.
    RECT name = {r.left + tabsMem->x + tabs->m_cx + M, r.top, r.left + GetMem(CHILD_NEW)->x - M, r.top + T};
    if (name.right > name.left)
        Text(name, 0, GetList()->SheetNameGet(), bandText, band);

    // Caption band and command band: the field colour inside two white frames.
    auto framedBand = [&](int top, int height) {
        RECT b = {r.left, top, r.right, top + height};
        m_root->FillRect(&b, field);
        RECT f = b;
        ::InflateRect(&f, -2, -2);
        m_root->DrawFrame(&f, frame);
        ::InflateRect(&f, -1, -1);
        m_root->DrawFrame(&f, frame);
        ::InflateRect(&f, -2, -2);
        // Five pixels in from the band on each side (2 + 1 + 2), clear of both frames: a band 40
        // high leaves 30 for the captions.
        return f;
    };
    const RECT inner = framedBand(r.top + T, H);
    DrawCaptions(inner);
    framedBand(r.bottom - B, B);

    // The children come last, or the band fills would cover the buttons and tabs.
    CRGuiCont::Draw(clip);
}

// Writes captions in two lines that meet at the band's middle. Latest mode places them by
// fractions of the list's content width; history mode uses the fixed column widths and adds a
// heading for each version that fits.
void CRGuiContProp::DrawCaptions(const RECT& inner)
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    CRGuiListProp* list = GetList();
    const COLORREF field = store->m_colors[20], black = store->m_colors[22];
    const int M = Metric(RGM_MARGINH);
    const int h = m_root->GetTextHeight(this);
    const int mid = (inner.top + inner.bottom) / 2;
    auto upper = [&](int left, int right) { return RECT{left, mid - h, right, mid}; };
    auto lower = [&](int left, int right) { return RECT{left, mid, right, mid + h}; };
    // Centred on c: a rectangle as wide as the text.
    auto around = [&](int c, const char* s) {
        // The right edge is the left edge plus w, so an odd width loses no pixel: 31 around 100
        // gives 85 to 116.
        const int w = TextWidth(s);
        return std::pair<int, int>(c - w / 2, c - w / 2 + w);
    };
    int saved[2];
    // Keeps long captions and the last version column inside the frames. The matching PopClip is
    // at the end, so no return may be put in between.
    m_root->PushClip(&inner, saved);
    int X = 0;
    const int W = list->ContentWidth(&X, -1);
    if (!list->m_histMode) {
        // Issue picture and caption, together centred over the issue columns.
        const int issueW = TextWidth("Issue"), spriteW = store->SpriteWidth(44);
        const int span = Round(W * store->m_props[9]);
        // Picture, margin and text are centred as one piece: in a span of 100, with 16 + 4 + 30,
        // they start 25 from the left.
        const int left = X + (span - (spriteW + M + issueW)) / 2;
        RECT pic = upper(left, left + spriteW);
        store->DrawImage(44, &pic, m_root);
        Text(upper(left + spriteW + M, left + spriteW + M + issueW), 0, "Issue", black, field);
        const struct {
            const char* text;
            int prop;
            int sprite;
        } marks[] = {{"Flag", 7, 22}, {"Notes", 8, 24}, {"Info.", 10, 26}};
        // After the loop this is the right edge of the last mark's caption, where the name
        // captions begin; "Info." must therefore stay last in the table.
        int infoRight = X;
        for (const auto& m : marks) {
            // Each caption is centred over its column's picture: the column's start plus half the
            // picture's width.
            const auto [a, b] = around(X + Round(W * store->m_props[m.prop]) + store->SpriteWidth(m.sprite) / 2, m.text);
            Text(lower(a, b), 1, m.text, black, field);
            infoRight = b;
        }
        const int nameRight = X + Round(W * store->m_props[11]);
        Text(upper(infoRight, nameRight), 2, "Worksheet", black, field);
        Text(lower(infoRight, nameRight), 2, "Item", black, field);
        const int valueLeft = X + Round(W * store->m_props[12]), valueW = TextWidth("Parameter");
        Text(upper(valueLeft, valueLeft + valueW), 0, "Setting -", black, field);
        Text(lower(valueLeft, valueLeft + valueW), 0, "Parameter", black, field);
    } else {
        int x = X + M;
        Text(lower(x, x + kHistIssue), 1, "Issue", black, field);
        x += kHistIssue;
        Text(lower(x, x + kHistInfo), 1, "Info", black, field);
        x += kHistInfo;
        Text(upper(x, x + kHistName), 2, "Worksheet", black, field);
        Text(lower(x, x + kHistName), 2, "Item", black, field);
        x += kHistName + kHistGap;
        const int valueW = TextWidth("Parameter");
        Text(upper(x, x + valueW), 0, "Setting -", black, field);
        Text(lower(x, x + valueW), 0, "Parameter", black, field);
        if (PageShown(nullptr)) {
            const COLORREF white = store->m_colors[33];
            // Version columns start after the widest row and a margin, and the loop below stops at
            // the band's right edge or at the first version without a column.
            int left = x + list->m_rowWidest + M;
            const int versions = VersionCount();
            for (int i = list->m_histFirst; i < versions && left < inner.right; ++i) {
                const CRGuiPropHistCol* col = list->HistColGet(i);
                if (!col)
                    break;
                RECT line = {left, inner.top, left + 1, inner.bottom};
                m_root->FillRect(&line, white);
                const int right = left + col->WidthGet();
                // One pixel is left free for the white line that separates the versions.
                Text(upper(left + 1, right), 1, col->m_user, black, field);
                Text(lower(left + 1, right), 1, col->m_time, black, field);
                left = right;
            }
        }
    }
    m_root->PopClip(saved);
}

void CRGuiContProp::Accept(CRGuiVisitor* v) { QrvAccept(v, this, &CRGuiVisitorQrv::VisitContProp); }

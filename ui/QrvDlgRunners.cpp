// QrvDlgRunners.cpp: the catalogue client's runners and the project layer's user interface
// over the real dialogs, windows, rows and visitors.
#include "ui/QrvDlgRunners.h"

#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvUiSeam.h"
#include "platform/win32/ui.h"
#include "portal/CQrvPortalSeams.h"
#include "ui/CQrvDlgAdv.h"
#include "ui/CQrvDlgDwgFile.h"
#include "ui/CQrvDlgEntMap.h"
#include "ui/CQrvDlgEntPgSel.h"
#include "ui/CQrvDlgImpDwg.h"
#include "ui/CQrvDlgManAsn.h"
#include "ui/CQrvDlgPrefs.h"
#include "ui/CQrvDlgProjSel.h"
#include "ui/CQrvDlgProject.h"
#include "ui/CQrvDlgUser.h"
#include "ui/CQrvDlgXRef.h"
#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiLRowEntPgSel.h"
#include "ui/CRGuiVisitorQrvAskSave.h"
#include "ui/CRGuiVisitorQrvMenuReload.h"
#include "ui/CRGuiVisitorQrvPageAdd.h"
#include "ui/CRGuiVisitorQrvPageChg.h"
#include "ui/CRGuiVisitorQrvPageDlt.h"
#include "ui/CRGuiVisitorQrvPageSel.h"
#include "ui/CRGuiVisitorQrvPageUnDlt.h"
#include "widgets/CRGuiRoot.h"

namespace {

// Puts real dialogs, windows, list rows and visitors behind the abstract runner and seam classes
// that other layers call. A modal method makes its dialog, runs DoModal, copies any answer out of
// the dialog's fields while the dialog still exists, and returns DoModal's result unchanged. The
// window methods hand out CQrvDlgAdv pointers, which the caller passes back to save, show, close
// or destroy them. The classes declare no fields, so nothing is remembered between calls.
// QrvDlgRunnersInstall must have run before the other layers can reach any of this.
class UserRunner : public CQrvDlgUserRunner {
public:
    INT_PTR RunUserDialog() override
    {
        // Declared before the dialog so that it is destroyed after it: the module stays switched
        // in through construction, DoModal and the dialog's destructor.
        CQrvResourceGuard guard(GetResourceModule()); // the template's module
        CQrvDlgUser dlg(nullptr);
        return dlg.DoModal();
    }
};

class ProjectRunner : public CQrvDlgProjectRunner {
public:
    INT_PTR RunProjectDialog(CQrvProjInfo& copy) override
    {
        CQrvResourceGuard guard(GetResourceModule());
        // The dialog receives the address of the caller's object, so that object has to stay alive
        // until DoModal returns.
        CQrvDlgProject dlg(&copy, nullptr);
        return dlg.DoModal();
    }
};

// The answers passed by reference follow two rules: the drawing file, import and cross-reference
// dialogs write them only on IDOK, while the project selection and project information dialogs
// write them however they end.
class ProjectUi : public CQrvUiSeam {
public:
    INT_PTR RunEntMap(CQrvProject* project, CCadEntity* entity) override
    {
        CQrvDlgEntMap dlg(project, entity, nullptr);
        return dlg.DoModal();
    }
    INT_PTR RunDwgFile(const char* name, const char* dwgPath, int& choice) override
    {
        CQrvDlgDwgFile dlg(name, dwgPath, nullptr);
        const INT_PTR end = dlg.DoModal();
        // After any other end the caller's value is untouched, so a caller that reads choice
        // regardless must set it beforehand.
        if (end == IDOK)
            choice = dlg.m_choice;
        return end;
    }
    INT_PTR RunManAsn(CQrvManAsn* asn) override
    {
        CQrvDlgManAsn dlg(asn, nullptr);
        return dlg.DoModal();
    }
    INT_PTR RunProjSel(CQrvProject* copyFrom, int& choice, int& projectId) override
    {
        // A source project picks the copying variant of the selection dialog. Both variants share
        // RunSelection, which takes either as a CQrvDlgProjSel.
        if (copyFrom) {
            CQrvDlgProjSelCpy dlg(copyFrom, nullptr);
            return RunSelection(dlg, choice, projectId);
        }
        CQrvDlgProjSel dlg(nullptr);
        return RunSelection(dlg, choice, projectId);
    }
    INT_PTR RunProject(CQrvProjInfo* info, BOOL& fromPortal) override
    {
        CQrvDlgProject dlg(info, nullptr);
        const INT_PTR end = dlg.DoModal();
        // Written after a cancel as well, so the caller must look at the returned result before
        // acting on the flag.
        fromPortal = dlg.m_fromPortal;
        return end;
    }
    INT_PTR RunUser() override
    {
        CQrvDlgUser dlg(nullptr);
        return dlg.DoModal();
    }
    INT_PTR RunPrefs() override
    {
        CQrvDlgPrefs dlg(nullptr);
        return dlg.DoModal();
    }
    INT_PTR RunProjectList(CQrvProject* project) override
    {
        // The factory returns a heap object, unlike the stack dialogs above; the unique_ptr
        // deletes it once DoModal's result has been taken. A null from the factory is reported as
        // IDCANCEL, so the caller cannot tell it from the user cancelling.
        std::unique_ptr<CQrvDlgAdv> list(CQrvDlgAdv::CreateProjectList(project, nullptr));
        return list ? list->DoModal() : IDCANCEL;
    }
    INT_PTR RunImpDwg(const char* file, int& choice) override
    {
        CQrvDlgImpDwg dlg(nullptr);
        // The constructor takes neither value, so both are set before DoModal. The dialog starts
        // from 0 and not from the caller's choice: with choice 2 on entry, a cancel leaves 2 and
        // IDOK overwrites it.
        dlg.m_choice = 0;
        dlg.m_file = file;
        const INT_PTR end = dlg.DoModal();
        if (end == IDOK)
            choice = dlg.m_choice;
        return end;
    }
    INT_PTR RunEntPgSel(CQrvEntPgSel* tree, CQrvProject* project) override
    {
        CQrvDlgEntPgSel dlg(tree, project, nullptr);
        return dlg.DoModal();
    }
    INT_PTR RunXRef(const char* projName, int& choice, BOOL& combine) override
    {
        CQrvDlgXRef dlg(projName, nullptr);
        const INT_PTR end = dlg.DoModal();
        // Both answers change together or not at all.
        if (end == IDOK) {
            choice = dlg.m_choice;
            combine = dlg.m_combine;
        }
        return end;
    }

    CQrvDlgAdv* CreatePanel(CQrvProject* project, int index) override
    {
        // The numbers are an agreement with the callers, so reordering the cases would open a
        // different window for the same index. Anything outside 0 to 3, negative values included,
        // gives null.
        switch (index) {
        case 0: return CQrvDlgAdv::CreateCatalogue(project, nullptr);
        case 1: return CQrvDlgAdv::CreateWorksheetSchedules(project, nullptr);
        case 2: return CQrvDlgAdv::CreateSpecificationsMenu(project, nullptr);
        case 3: return CQrvDlgAdv::CreateWorksheets(project, nullptr);
        default: return nullptr;
        }
    }
    CQrvDlgAdv* CreateWorksheet(CQrvProject* project, CQrvSheetPage* page) override
    {
        return CQrvDlgAdv::CreateWorksheet(project, page, nullptr);
    }
    CQrvDlgAdv* CreateSchedule(CQrvProject* project, CQrvSheetPage* page) override
    {
        return CQrvDlgAdv::CreateSchedule(project, page, nullptr);
    }
    CQrvDlgAdv* CreateSpecifications(CQrvProject* project, const char* text) override
    {
        return CQrvDlgAdv::CreateSpecifications(project, text, nullptr);
    }
    BOOL CanClose(CQrvDlgAdv* wnd) override { return wnd->CanClose(); }
    BOOL SaveEdits(CQrvDlgAdv* wnd, QrvEditsHow how) override
    {
        // Without a widget tree there are no editors to ask, so the caller may go on.
        if (!wnd->m_root)
            return TRUE;
        // Any value other than leaving or unasked falls through to kAsk.
        CRGuiVisitorQrvAskSave ask(nullptr, how == QrvEditsLeaving   ? CRGuiVisitorQrvAskSave::kLeaving
                                            : how == QrvEditsUnasked ? CRGuiVisitorQrvAskSave::kUnasked
                                                                     : CRGuiVisitorQrvAskSave::kAsk);
        // The visitor collects its answer during the walk, so m_answer is read only after Accept
        // returns.
        wnd->m_root->Accept(&ask);
        return ask.m_answer;
    }
    // Answers -1 when the window cannot show a page or none is given, 0 when SaveEdits refused,
    // and 1 once the page was selected and the window shown.
    int ShowPageIn(CQrvDlgAdv* wnd, CQrvSheetPage* page) override
    {
        if (!wnd->m_pageWindow || !wnd->m_root || !page)
            return -1;
        // Pending edits are settled before the selection moves; a refusal returns with neither the
        // page nor the window's visibility changed by the steps below.
        if (!SaveEdits(wnd, QrvEditsLeaving))
            return 0;
        CQrvProject* project = wnd->m_project;
        // The sheet is looked up from the page's SheetID; a window without a project passes a null
        // sheet.
        CRGuiVisitorQrvPageSel select(nullptr, page, project ? project->GetSheet(page->SheetID) : nullptr, nullptr);
        wnd->m_root->Accept(&select);
        wnd->ShowWindow(SW_SHOW);
        return 1;
    }
    void ShowWnd(CQrvDlgAdv* wnd, int show) override { wnd->ShowWindow(show); }
    void DestroyWnd(CQrvDlgAdv* wnd) override { wnd->DestroyWindow(); }
    CRGuiRoot* Root(CQrvDlgAdv* wnd) override { return wnd->m_root; }

    // Both overloads return a new row that is not kept here, so the caller has to take ownership.
    CRGui* NewEntPgSelRow(CQrvMenuNode* menu) override { return new CRGuiLRowEntPgSel(menu); }
    CRGui* NewEntPgSelRow(CQrvEntMapWks* wks, int level, CQrvSheetPage* page) override
    {
        return new CRGuiLRowEntPgSel(wks, level, page);
    }

    std::unique_ptr<CRGuiVisitor> PageVisitor(QrvPageEvent event, CRGui* source, CQrvSheetPage* page) override
    {
        switch (event) {
        case QrvPageAdded: return std::make_unique<CRGuiVisitorQrvPageAdd>(source, page);
        case QrvPageChanged: return std::make_unique<CRGuiVisitorQrvPageChg>(source, page);
        case QrvPageDeleted: return std::make_unique<CRGuiVisitorQrvPageDlt>(source, page);
        case QrvPageRestored: return std::make_unique<CRGuiVisitorQrvPageUnDlt>(source, page);
        }
        // Reached only for an event value without a case above; a new event needs its own case or
        // its callers get null.
        return nullptr;
    }
    std::unique_ptr<CRGuiVisitor> MenuReloadVisitor(CQrvProject* project) override
    {
        return std::make_unique<CRGuiVisitorQrvMenuReload>(project);
    }

    void Release() override { CRGuiImgStore::Release(); }

private:
    // The project selection (either kind) answers its choice whatever it ended with.
    static INT_PTR RunSelection(CQrvDlgProjSel& dlg, int& choice, int& projectId)
    {
        const INT_PTR end = dlg.DoModal();
        // The dialog still lives in RunProjSel's frame here, so its fields can be read after
        // DoModal.
        choice = dlg.m_choice;
        projectId = dlg.m_projectId;
        return end;
    }
};

} // namespace

void QrvDlgRunnersInstall()
{
    // Static because the setters receive bare addresses that must outlive this call. A repeated
    // call passes the same three addresses again.
    static UserRunner user;
    static ProjectRunner project;
    static ProjectUi ui;
    QrvDlgUserRunnerSet(&user);
    QrvDlgProjectRunnerSet(&project);
    QrvUiSeamSet(&ui);
}

// CQrvUiSeam.cpp: the installed user interface of the project layer, and the one that shows
// nothing (see CQrvUiSeam.h).
#include "coordination/CQrvUiSeam.h"

#include "platform/win32/ui.h"
#include "portal/CQrvPortalSeams.h"

namespace {

// Every dialog is dismissed and no window is made; the first one asked for is told of once.
class NoUi : public CQrvUiSeam {
public:
    INT_PTR RunEntMap(CQrvProject*, CCadEntity*) override { return Cancel(); }
    INT_PTR RunDwgFile(const char*, const char*, int&) override { return Cancel(); }
    INT_PTR RunManAsn(CQrvManAsn*) override { return Cancel(); }
    // Neither output is written, so a caller reads back whatever it put into them before the call.
    INT_PTR RunProjSel(CQrvProject*, int&, int&) override { return Cancel(); }
    INT_PTR RunProject(CQrvProjInfo*, BOOL&) override { return Cancel(); }
    INT_PTR RunUser() override { return Cancel(); }
    INT_PTR RunPrefs() override { return Cancel(); }
    INT_PTR RunProjectList(CQrvProject*) override { return Cancel(); }
    INT_PTR RunImpDwg(const char*, int&) override { return Cancel(); }
    INT_PTR RunEntPgSel(CQrvEntPgSel*, CQrvProject*) override { return Cancel(); }
    INT_PTR RunXRef(const char*, int&, BOOL&) override { return Cancel(); }
    CQrvDlgAdv* CreatePanel(CQrvProject*, int) override { return NoWindow(); }
    CQrvDlgAdv* CreateWorksheet(CQrvProject*, CQrvSheetPage*) override { return NoWindow(); }
    CQrvDlgAdv* CreateSchedule(CQrvProject*, CQrvSheetPage*) override { return NoWindow(); }
    CQrvDlgAdv* CreateSpecifications(CQrvProject*, const char*) override { return NoWindow(); }
    // The inherited SaveEdits falls back on this answer, so with no user interface it gives TRUE
    // for all three ways of asking.
    BOOL CanClose(CQrvDlgAdv*) override { return TRUE; }
    CRGuiRoot* Root(CQrvDlgAdv*) override { return nullptr; }
    void ShowWnd(CQrvDlgAdv*, int) override {}
    void DestroyWnd(CQrvDlgAdv*) override {}
    CRGui* NewEntPgSelRow(CQrvMenuNode*) override { return nullptr; }
    CRGui* NewEntPgSelRow(CQrvEntMapWks*, int, CQrvSheetPage*) override { return nullptr; }
    // The result is an empty pointer, so a caller has to test it before walking a widget tree with
    // it.
    std::unique_ptr<CRGuiVisitor> PageVisitor(QrvPageEvent, CRGui*, CQrvSheetPage*) override { return nullptr; }
    std::unique_ptr<CRGuiVisitor> MenuReloadVisitor(CQrvProject*) override { return nullptr; }
    // QrvShutdown calls this on whatever QrvUi answers, so it must be harmless when nothing was
    // installed.
    void Release() override {}

private:
    // Runs for each dialog request; no flag is kept here, so limiting the message to one is left
    // to QrvDlgRunnersMissing.
    static INT_PTR Cancel()
    {
        QrvDlgRunnersMissing();
        return IDCANCEL;
    }
    static CQrvDlgAdv* NoWindow()
    {
        QrvDlgRunnersMissing();
        return nullptr;
    }
};

NoUi g_noUi;
CQrvUiSeam* g_ui = nullptr;

} // namespace

// The answer is null, not the fallback object, when none was installed; passing it back in
// therefore restores the earlier state exactly.
CQrvUiSeam* QrvUiSeamSet(CQrvUiSeam* ui)
{
    CQrvUiSeam* previous = g_ui;
    g_ui = ui;
    return previous;
}

CQrvUiSeam* QrvUi()
{
    // Chosen anew on each call, so a pointer kept from before QrvUiSeamSet still leads to the
    // earlier interface.
    return g_ui ? g_ui : &g_noUi;
}

// CQrvUiSeam.cpp: the installed user interface of the project layer, and the one that shows
// nothing (see CQrvUiSeam.h).
#include "coordination/CQrvUiSeam.h"

#include "platform/win32/ui.h"

namespace {

class NoUi : public CQrvUiSeam {
public:
    INT_PTR RunEntMap(CQrvProject*, CCadEntity*) override { return IDCANCEL; }
    INT_PTR RunDwgFile(const char*, const char*, int&) override { return IDCANCEL; }
    INT_PTR RunManAsn(CQrvManAsn*) override { return IDCANCEL; }
    INT_PTR RunProjSel(CQrvProject*, int&, int&) override { return IDCANCEL; }
    INT_PTR RunProject(CQrvProjInfo*, BOOL&) override { return IDCANCEL; }
    INT_PTR RunUser() override { return IDCANCEL; }
    INT_PTR RunPrefs() override { return IDCANCEL; }
    INT_PTR RunProjectList(CQrvProject*) override { return IDCANCEL; }
    INT_PTR RunImpDwg(const char*, int&) override { return IDCANCEL; }
    INT_PTR RunEntPgSel(CQrvEntPgSel*, CQrvProject*) override { return IDCANCEL; }
    INT_PTR RunXRef(const char*, int&, BOOL&) override { return IDCANCEL; }
    CQrvDlgAdv* CreatePanel(CQrvProject*, int) override { return nullptr; }
    CQrvDlgAdv* CreateWorksheet(CQrvProject*, CQrvSheetPage*) override { return nullptr; }
    CQrvDlgAdv* CreateSchedule(CQrvProject*, CQrvSheetPage*) override { return nullptr; }
    CQrvDlgAdv* CreateSpecifications(CQrvProject*, const char*) override { return nullptr; }
    BOOL CanClose(CQrvDlgAdv*) override { return TRUE; }
    CRGuiRoot* Root(CQrvDlgAdv*) override { return nullptr; }
    CRGui* NewEntPgSelRow(CQrvMenuNode*) override { return nullptr; }
    CRGui* NewEntPgSelRow(CQrvEntMapWks*, int, CQrvSheetPage*) override { return nullptr; }
    std::unique_ptr<CRGuiVisitor> PageVisitor(QrvPageEvent, CRGui*, CQrvSheetPage*) override { return nullptr; }
    std::unique_ptr<CRGuiVisitor> MenuReloadVisitor(CQrvProject*) override { return nullptr; }
    void Release() override {}
};

NoUi g_noUi;
CQrvUiSeam* g_ui = nullptr;

} // namespace

CQrvUiSeam* QrvUiSeamSet(CQrvUiSeam* ui)
{
    CQrvUiSeam* previous = g_ui;
    g_ui = ui;
    return previous;
}

CQrvUiSeam* QrvUi()
{
    return g_ui ? g_ui : &g_noUi;
}

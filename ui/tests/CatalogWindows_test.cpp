// CatalogWindows_test.cpp: the catalogue and specification windows over a project: the
// catalogue window's panes (its division tree in catalogue mode beside the browser over the
// schedule preview) and the browser following the selected worksheet; the specification page
// window's title with and without an address (its password masked, the view still going to the
// address); the specification menu window refused when the project information stays
// incomplete, made after it was completed (the changed worksheets uploaded first), and its view
// following the selected worksheet to the portal's preview page, or to an empty page.
#include "ui/tests/CatalogData.h"
#include "ui/tests/CatalogFixture.h"
#include "ui/tests/ListPropFixture.h"

#include "ui/CQrvDlgAdv.h"
#include "ui/CQrvDlgProject.h"
#include "ui/CRGuiCatContProp.h"
#include "ui/CRGuiCatLRowProp.h"
#include "ui/CRGuiCatListProp.h"
#include "ui/CRGuiCatSwap.h"
#include "ui/CRGuiGRecMgrWks.h"
#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiListDivTree.h"
#include "ui/CRGuiMinBottomWks.h"
#include "ui/CRGuiMinLeft.h"
#include "ui/CRGuiVisitorQrvWksSel.h"
#include "widgets/CRGuiContV.h"
#include "widgets/CRGuiHtml.h"
#include "widgets/CRGuiSpltH.h"
#include "widgets/CRGuiSpltV.h"
#include "widgets/CRHtmlCtrl.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "portal/CQrvMemNode.h"

namespace vt::ui::test {
namespace {

class CatalogWindows : public CatalogTest {
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        StartCatalogPortal(kDoorsCatalogue);
        project = MakeProject();
        // The project's menu: Openings > Doors (the portal's N-DOORS), Windows.
        CQrvMemNode* menu = vt::testing::MemNode("R-ARCH", "Architecture");
        CQrvMemNode* openings = vt::testing::MemKid(menu, vt::testing::MemNode("DIV-08", "Openings"));
        vt::testing::MemKid(openings, vt::testing::MemNode("N-DOORS", "Doors", true));
        vt::testing::MemKid(openings, vt::testing::MemNode("N-WINDOWS", "Windows", true));
        ProjDBaseGet()->MenuTreeStore(project->GetProjDBID(), project->GetProjDBID(), menu, 0);
        menu->DeleteDocument();
        project->LoadMenuTree();
    }
    // The worksheet as the project would hold it after downloading it.
    CQrvSheet* Doors()
    {
        CQrvSheet* sheet = MakeSheet(project, "N-DOORS", "Doors");
        AddDefns(sheet, {{"P-MARK", "Mark", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_REQD, "", "true"},
                         {"P-HW", "Hardware", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, "#sub", "true", "Hardware"},
                         {"P-MFG", "Manufacturer", QRV_DT_STRING, QRV_LT_MFG, QRV_MU_EDIT, "SUB", "true"}});
        return sheet;
    }
    static CRGuiLRowDivTree* Row(CRGuiListDivTree* tree, const char* caption)
    {
        for (int i = 0; i < tree->GetCount(); ++i)
            if (tree->RowAt(i)->m_caption.str() == caption)
                return tree->RowAt(i);
        return nullptr;
    }
    void TearDown() override
    {
        for (CQrvDlgAdv* w : windows)
            if (::IsWindow(w->m_hWnd))
                w->DestroyWindow();
        PumpMessages();
        CatalogTest::TearDown();
    }
    static std::string Title(CWnd* w)
    {
        CString caption;
        w->GetWindowText(caption);
        return caption.GetString();
    }
    CQrvDlgAdv* Keep(CQrvDlgAdv* w)
    {
        if (w)
            windows.push_back(w);
        return w;
    }

    CQrvProject* project = nullptr;
    std::vector<CQrvDlgAdv*> windows;
};

TEST_F(CatalogWindows, CatalogueWindowHoldsTheTreeAndTheBrowserThatFollowsTheWorksheet)
{
    CQrvDlgAdv* w = Keep(CQrvDlgAdv::CreateCatalogue(project, nullptr));
    ASSERT_NE(w, nullptr);
    PumpMessages();
    EXPECT_EQ(Title(w), "QRV Catalogue");
    auto* split = dynamic_cast<CRGuiSpltV*>(w->m_root->GetChild(0));
    ASSERT_NE(split, nullptr);
    auto* menu = dynamic_cast<CRGuiMinLeft*>(split->GetChild(0));
    ASSERT_NE(menu, nullptr);
    auto* tree = FindWidget<CRGuiListDivTree>(menu);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetMode(), CRGuiListDivTree::MODE_CATALOGUE);
    auto* right = dynamic_cast<CRGuiSpltH*>(split->GetChild(1));
    ASSERT_NE(right, nullptr);
    auto* swap = dynamic_cast<CRGuiCatSwap*>(right->GetChild(0));
    ASSERT_NE(swap, nullptr);
    auto* preview = dynamic_cast<CRGuiMinBottomWks*>(right->GetChild(1));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->GetSheetId().IsEmpty());
    EXPECT_EQ(swap->m_state, CRGuiCatSwap::STATE_EMPTY);

    // A click on a worksheet the project does not hold yet downloads it from the portal, and
    // the browser shows its search form; a division collapsed empties the browser.
    ASSERT_EQ(project->FindSheet("N-DOORS"), nullptr);
    CRGuiLRowDivTree* openings = Row(tree, "Openings");
    ASSERT_NE(openings, nullptr);
    ClickRow(openings);
    ASSERT_NE(Row(tree, "Doors"), nullptr);
    ExpectProgress();
    ClickRow(Row(tree, "Doors"));
    ASSERT_NE(project->FindSheet("N-DOORS"), nullptr) << "downloaded";
    ASSERT_EQ(swap->m_state, CRGuiCatSwap::STATE_FORM);
    EXPECT_EQ(swap->m_sheet, project->FindSheet("N-DOORS"));
    // The schedule preview below shows the same worksheet, one record a page.
    EXPECT_EQ(preview->GetSheetId().str(), "N-DOORS");
    ASSERT_NE(preview->GetRecords(), nullptr);
    EXPECT_EQ(preview->GetRecords()->GetRecordCount(), project->FindSheet("N-DOORS")->PageCount());
    std::vector<std::string> rows;
    for (int i = 0; i < swap->FormGet()->ListGet()->GetCount(); ++i)
        rows.push_back(swap->FormGet()->ListGet()->RowGet(i)->m_defn->DefID.str());
    EXPECT_EQ(rows, (std::vector<std::string>{"P-MAT", "P-HW", "P-MFG"}));
    ASSERT_TRUE(WaitUntil([&] { return swap->FormGet()->ListGet()->RequestGet() == 0; }));
    PumpMessages();
    w->m_root->RecalcLayout();
    w->m_root->Invalidate();
    PumpMessages();
    SavePng(w->m_hWnd, "catalog-window");
    ClickRow(openings);
    EXPECT_EQ(swap->m_state, CRGuiCatSwap::STATE_EMPTY);
    EXPECT_EQ(swap->GetCount(), 0);
}

TEST_F(CatalogWindows, SpecificationWindowTitleMasksThePassword)
{
    struct Case {
        const char* name;
        const char* url;
        const char* title;
    } cases[] = {
        {"no address: the title alone", "", "QRV Specifications"},
        {"an address with the password", "/app/ARCH/logon.do?value(username)=ann&value(password)=ann-secret&value(tab)="
         "preview-spec&value(snID)=N-DOORS&value(pageSequence)=1&value(projectName)=Tower",
         "/app/ARCH/logon.do?value(username)=ann&value(password)=***&value(tab)=preview-spec&value(snID)=N-DOORS&value("
         "pageSequence)=1&value(projectName)=Tower"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = *c.url ? server->Url(c.url) : "";
        const std::string title = *c.url ? "QRV Specifications - " + server->Url(c.title) : c.title;
        CQrvDlgAdv* w = Keep(CQrvDlgAdv::CreateSpecifications(project, url.c_str(), nullptr));
        ASSERT_NE(w, nullptr);
        PumpMessages();
        EXPECT_EQ(Title(w), title);
        EXPECT_EQ(Title(w).find("ann-secret"), std::string::npos);
        auto* view = dynamic_cast<CRGuiHtml*>(w->m_root->GetChild(0));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(std::string(view->m_url.GetString()), url) << "only the navigation carries the password";
        if (!url.empty()) {
            ASSERT_NE(view->m_view, nullptr);
            ASSERT_TRUE(view->m_view->WaitForDocument(view->m_view->GetNavigation(), 30000));
            ASSERT_TRUE(WaitUntil([&] { return !Requests("value(tab)=preview-spec").empty(); }));
            EXPECT_EQ(Requests("value(tab)=preview-spec").size(), 1u);
            SavePng(w->m_hWnd, "spec-page-window");
        }
    }
}

TEST_F(CatalogWindows, SpecificationMenuNeedsCompleteProjectInformation)
{
    CQrvProjInfo info = *project->GetProjInfo();
    info.ProjNum.Empty();
    project->SetProjInfo(&info);
    // Cancelled: no window.
    ui.messageBox("You must complete the project information before spec generation", IDOK);
    ui.dialogAs<CQrvDlgProject>(518, "Project Information", [](CQrvDlgProject& d) { CancelProject(d); });
    EXPECT_EQ(CQrvDlgAdv::CreateSpecificationsMenu(project, nullptr), nullptr);

    // Completed: the changed worksheet is uploaded, then the window opens.
    ASSERT_NE(Doors(), nullptr);
    CQrvSheetPage* page = project->NewPage("N-DOORS", nullptr);
    ASSERT_NE(page, nullptr);
    ui.messageBox("You must complete the project information before spec generation", IDOK);
    ui.dialogAs<CQrvDlgProject>(518, "Project Information",
                                [](CQrvDlgProject& d) { SubmitProject(d, "Tower", "T-1", "ARCH"); });
    const size_t uploads = Requests("POST /app/ARCH/lumo.do").size();
    CQrvDlgAdv* w = Keep(CQrvDlgAdv::CreateSpecificationsMenu(project, nullptr));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Requests("POST /app/ARCH/lumo.do").size(), uploads + 1);
    EXPECT_EQ(Title(w), "QRV Specifications");
    PumpMessages();
    auto* view = FindWidget<CRGuiHtml>(w->m_root);
    auto* tree = FindWidget<CRGuiListDivTree>(w->m_root);
    ASSERT_TRUE(view && tree);
    EXPECT_EQ(tree->GetMode(), CRGuiListDivTree::MODE_SPECS);
    ASSERT_NE(view->m_view, nullptr) << "made at the first paint";

    // A worksheet clicked in the tree: the portal's preview page of it.
    if (!Row(tree, "Doors"))
        ClickRow(Row(tree, "Openings"));
    ASSERT_NE(Row(tree, "Doors"), nullptr);
    const int before = view->m_view->GetNavigation();
    ClickRow(Row(tree, "Doors"));
    EXPECT_NE(view->m_url.Find("value(tab)=preview-spec"), -1);
    EXPECT_NE(view->m_url.Find("value(snID)=N%2DDOORS"), -1) << view->m_url.GetString();
    ASSERT_GT(view->m_view->GetNavigation(), before) << "the click navigates";
    // The page may well have completed while the click was handled: the wait is for it.
    ASSERT_TRUE(view->m_view->WaitForDocument(view->m_view->GetNavigation(), 30000));
    EXPECT_FALSE(Requests("value(tab)=preview-spec").empty());
    EXPECT_EQ(Requests("value(password)=***").size(), Requests("value(password)=").size()) << "masked in the log";
    PumpMessages();
    SavePng(w->m_hWnd, "spec-menu-window");
    // No worksheet (a division): an empty page.
    CRGuiVisitorQrvWksSel none(tree, project, nullptr);
    w->m_root->Accept(&none);
    EXPECT_STREQ(view->m_url, "");
    EXPECT_STREQ(view->m_view->GetLocationURL(), "about:blank");
}

} // namespace
} // namespace vt::ui::test

// CRGuiListPropPortal_test.cpp: the page property list against the loopback portal, on a
// catalogue of its own (worksheet N-FRAMES: a filtering material, a manufacturer list, a product
// list filtered by the material, a product list the portal does not send, a boolean): rows
// loading, then filled on the user-interface thread only; a typed filter value re-requests and
// only the second reply reaches the list, also when the first one is slow; a list destroyed
// with a request on its way; "View Catalog" (its two messages and the manufacturer download).
#include "ui/tests/ListPropFixture.h"

#include "ui/CQrvDlgCatalog.h"
#include "ui/CQrvDlgOptImg.h"
#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiCatCont.h"
#include "ui/CRGuiCatProd.h"
#include "ui/CRGuiComboProp.h"
#include "ui/CRGuiEdDropProp.h"
#include "ui/CRGuiEditProp.h"

#include "datastore/CQrvList.h"
#include "portal/CQrvWebDlg.h"
#include "testing/Guard.h"
#include "testing/PortalSinks.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace vt::ui::test {
namespace {

const char* kCatalogue = R"(<?xml version="1.0" encoding="UTF-8"?>
<pmcatalog activeSystem="ARCH" catalogDate="2026-01-15T09:00:00Z" catalogName="Frames" defaultSystemCode="ARCH"
           formatVersion="3" idPrefix="FR" imageBaseURI="catalog_images/" usage="test">
  <pmbreakdown>
    <system sysID="ARCH" desc="Architecture">
      <root snID="R-ARCH" name="Architecture" type="root" title="Architecture">
        <children>
          <node snID="N-FRAMES" name="Frames" type="worksheet" title="Frame schedule" instance="true">
            <propList>
              <propDefn propDefnID="P-FR-MARK" name="Mark" mutab="required"/>
              <propDefn propDefnID="P-FR-MAT" name="Material" productDesc="Material" pmFilter="true"/>
              <propDefn propDefnID="P-FR-MFG" name="Manufacturer" listType="mfg" listREF="L-FR-MFG" pmSel="SUB"/>
              <propDefn propDefnID="P-FR-PROD" name="Product" listType="product" listREF="L-FR-PROD" mutab="required"/>
              <propDefn propDefnID="P-FR-KIT" name="Kit" listType="product" pmSel="xSUB"/>
              <propDefn propDefnID="P-FR-FIRE" name="Fire rated" dataType="boolean"/>
            </propList>
          </node>
        </children>
      </root>
    </system>
    <system sysID="INT" desc="Interiors">
      <root snID="R-INT" name="Interiors" type="root" title="Interiors"/>
    </system>
  </pmbreakdown>
  <globalList>
    <function functionID="F-FR" title="Frames">
      <list listID="L-FR-MFG" title="Frame makers">
        <item l="Doorworks" v="M-DOORWORKS"/>
        <item l="Glassline" v="M-GLASSLINE"/>
      </list>
      <list listID="L-FR-PROD" title="Frame products">
        <item l="F-100" v="F-100" filter="Material:Wood"/>
        <item l="F-200" v="F-200" filter="Material:Steel"/>
        <item l="F-300" v="F-300" filter="Material:Steel"/>
      </list>
    </function>
  </globalList>
  <manufacturer>
    <mfg mfgID="M-DOORWORKS" name="Doorworks">
      <pmdata>
        <pmgroup pmgroupID="G-FR" desc="Frames" type="frame">
          <product>
            <pmn pmnID="PM-F100" model="F-100">
              <prop propID="V-F100-M" name="Material" desc="Material" dispValue="Wood"/>
            </pmn>
          </product>
          <systemMapping><map snREF="N-FRAMES"/></systemMapping>
        </pmgroup>
      </pmdata>
    </mfg>
  </manufacturer>
</pmcatalog>
)";

// Counts the replies that reach the list.
class CountingList : public CRGuiListProp {
public:
    using CRGuiListProp::CRGuiListProp;
    void OnDynListLoaded(CQrvMemRoot* reply) override
    {
        ++replies;
        ++delivered;
        CRGuiListProp::OnDynListLoaded(reply);
    }
    int replies = 0;
    static inline int delivered = 0; // outlives the lists
};

std::vector<std::string> Labels(const CQrvList* list)
{
    std::vector<std::string> out;
    for (int i = 0; list && i < list->GetCount(); ++i)
        out.push_back(list->GetAt(i)->Label.GetString());
    return out;
}

class ListPropPortal : public ListPropTest {
protected:
    void SetUp() override
    {
        ListPropTest::SetUp();
        data = std::make_unique<vt::testing::TempDir>();
        std::ofstream(data->path() + "/catalogue.xml") << kCatalogue;
        for (const char* f : {"accounts.xml", "projects.xml"}) {
            std::ifstream in(vt::testing::SourceFile(std::string("portal/server/catalogue/") + f));
            std::ofstream(data->path() + "/" + f) << in.rdbuf();
        }
        StartPortal({"--data", data->path()});
        ExpectProgress();
        {
            CQrvResourceGuard guard(GetResourceModule());
            ASSERT_TRUE(WebQueGet()->UserDiscover());
        }
        frames = MakeSheet(project, "N-FRAMES", "Frames");
        AddDefns(frames, {
                             {"P-FR-MARK", "Mark", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_REQD, ""},
                             {"P-FR-MAT", "Material", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, "", "true", "Material"},
                             {"P-FR-MFG", "Manufacturer", QRV_DT_STRING, QRV_LT_MFG, QRV_MU_EDIT, "SUB"},
                             {"P-FR-PROD", "Product", QRV_DT_STRING, QRV_LT_PRODUCT, QRV_MU_REQD, ""},
                             {"P-FR-KIT", "Kit", QRV_DT_STRING, QRV_LT_PRODUCT, QRV_MU_EDIT, "xSUB"},
                             {"P-FR-FIRE", "Fire rated", QRV_DT_BOOLEAN, QRV_LT_NONE, QRV_MU_EDIT, ""},
                         });
        framePage = frames->PageNew(QRV_PAGE_MANUAL);
        framePage->PropValGetAdd("P-FR-MARK", TRUE)->Value = "FR-1";
        ASSERT_TRUE(ProjDBaseGet()->PagePut(framePage));
    }
    // The fetch.do requests the portal answered so far.
    size_t Fetches() { return Requests("GET /portal/ARCH/fetch.do").size(); }
    // Waits (the guard of Guard.h at most) until the portal answered n fetch.do requests (it
    // logs each before its reply goes out); true when it did.
    bool WaitForFetches(size_t n)
    {
        for (const auto until = vt::testing::GuardDeadline(); Fetches() < n && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Fetches() >= n;
    }
    // Waits (the guard of Guard.h at most, handling messages) until n fetch.do requests reached
    // the portal.
    bool WaitForArrivals(int n)
    {
        return vt::testing::PumpUntil([&] { return server->Arrived(kFetch) >= n; });
    }
    static constexpr const char* kFetch = "/portal/ARCH/fetch.do";
    CRGuiEdDropProp* MfgEditor() { return dynamic_cast<CRGuiEdDropProp*>(RowOf("P-FR-MFG")->EditorGet()); }
    CRGuiComboProp* ProdEditor() { return dynamic_cast<CRGuiComboProp*>(RowOf("P-FR-PROD")->EditorGet()); }

    std::unique_ptr<vt::testing::TempDir> data;
    CQrvSheet* frames = nullptr;
    CQrvSheetPage* framePage = nullptr;
};

TEST_F(ListPropPortal, RowsLoadThenTakeTheirListsOnTheUserInterfaceThread)
{
    auto* counting = new CountingList(project);
    MakeWindow(700, 260, counting);
    ASSERT_TRUE(server->Control(std::string("/_control/rule?path=") + kFetch + "&action=hold"));
    list->SetPage(framePage, frames);
    const long long ticket = list->RequestGet();
    EXPECT_NE(ticket, 0);
    struct Case {
        const char* id;
        BOOL loading;
    } before[] = {{"P-FR-MARK", FALSE}, {"P-FR-MAT", FALSE}, {"P-FR-MFG", TRUE}, {"P-FR-PROD", TRUE}, {"P-FR-KIT", TRUE}};
    for (const Case& c : before) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(RowOf(c.id)->IsLoading(), c.loading);
    }
    EXPECT_EQ(RowOf("P-FR-MFG")->OptionListGet(), nullptr) << "no list while loading";
    Layout();
    Keep("listprop-loading");
    // The reply is sent, but no row takes it before the user-interface thread runs.
    ASSERT_TRUE(server->Release(kFetch));
    ASSERT_TRUE(WaitForFetches(1));
    EXPECT_EQ(counting->replies, 0);
    EXPECT_TRUE(RowOf("P-FR-MFG")->IsLoading());
    ASSERT_TRUE(vt::testing::PumpUntil([&] { return counting->replies == 1; }));
    PumpMessages();
    EXPECT_EQ(list->RequestGet(), 0) << "a finished request is forgotten";
    EXPECT_FALSE(RowOf("P-FR-MFG")->IsLoading());
    EXPECT_FALSE(RowOf("P-FR-PROD")->IsLoading());
    EXPECT_TRUE(RowOf("P-FR-KIT")->IsLoading()) << "a list the reply lacks stays loading";
    EXPECT_EQ(RowOf("P-FR-KIT")->OptionListGet(), nullptr);
    EXPECT_EQ(Labels(RowOf("P-FR-MFG")->OptionListGet()), (std::vector<std::string>{"Doorworks", "Glassline"}));
    EXPECT_EQ(Labels(RowOf("P-FR-PROD")->OptionListGet()), (std::vector<std::string>{"F-100", "F-200", "F-300"}));
    EXPECT_EQ(Requests("idref=N%2DFRAMES").size(), 1u) << ::testing::PrintToString(Requests("fetch.do"));
    Keep("listprop-loaded");
}

TEST_F(ListPropPortal, ATypedFilterValueRequestsAgainAndOnlyTheSecondReplyArrives)
{
    auto* counting = new CountingList(project);
    MakeWindow(700, 260, counting);
    list->SetPage(framePage, frames);
    ASSERT_TRUE(vt::testing::PumpUntil([&] { return counting->replies == 1; }));
    PumpMessages();
    // A first re-request held at the portal, then a second one before it answers.
    const int arrived = server->Arrived(kFetch);
    ASSERT_TRUE(server->Control(std::string("/_control/rule?path=") + kFetch + "&action=hold"));
    CRGui* material = RowOf("P-FR-MAT")->EditorGet();
    panel->changes.clear();
    ClickOn(material);
    for (char ch : std::string("Wood"))
        CharInput(ch);
    KeyInput(VK_TAB, true);
    KeyInput(VK_TAB, false);
    PumpMessages();
    EXPECT_STREQ(list->PageGet()->ValueGet("P-FR-MAT"), "Wood");
    const long long first = list->RequestGet();
    EXPECT_NE(first, 0);
    EXPECT_TRUE(RowOf("P-FR-PROD")->IsLoading());
    ASSERT_FALSE(panel->changes.empty());
    EXPECT_EQ(panel->changes.back(), 1) << "a filtering value tells its change with 1";
    // Typing into another field requests nothing.
    const size_t fetches = Fetches();
    ClickOn(RowOf("P-FR-MARK")->EditorGet());
    CharInput('X');
    KeyInput(VK_TAB, true);
    KeyInput(VK_TAB, false);
    PumpMessages();
    EXPECT_STREQ(list->PageGet()->ValueGet("P-FR-MARK"), "X");
    EXPECT_EQ(list->RequestGet(), first) << "the mark filters nothing";
    // The material again (a click selects its text): a second request cancels the first.
    ASSERT_TRUE(WaitForArrivals(arrived + 1)) << "the first request is at the portal";
    ClickOn(material);
    for (char ch : std::string("Steel"))
        CharInput(ch);
    KeyInput(VK_TAB, true);
    KeyInput(VK_TAB, false);
    PumpMessages();
    EXPECT_STREQ(list->PageGet()->ValueGet("P-FR-MAT"), "Steel");
    EXPECT_NE(list->RequestGet(), first);
    ASSERT_TRUE(server->Release(kFetch));
    ASSERT_TRUE(WaitForFetches(fetches + 2)) << "the portal answered both";
    ASSERT_TRUE(vt::testing::PumpUntil([&] { return counting->replies >= 2; }));
    ASSERT_TRUE(vt::testing::QueueServed()); // the first reply, were it delivered, has come by now
    EXPECT_EQ(counting->replies, 2) << "the cancelled reply never reached the list";
    EXPECT_EQ(Labels(RowOf("P-FR-PROD")->OptionListGet()), (std::vector<std::string>{"F-200", "F-300"}));
    EXPECT_EQ(Requests("v[0]=Steel").size(), 1u);
}

TEST_F(ListPropPortal, AListDestroyedWithARequestOnItsWayIsNeverCalled)
{
    auto* counting = new CountingList(project);
    MakeWindow(700, 260, counting);
    const int arrived = server->Arrived(kFetch);
    ASSERT_TRUE(server->Control(std::string("/_control/rule?path=") + kFetch + "&action=hold"));
    list->SetPage(framePage, frames);
    EXPECT_NE(list->RequestGet(), 0);
    ASSERT_TRUE(WaitForArrivals(arrived + 1)) << "the download under way";
    CountingList::delivered = 0;
    panel->RemoveAt(0); // the list goes with its request pending
    list = nullptr;
    ASSERT_TRUE(server->Release(kFetch));
    ASSERT_TRUE(WaitForFetches(1));
    // The reply, were it delivered, has come by now: handed to the destroyed list it would be
    // a use after free.
    ASSERT_TRUE(vt::testing::QueueServed());
    EXPECT_EQ(CountingList::delivered, 0);
}

TEST_F(ListPropPortal, ViewCatalogChecksTheManufacturerThenDownloadsIt)
{
    MakeWindow(700, 260);
    list->SetPage(framePage, frames);
    ASSERT_TRUE(vt::testing::PumpUntil([&] { return !RowOf("P-FR-MFG")->IsLoading(); }));
    CRGuiLRowProp* mfg = RowOf("P-FR-MFG");
    // No manufacturer yet.
    ui.messageBox("You must select a manufacturer first", IDOK);
    ClickOn(mfg->CatButtonGet());
    // One typed by hand that the downloaded list does not hold.
    mfg->m_value->Value = "Acme";
    ui.messageBox("QRV has no qualifying products for manufacturer \"Acme\"", IDOK);
    ClickOn(mfg->CatButtonGet());
    EXPECT_TRUE(Requests("mfgName=").empty()) << "nothing downloaded for either";
    // A listed one is downloaded in the progress dialog; cancelled, and run to its end.
    mfg->m_value->Value = "Doorworks";
    CancelProgress();
    ClickOn(mfg->CatButtonGet());
    // Run to its end, the product chooser shows the manufacturer's products: closed by its
    // close box nothing changes; a card's "Select" stores the product's values into the rows
    // whose ProductDesc names them, reports 1 (a filtering value changed) and requests the
    // lists again. The manufacturer's document is freed on both paths (the leak check).
    for (bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "chosen" : "closed");
        ui.dialogAs<CQrvWebDlg>(IDD_QRV_WEBDLG, "", [](CQrvWebDlg& d) {
            EXPECT_TRUE(vt::testing::PumpUntil([&] { return d.GetStatusCode() >= CQrvWebDlg::STATUS_COMPLETE; }));
            PumpMessages();
        });
        ui.dialogAs<CQrvDlgCatalog>(IDD_QRV_CATALOG, "Product Catalog", [&](CQrvDlgCatalog& d) {
            CRGuiCatCont* view = d.ViewGet();
            ASSERT_TRUE(view && view->m_selectMode);
            ASSERT_EQ(view->CardCount(), 1);
            EXPECT_STREQ(view->CardGet(0)->m_title, "F-100");
            if (!choose) {
                d.SendMessage(WM_CLOSE, 0, 0);
                return;
            }
            RECT r;
            view->CardGet(0)->GetChild(CRGuiCatProd::CHILD_SELECT)->GetRect(&r);
            MouseInput(d.m_root->m_hWnd, WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            MouseInput(d.m_root->m_hWnd, WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            PumpMessages();
        });
        panel->changes.clear();
        const size_t fetches = Fetches();
        ClickOn(mfg->CatButtonGet());
        EXPECT_STREQ(list->PageGet()->ValueGet("P-FR-MFG"), "Doorworks");
        EXPECT_STREQ(list->PageGet()->ValueGet("P-FR-MAT"), choose ? "Wood" : "");
        // (The lists that follow may fill a field with a single item, which reports 0.)
        ASSERT_EQ(panel->changes.empty(), !choose);
        if (choose) {
            EXPECT_EQ(panel->changes.front(), 1);
        }
        if (choose) {
            WaitForFetches(fetches + 2); // the manufacturer, then the lists again
            EXPECT_GE(Fetches(), fetches + 2);
        }
    }
    EXPECT_GE(Requests("mfgName=Doorworks").size(), 2u);
}

} // namespace
} // namespace vt::ui::test

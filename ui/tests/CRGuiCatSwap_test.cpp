// CRGuiCatSwap_test.cpp: the catalogue browser against the loopback portal: the search form's
// row rules, its list requests (re-requested on value changes except from the last row, by
// "Clear All Fields", cancelled before a new worksheet's rows), "View Catalog" (its two
// messages, a cancelled and a failed download, success), the product view (states, cards and
// their line order, a second manufacturer replacing the first, "Select" adding a page, "Back"
// and the focus it restores), manufacturers posted and never taken over, and the product
// chooser dialog.
#include "ui/tests/CatalogData.h"
#include "ui/tests/CatalogFixture.h"
#include "ui/tests/ListPropFixture.h"

#include "ui/CQrvDlgCatalog.h"
#include "ui/CQrvDlgOptImg.h"
#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiBtnQrvNF.h"
#include "ui/CRGuiCatAttr.h"
#include "ui/CRGuiCatCont.h"
#include "ui/CRGuiCatContProp.h"
#include "ui/CRGuiCatLRowProp.h"
#include "ui/CRGuiCatListProp.h"
#include "ui/CRGuiCatProd.h"
#include "ui/CRGuiCatSwap.h"
#include "ui/CRGuiEdDropProp.h"
#include "ui/CRGuiImgQrv.h"
#include "widgets/CRGuiContV.h"
#include "widgets/CRGuiContVSB.h"

#include "datastore/CQrvList.h"
#include "portal/CQrvMemMfg.h"
#include "portal/CQrvWebDlg.h"

namespace vt::ui::test {
namespace {

// The worksheet's definitions as the catalogue has them.
const std::vector<DefnSpec>& DoorDefns()
{
    // The order matters. P-MARK is a required definition and gets no row, P-WIDTH does not filter
    // and gets none, and P-MFG ends the form, so P-PROD behind it gets none either. The vector is
    // static, so the returned reference stays valid.
    static const std::vector<DefnSpec> d = {
        {"P-MARK", "Mark", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_REQD, "", "true"},
        {"P-MAT", "Material", QRV_DT_STRING, QRV_LT_LOOKUP_SINGLE, QRV_MU_EDIT, "xSUB", "true", "Material"},
        {"P-HW", "Hardware", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, "#sub", "true", "Hardware"},
        {"P-WIDTH", "Width", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, "", "", "Width"},
        {"P-MFG", "Manufacturer", QRV_DT_STRING, QRV_LT_MFG, QRV_MU_EDIT, "SUB", "true"},
        {"P-PROD", "Product", QRV_DT_STRING, QRV_LT_PRODUCT, QRV_MU_EDIT, "", "true"},
    };
    return d;
}

// Sets up a portal and a "Doors" worksheet for each test. The browser is left to MakeBrowser,
// because one test puts a bare form on the root instead. RequestGet tells whether lists are still
// on their way, and Fetches what the portal has answered; the tests use the two together to tell a
// request not made from one whose reply was dropped.
class CatSwapTest : public CatalogTest {
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        StartCatalogPortal(kDoorsCatalogue);
        AddImage("swatch-wood.bmp", BmpBytes(120, 80, RGB(150, 100, 50), RGB(120, 80, 40)));
        AddImage("swatch-steel.bmp", BmpBytes(120, 80, RGB(160, 160, 170), RGB(110, 110, 120)));
        AddImage("logo-doorworks.bmp", BmpBytes(90, 40, RGB(20, 60, 160), RGB(230, 120, 20)));
        AddImage("door-f100.bmp", BmpBytes(70, 140, RGB(170, 120, 70), RGB(140, 95, 55)));
        project = MakeProject();
        sheet = MakeSheet(project, "N-DOORS", "Doors");
        AddDefns(sheet, DoorDefns());
        // AddDefns must have run before this lookup, since its result is used without a null
        // check.
        CQrvPropDefn* mat = sheet->PropDefnGet("P-MAT");
        mat->List = new CQrvList;
        // The picture's file name comes first, the value it stands for second.
        mat->List->ItemAdd("swatch-wood.bmp", "Wood");
        mat->List->ItemAdd("swatch-steel.bmp", "Steel");
    }
    void MakeBrowser(int cx = 900, int cy = 620)
    {
        // The browser starts without a worksheet, so a test calls SetSheet before it uses Form()
        // or RowOf().
        MakeRoot(cx, cy);
        swap = new CRGuiCatSwap(project);
        root->Add(swap);
        Layout();
    }
    void Layout()
    {
        // RecalcLayout sets the places at once, but painting waits for messages, so pixels and
        // pictures are valid after the pump.
        root->RecalcLayout();
        root->Invalidate();
        PumpMessages();
    }
    // Fetched anew at each call, so no test holds on to a list across a change of the browser.
    CRGuiCatListProp* Form() { return swap->FormGet()->ListGet(); }
    CRGuiCatLRowProp* RowOf(const char* id)
    {
        // Looks through the current rows and gives null for a definition without a row. Callers
        // use the result directly, so the id must be in the form. A row pointer must not be kept
        // across SetSheet, which replaces the rows.
        for (int i = 0; i < Form()->GetCount(); ++i)
            if (Form()->RowGet(i)->m_defn->DefID == id)
                return Form()->RowGet(i);
        return nullptr;
    }
    // Waits until the form's lists arrived.
    void ListsArrived()
    {
        // RequestGet is the number of the outstanding request, and 0 once its reply has been
        // handled or when none was sent, in which case this returns at once.
        ASSERT_TRUE(WaitUntil([&] { return Form()->RequestGet() == 0; }));
        PumpMessages();
    }
    // The manufacturer typed into its row, and "View Catalog" clicked with the download run
    // to its end.
    void ViewCatalog(const char* mfg)
    {
        // Set directly in the row's value, without a value-changed command, so no new list request
        // runs alongside the download.
        RowOf("P-MFG")->m_value->Value = mfg;
        // Registered first because ViewCatalog opens this dialog modally. The handler pumps until
        // the status is STATUS_COMPLETE or beyond.
        ui.dialogAs<CQrvWebDlg>(IDD_QRV_WEBDLG, "", [](CQrvWebDlg& d) {
            EXPECT_TRUE(vt::testing::PumpUntil([&] { return d.GetStatusCode() >= CQrvWebDlg::STATUS_COMPLETE; }));
            PumpMessages();
        });
        Form()->ViewCatalog(RowOf("P-MFG")); // the button may lie under a product view
        // The downloaded manufacturer is handed over by a posted command, so the product view
        // appears during this pump and not when ViewCatalog returns. The layout has to follow it.
        PumpMessages();
        Layout();
    }

    // The fetch.do requests the portal answered so far.
    size_t Fetches() { return Requests("GET /portal/ARCH/fetch.do").size(); }

    CQrvProject* project = nullptr;
    CQrvSheet* sheet = nullptr;
    // The root owns the browser once it has been added; deleting the root leaves this pointer
    // stale until the next MakeBrowser.
    CRGuiCatSwap* swap = nullptr;
};

// Describes a row by its id and, if it has a catalogue button, that button's caption: "P-MFG View
// Catalog", or plain "B" for a row without one.
std::vector<std::string> RowIds(CRGuiCatListProp* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->GetCount(); ++i) {
        CRGuiCatLRowProp* row = list->RowGet(i);
        std::string id = row->m_defn->DefID.GetString();
        if (row->CatButtonGet())
            id += std::string(" ") + row->CatButtonGet()->m_caption.GetString();
        out.push_back(id);
    }
    return out;
}

TEST_F(CatSwapTest, FormRowsFollowTheFilterAndSelectorRules)
{
    // One character before "sub", in either letter case, makes an option selector, so xSUB, #sub
    // and XSub give "Option Images" and the form goes on. SUB and xSUBX give "View Catalog" and
    // end it. That is why the fourth case asks for no lists: its manufacturer definition comes
    // after the end and gets no row.
    struct Case {
        const char* name;
        std::vector<DefnSpec> defns;
        std::vector<std::string> rows;
        bool request;
    } cases[] = {
        {"the worksheet: naming and unfiltered definitions left out, the manufacturer ends the form",
         DoorDefns(),
         {"P-MAT Option Images", "P-HW Option Images", "P-MFG View Catalog"},
         true},
        {"no catalogue list: no request",
         {{"A", "Mark", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_REQD, "", "true"},
          {"B", "Width", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, "", "true"}},
         {"B"},
         false},
        {"nothing filters: an empty form", {{"A", "Width", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, "", ""}}, {}, false},
        {"xSUBX is no option selector: it ends the form",
         {{"A", "Kind", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, "xSUBX", "true"},
          {"B", "Maker", QRV_DT_STRING, QRV_LT_MFG, QRV_MU_EDIT, "SUB", "true"}},
         {"A View Catalog"},
         false},
        {"a product list after an option selector asks for lists",
         {{"A", "Kind", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, "XSub", "true"},
          {"B", "Product", QRV_DT_STRING, QRV_LT_PRODUCT, QRV_MU_EDIT, "", "true"}},
         {"A Option Images", "B"},
         true},
    };
    // One browser serves all cases, so each SetSheet must also clear away the rows of the case
    // before.
    MakeBrowser();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQrvSheet* s = sheet;
        // The first case uses the fixture's worksheet, which already has its definitions. The
        // others get fresh ones, the first of them named N-CASE2 because n is raised inside the
        // test.
        if (n++ > 0) {
            s = MakeSheet(project, ("N-CASE" + std::to_string(n)).c_str(), "Case");
            AddDefns(s, c.defns);
        }
        swap->SetSheet(s);
        EXPECT_EQ(Form()->RequestGet() != 0, c.request); // before a reply can arrive
        Layout();
        EXPECT_EQ(swap->m_state, CRGuiCatSwap::STATE_FORM);
        EXPECT_EQ(RowIds(Form()), c.rows);
        EXPECT_EQ(swap->FormGet()->m_title, s->Name);
    }
}

TEST_F(CatSwapTest, ListsArriveAndValueChangesRequestThemAgainExceptFromTheLastRow)
{
    MakeBrowser();
    swap->SetSheet(sheet);
    auto* mfgEditor = dynamic_cast<CRGuiEdDropProp*>(RowOf("P-MFG")->EditorGet());
    ASSERT_NE(mfgEditor, nullptr);
    // Checked before messages are pumped, while the reply cannot have been handled yet.
    EXPECT_TRUE(mfgEditor->m_busy) << "loading until the reply";
    Layout();
    ListsArrived();
    EXPECT_FALSE(mfgEditor->m_busy);
    ASSERT_NE(mfgEditor->ListInUse(), nullptr);
    EXPECT_EQ(mfgEditor->ListInUse()->GetCount(), 2);
    Keep("catalog-form");

    // A new request needs both a nonzero argument and a row that is not the last, since the last
    // row has none after it to narrow down.
    struct Case {
        const char* name;
        const char* row;
        int arg;
        bool again;
    } cases[] = {
        {"a filtering value of the first row", "P-MAT", 1, true},
        {"the same with argument 0", "P-MAT", 0, false},
        {"the last row's value", "P-MFG", 1, false},
        {"the second row", "P-HW", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRGui* editor = RowOf(c.row)->EditorGet();
        ASSERT_TRUE(root->SetFocusWidget(editor, TRUE));
        // The previous ListsArrived left no request open, so a request made by the command shows
        // as a new, nonzero number.
        const long long before = Form()->RequestGet();
        // The form takes the command in every case, including those where it asks for nothing.
        EXPECT_TRUE(editor->OnCommand(RGC_VALUECHANGED, c.arg, 0)) << "handled by the form";
        EXPECT_EQ(Form()->RequestGet() != before && Form()->RequestGet() != 0, c.again);
        ListsArrived();
    }

    // "Clear All Fields": every value emptied, the first editor focused, the lists again.
    RowOf("P-MAT")->m_value->Value = "Wood";
    RowOf("P-MFG")->m_value->Value = "Doorworks";
    // The focus starts in the last row, so finding it in the first row afterwards shows that
    // clearing moved it.
    root->SetFocusWidget(RowOf("P-MFG")->EditorGet(), TRUE);
    // Counted before the click, so one more answered request proves that the lists were really
    // fetched and not merely marked as loading.
    const size_t fetches = Fetches();
    ClickOn(swap->FormGet()->GetChild(CRGuiCatContProp::CHILD_CLEAR));
    EXPECT_STREQ(RowOf("P-MAT")->m_value->Value, "");
    EXPECT_STREQ(RowOf("P-MFG")->m_value->Value, "");
    EXPECT_EQ(root->GetFocusWidget(), RowOf("P-MAT")->EditorGet());
    EXPECT_TRUE(WaitUntil([&] { return Fetches() > fetches; })) << "the lists asked for again";
    ListsArrived();

    // A form of one row: clearing it asks for nothing.
    CQrvSheet* one = MakeSheet(project, "N-ONE", "One");
    AddDefns(one, {{"B", "Maker", QRV_DT_STRING, QRV_LT_MFG, QRV_MU_EDIT, "SUB", "true"}});
    swap->SetSheet(one);
    // Opening the form asks for lists by itself; that request has to finish before the requests
    // are counted.
    ListsArrived();
    const size_t before = Fetches();
    ClickOn(swap->FormGet()->GetChild(CRGuiCatContProp::CHILD_CLEAR));
    EXPECT_EQ(Form()->RequestGet(), 0);
    // Gives an unwanted request time to reach the portal, without which the equal count below
    // would prove little.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Fetches(), before);
}

// Counts the replies that reach a form's list.
class CountingForm : public CRGuiCatListProp {
public:
    using CRGuiCatListProp::CRGuiCatListProp;
    // Counts the reply and then passes it on, so the form behaves as usual and its request number
    // returns to 0.
    void OnDynListLoaded(CQrvMemRoot* reply) override
    {
        ++calls;
        CRGuiCatListProp::OnDynListLoaded(reply);
    }
    // Shared by the class and not reset by a new form, so the test sets it to 0 before it starts.
    static inline int calls = 0;
};

TEST_F(CatSwapTest, ASecondWorksheetCancelsAStalledRequestBeforeItsRowsGo)
{
    MakeRoot(600, 400);
    auto* form = new CountingForm(project);
    root->Add(form);
    CountingForm::calls = 0;
    const std::string fetch = "/portal/ARCH/fetch.do";
    const int arrived = server->Arrived(fetch);
    // With this rule requests reach the portal but get no answer until Release. It must be in
    // force before SetSheet, which sends the first request at once.
    ASSERT_TRUE(server->Control("/_control/rule?path=" + fetch + "&action=hold"));
    form->SetSheet(sheet);
    const long long first = form->RequestGet();
    ASSERT_NE(first, 0);
    // Waits until the request is really at the portal, so that the second SetSheet cancels a
    // request in progress and not one still unsent.
    ASSERT_TRUE(WaitUntil([&] { return server->Arrived(fetch) > arrived; })) << "the first request is at the portal";
    CQrvSheet* other = MakeSheet(project, "N-OTHER", "Other");
    AddDefns(other, {{"B", "Maker", QRV_DT_STRING, QRV_LT_MFG, QRV_MU_EDIT, "SUB", "true"}});
    form->SetSheet(other); // the held reply of the first is cancelled, never delivered
    // The second request has its own number, which is how it is told apart from the cancelled one.
    EXPECT_NE(form->RequestGet(), first);
    ASSERT_TRUE(server->Release(fetch));
    ASSERT_TRUE(WaitUntil([&] { return form->RequestGet() == 0; }));
    // The portal has answered the cancelled request too, so a count of 1 below means that its
    // reply was dropped and not that it is still to come.
    ASSERT_TRUE(WaitUntil([&] { return Fetches() >= 2; })) << "the portal answered both";
    ASSERT_TRUE(Settle()); // the first reply, were it delivered, has come by now
    EXPECT_EQ(CountingForm::calls, 1) << "only the second worksheet's reply";
    root->RemoveAll(); // destroyed with nothing pending
}

// A field whose edit is invalid while `refuse` is set: it keeps the focus.
class Refusing : public CRGui {
public:
    // A tab stop, so that the tests can give it the focus.
    Refusing() { m_tabStop = TRUE; }
    void CalcSize(int, int) override
    {
        // A fixed 10 by 10, whatever is offered, so it takes up little room beside the browser.
        m_cx = 10;
        m_cy = 10;
    }
    BOOL CanLoseFocus() override { return !refuse; }
    BOOL refuse = FALSE;
};

TEST_F(CatSwapTest, ViewCatalogChecksDownloadsAndShowsTheManufacturer)
{
    MakeBrowser();
    swap->SetSheet(sheet);
    ListsArrived();
    CRGuiCatLRowProp* mfg = RowOf("P-MFG");
    // Each message box is announced before the click that raises it, because the click does not
    // return until the box is closed.
    ui.messageBox("You must select a manufacturer first", IDOK);
    ClickOn(mfg->CatButtonGet());
    // "Acme" is not among the manufacturers in the lists that arrived, so it is refused on the
    // spot; the check below finds no request that names a manufacturer.
    mfg->m_value->Value = "Acme";
    ui.messageBox("QRV has no qualifying products for manufacturer \"Acme\"", IDOK);
    ClickOn(mfg->CatButtonGet());
    EXPECT_TRUE(Requests("mfgName=").empty());

    // Cancelled (the reply held back at the portal until the cancel came), then failed: the
    // form stays.
    mfg->m_value->Value = "Doorworks";
    const std::string fetch = "/portal/ARCH/fetch.do";
    // Two different counts: `arrived` is for requests that reached the portal, `answered` for
    // those it has replied to. A held request raises the first but not yet the second.
    const int arrived = server->Arrived(fetch);
    const size_t answered = Fetches();
    ASSERT_TRUE(server->Control("/_control/rule?path=" + fetch + "&action=hold"));
    ui.dialog(IDD_QRV_WEBDLG, "", [&](const auto& r) {
        // Cancel is sent only after the request has arrived, so the download is stopped while it
        // waits for its reply.
        EXPECT_TRUE(WaitUntil([&] { return server->Arrived(fetch) > arrived; })) << "the request is at the portal";
        ::SendMessage(r.window, WM_COMMAND, IDCANCEL, 0);
    });
    ClickOn(mfg->CatButtonGet());
    PumpMessages();
    EXPECT_EQ(swap->m_state, CRGuiCatSwap::STATE_FORM);
    // The cancelled request answered before the next rule is set.
    ASSERT_TRUE(server->Release(fetch));
    ASSERT_TRUE(WaitUntil([&] { return Fetches() > answered; }));
    ASSERT_TRUE(server->Control("/_control/rule?path=" + fetch + "&action=status&status=500"));
    CloseWhenFailed();
    ClickOn(mfg->CatButtonGet());
    PumpMessages();
    EXPECT_EQ(swap->m_state, CRGuiCatSwap::STATE_FORM);
    // Neither the cancelled nor the failed download left a manufacturer waiting to be shown.
    EXPECT_EQ(swap->PendingCount(), 0u);

    // Success: the product view over the form, also while the focus lies outside the browser
    // (in the catalogue window the division tree shares the root).
    auto* elsewhere = new Refusing;
    // `refuse` is FALSE here, so this field gives up the focus when the product view asks for it.
    root->Add(elsewhere);
    Layout();
    ASSERT_TRUE(root->SetFocusWidget(elsewhere, TRUE));
    ViewCatalog("Doorworks");
    ASSERT_EQ(swap->m_state, CRGuiCatSwap::STATE_PRODUCTS);
    CRGuiCatCont* view = swap->ViewGet();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->m_mfg->name, "Doorworks");
    EXPECT_EQ(view->m_sheetId, "N-DOORS");
    // The form keeps the index of the row that asked for the catalogue; "Back" uses it to restore
    // the focus and then sets it to -1.
    EXPECT_EQ(Form()->m_remembered, mfg->m_index);

    // "Back" restores the focus to the manufacturer's editor.
    ClickOn(view->GetChild(CRGuiCatCont::CHILD_BACK));
    Layout();
    EXPECT_EQ(swap->m_state, CRGuiCatSwap::STATE_FORM);
    EXPECT_EQ(swap->ViewGet(), nullptr);
    EXPECT_EQ(root->GetFocusWidget(), mfg->EditorGet());
    EXPECT_EQ(Form()->m_remembered, -1);
}

TEST_F(CatSwapTest, ProductViewShowsCardsReplacesManufacturersAndAddsPages)
{
    MakeBrowser();
    swap->SetSheet(sheet);
    ListsArrived();
    // This manufacturer has one product and no contact address, so it differs from the second one
    // in both the card count and the logo's link.
    ViewCatalog("Glassline");
    CRGuiCatCont* view = swap->ViewGet();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->LogoGet()->m_link, "") << "no contact: a logo without a link";
    EXPECT_EQ(view->CardCount(), 1);

    // A second manufacturer replaces the first view (its document freed with it).
    ViewCatalog("Doorworks");
    // Fetched again because the old view is gone; the earlier pointer must not be used after the
    // replacement.
    view = swap->ViewGet();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->m_mfg->name, "Doorworks");
    EXPECT_STREQ(view->LogoGet()->m_link, "http://doorworks.test/contact");
    EXPECT_TRUE(static_cast<CRGuiBtnQrvNF*>(view->GetChild(CRGuiCatCont::CHILD_PRINT))->m_enabled);
    ASSERT_EQ(view->CardCount(), 2) << "the group without products adds none";
    CRGuiCatProd* f100 = view->CardGet(0);
    EXPECT_STREQ(f100->m_title, "F-100");
    std::vector<std::string> lines;
    // Joins label and value in the order shown. The cast is unchecked and relies on the card's
    // lines being CRGuiCatAttr widgets.
    for (int i = 0; i < f100->LinesGet()->GetCount(); ++i) {
        auto* line = static_cast<CRGuiCatAttr*>(f100->LinesGet()->GetChild(i));
        lines.push_back(std::string(line->GetLabel().GetString()) + " " + line->m_value->dispValue.GetString());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Colour: Natural oak, clear lacquer", "Finish: Primed",
                                                "Hardware: Lever set", "Material: Wood", "width: 900",
                                                "Width: 800 to 1000"}))
        << "sorted by label ignoring case; the product's line before the equal shared one";
    // The pictures arrive some time after the view is shown, so both are awaited before the image
    // is kept.
    ASSERT_TRUE(WaitUntil([&] { return f100->PictureGet()->ImageGet() && view->LogoGet()->ImageGet(); }));
    PumpMessages();
    Layout();
    Keep("catalog-products");

    // "Select" adds a manual page of the worksheet with the product's values.
    const int pages = sheet->PageCount();
    // A real click on the first card, F-100. The page it adds is the last of the worksheet and
    // carries that product's material and hardware.
    ClickOn(f100->GetChild(CRGuiCatProd::CHILD_SELECT));
    ASSERT_EQ(sheet->PageCount(), pages + 1);
    CQrvSheetPage* added = sheet->PageAt(sheet->PageCount() - 1);
    EXPECT_STREQ(added->ValueGet("P-MAT"), "Wood");
    EXPECT_STREQ(added->ValueGet("P-HW"), "Lever set");
    EXPECT_EQ(swap->m_state, CRGuiCatSwap::STATE_PRODUCTS) << "the view stays";
}

TEST_F(CatSwapTest, BackWaitsForAnInvalidEditAndRestoresTheFocus)
{
    MakeBrowser();
    swap->SetSheet(sheet);
    ListsArrived();
    ViewCatalog("Glassline");
    ASSERT_EQ(swap->m_state, CRGuiCatSwap::STATE_PRODUCTS);
    auto* field = new Refusing;
    root->Add(field);
    Layout();
    ASSERT_TRUE(root->SetFocusWidget(field, TRUE));
    // Set after the field has taken the focus; from here on it does not let go.
    field->refuse = TRUE;
    // The command goes straight to the view, so no mouse click disturbs the focus first. What
    // keeps the view open is the field's refusal alone.
    swap->ViewGet()->OnCommand(RGC_COMMAND, CRGuiCatCont::CMD_BACK, 0);
    PumpMessages();
    EXPECT_EQ(swap->m_state, CRGuiCatSwap::STATE_PRODUCTS) << "the invalid edit keeps the view";
    EXPECT_EQ(root->GetFocusWidget(), field);
    field->refuse = FALSE;
    // The same command again, with only `refuse` changed, now gets through.
    swap->ViewGet()->OnCommand(RGC_COMMAND, CRGuiCatCont::CMD_BACK, 0);
    PumpMessages();
    EXPECT_EQ(swap->m_state, CRGuiCatSwap::STATE_FORM);
    EXPECT_EQ(root->GetFocusWidget(), RowOf("P-MFG")->EditorGet()) << "back in the row that asked";
}

TEST_F(CatSwapTest, APostedManufacturerNobodyTakesIsFreed)
{
    struct Case {
        const char* name;
        int how; // 0 the worksheet goes, 1 a new worksheet, 2 the window goes
    } cases[] = {{"no worksheet any more", 0}, {"another worksheet", 1}, {"the root destroyed first", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the pass ends by deleting the root and destroying the
        // host window.
        MakeBrowser();
        swap->SetSheet(sheet);
        ListsArrived();
        // A downloaded manufacturer handed over and posted; the leak check frees nothing else.
        auto* mfg = new CQrvMemMfg;
        mfg->name = "Posted";
        // Hands the manufacturer over to the browser and posts the command that will show it. The
        // test does not delete it, so the browser must free it if it is never shown.
        swap->ShowLater(mfg, RowOf("P-MFG")->EditorGet());
        EXPECT_EQ(swap->PendingCount(), 1u);
        if (c.how == 0)
            swap->Clear();
        else if (c.how == 1)
            swap->SetSheet(sheet);
        // In the first two cases the waiting entry is dropped at once, before the posted command
        // runs. In the third nothing has happened yet, so it still counts 1.
        EXPECT_EQ(c.how == 2 ? 1u : 0u, swap->PendingCount());
        if (c.how == 2) {
            // The browser goes with the root while its command is still in the queue, so `swap`
            // must not be touched after this.
            delete root;
            root = nullptr;
        }
        PumpMessages(); // the posted command finds nothing to take
        // The root is null in the third case, where the browser cannot be asked any more.
        if (root) {
            EXPECT_EQ(swap->ViewGet(), nullptr);
            delete root;
            root = nullptr;
        }
        // Leaves no window behind for the next pass, which creates its own.
        host.DestroyWindow();
        PumpMessages();
    }
}

TEST_F(CatSwapTest, ProductChooserEndsWithTheChosenProductOnly)
{
    // The manufacturer as "View Catalog" of the page editor downloads it.
    CQrvMem* node = nullptr;
    {
        // The progress dialog's handling is arranged before DoModal starts the download.
        ExpectProgress();
        CQrvResourceGuard guard(GetResourceModule());
        CQrvWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemMfgPmGrp("N-DOORS", "Doorworks", "", "ARCH"), nullptr);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // Takes the result out of the dialog, so it outlives the dialog's destruction at the end
        // of this block.
        node = dlg.TakeResultNode();
    }
    auto* mfg = dynamic_cast<CQrvMemMfg*>(node);
    ASSERT_NE(mfg, nullptr);
    struct Case {
        const char* name;
        int action; // 0 "Select" on the second card, 1 close box, 2 Back/Print/Help then close
        INT_PTR result;
    } cases[] = {{"select", 0, IDOK}, {"closed", 1, IDCANCEL}, {"the band's buttons do nothing", 2, IDCANCEL}};
    // Waiting for the picture and saving the image happen in the first pass only; the later passes
    // go straight to their clicks.
    bool looked = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQrvResourceGuard guard(GetResourceModule());
        CQrvDlgCatalog dlg(nullptr);
        // The same manufacturer is given to three dialogs in turn, so a dialog must not free it
        // when it closes.
        dlg.Setup(project, mfg);
        ui.dialogAs<CQrvDlgCatalog>(IDD_QRV_CATALOG, "Product Catalog", [&](CQrvDlgCatalog& d) {
            CRGuiCatCont* view = d.ViewGet();
            ASSERT_EQ(view->CardCount(), 2);
            // Sends a mouse press and release at the widget's centre to the dialog's own root,
            // since the dialog has a separate widget tree.
            auto click = [&](CRGui* w) {
                RECT r;
                w->GetRect(&r);
                MouseInput(d.m_root->m_hWnd, WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                MouseInput(d.m_root->m_hWnd, WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                PumpMessages();
            };
            if (!looked) {
                EXPECT_TRUE(WaitUntil([&] { return view->CardGet(0)->PictureGet()->ImageGet() != nullptr; }));
                PumpMessages();
                SavePng(d.m_root->m_hWnd, "catalog-dialog");
                looked = true;
            }
            if (c.action == 0) {
                click(view->CardGet(1)->GetChild(CRGuiCatProd::CHILD_SELECT));
                // "Select" ends the dialog with IDOK, so the closing message at the end of the
                // handler is not sent in this case.
                return;
            }
            if (c.action == 2) {
                click(view->GetChild(CRGuiCatCont::CHILD_BACK));
                click(view->GetChild(CRGuiCatCont::CHILD_PRINT));
                click(view->GetChild(CRGuiCatCont::CHILD_HELP));
                EXPECT_TRUE(::IsWindow(d.m_hWnd));
                EXPECT_EQ(d.ViewGet(), view) << "the view stays";
                // Checked before the dialog closes, so it covers what the three clicks did and not
                // the effect of closing.
                EXPECT_EQ(d.m_product, nullptr);
            }
            d.SendMessage(WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        if (c.action == 0) {
            ASSERT_NE(dlg.m_product, nullptr);
            // The click went to card index 1, so the result must be F-200; F-100, on card 0, would
            // mean that the wrong card had answered.
            EXPECT_STREQ(dlg.m_product->model, "F-200");
        } else {
            EXPECT_EQ(dlg.m_product, nullptr);
        }
    }
    mfg->DeleteDocument(); // the caller's, on every path
}

} // namespace
} // namespace vt::ui::test

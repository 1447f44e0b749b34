// CQrvDlgOptImg_test.cpp: the option picture chooser (template 507) opened by a property row's
// "Option Images": the list's items in order with their pictures from the loopback portal,
// "Print" disabled, "Print" and "Help" doing nothing, "Select" giving IDOK and the item's index
// (the row stores that item's Label, not its picture name), the close box and Escape changing
// nothing.
#include "ui/tests/CatalogFixture.h"
#include "ui/tests/ListPropFixture.h"

#include "ui/CQrvDlgOptImg.h"
#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiBtnQrvNF.h"
#include "ui/CRGuiContOptImg.h"
#include "ui/CRGuiImgQrv.h"
#include "widgets/CRGuiContVSB.h"

#include "datastore/CQrvList.h"

namespace vt::ui::test {
namespace {

class OptImgTest : public CatalogTestOf<ListPropTest> {
protected:
    void SetUp() override
    {
        CatalogTestOf<ListPropTest>::SetUp();
        StartCatalogPortal();
        AddImage("swatch.bmp", BmpBytes(180, 120, RGB(200, 40, 40), RGB(40, 40, 200)));
        // A pick list whose items carry pictures, on a filtering selector of the worksheet.
        AddDefns(sheet, {{"P-COLOUR", "Colour", QRV_DT_STRING, QRV_LT_LOOKUP_SINGLE, QRV_MU_EDIT, "xSUB", "true"}});
        CQrvPropDefn* colour = sheet->PropDefnGet("P-COLOUR");
        colour->Order = 100;
        colour->List = new CQrvList;
        colour->List->ItemAdd("swatch.bmp", "Red and blue");
        colour->List->ItemAdd("door-flush.jpg", "Flush");
        colour->List->ItemAdd("window-casement.gif", "Casement");
        colour->List->ItemAdd("finish-oak.bmp", "Oak");
        MakeWindow(720, 420);
        list->SetPage(page, sheet);
        Layout();
    }
    // A click on a widget of a dialog's tree, and what follows handled.
    static void ClickIn(CRGuiRoot* r, CRGui* w)
    {
        RECT rect;
        w->GetRect(&rect);
        const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
        MouseInput(r->m_hWnd, WM_LBUTTONDOWN, x, y);
        MouseInput(r->m_hWnd, WM_LBUTTONUP, x, y);
        PumpMessages();
    }
    CRGuiLRowProp* Colour() { return RowOf("P-COLOUR"); }
};

TEST_F(OptImgTest, ItemsInListOrderWithTheirPicturesAndSelectStoresTheLabel)
{
    struct Case {
        const char* name;
        int select; // the item whose "Select" is clicked; -1 closes the dialog by its close box
        const char* value;
        std::vector<int> reported;
    } cases[] = {
        {"the first item: index 0, its Label", 0, "Red and blue", {1}},
        {"the third item", 2, "Casement", {1}},
        {"closed by the close box: nothing changes", -1, "Casement", {}},
    };
    bool looked = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->changes.clear();
        int chosen = -2;
        ui.dialogAs<CQrvDlgOptImg>(IDD_QRV_CATALOG, "Product Catalog", [&](CQrvDlgOptImg& d) {
            CRGuiContOptImg* cont = d.ContGet();
            ASSERT_EQ(cont->ListGet()->GetCount(), 4);
            const char* labels[] = {"Red and blue", "Flush", "Casement", "Oak"};
            for (int i = 0; i < 4; ++i)
                EXPECT_STREQ(cont->ItemGet(i)->m_item->Label, labels[i]);
            EXPECT_TRUE(WaitUntil([&] {
                for (int i = 0; i < 4; ++i)
                    if (!cont->ItemGet(i)->PictureGet()->ImageGet())
                        return false;
                return true;
            })) << "every picture arrived";
            PumpMessages();
            EXPECT_EQ(cont->ItemGet(0)->PictureGet()->m_cx, 180);
            auto* print = static_cast<CRGuiBtnQrvNF*>(cont->GetChild(CRGuiContOptImg::CHILD_PRINT));
            EXPECT_FALSE(print->m_enabled);
            EXPECT_STREQ(print->m_caption, "Print");
            if (!looked) {
                SavePng(d.m_root->m_hWnd, "optimg-dialog");
                looked = true;
            }
            // "Print" and "Help" leave the dialog as it is.
            ClickIn(d.m_root, print);
            ClickIn(d.m_root, cont->GetChild(CRGuiContOptImg::CHILD_HELP));
            EXPECT_TRUE(::IsWindow(d.m_hWnd));
            EXPECT_EQ(d.m_chosen, -1);
            if (c.select >= 0)
                ClickIn(d.m_root, cont->ItemGet(c.select)->GetChild(CRGuiItemOptImg::CHILD_SELECT));
            else
                d.SendMessage(WM_CLOSE, 0, 0);
            chosen = d.m_chosen;
        });
        ClickOn(Colour()->CatButtonGet());
        EXPECT_EQ(chosen, c.select);
        EXPECT_STREQ(list->PageGet()->ValueGet("P-COLOUR"), c.value);
        EXPECT_EQ(panel->changes, c.reported);
    }
}

// The chooser has no cancel button and leaves the focus in its widget tree, where no widget
// holds it: Escape ends it with IDCANCEL, and nothing is chosen.
TEST_F(OptImgTest, EscapeEndsItCancelledWithNothingChosen)
{
    panel->changes.clear();
    bool inTree = false, open = true;
    int result = 0, chosen = -2;
    ui.dialogAs<CQrvDlgOptImg>(IDD_QRV_CATALOG, "Product Catalog", [&](CQrvDlgOptImg& d) {
        PumpMessages();
        inTree = ::GetFocus() == d.m_root->m_hWnd;
        Key(VK_ESCAPE);
        open = ::IsWindow(d.m_hWnd) && d.ContinueModal();
        result = d.m_nModalResult;
        chosen = d.m_chosen;
    });
    ClickOn(Colour()->CatButtonGet());
    EXPECT_TRUE(inTree);
    EXPECT_FALSE(open) << "Escape ended it";
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(chosen, -1);
    EXPECT_STREQ(list->PageGet()->ValueGet("P-COLOUR"), "");
    EXPECT_TRUE(panel->changes.empty());
}

TEST_F(OptImgTest, NoDialogWhileTheListIsMissingOrEmpty)
{
    CQrvPropDefn* colour = sheet->PropDefnGet("P-COLOUR");
    colour->List->ItemsClear();
    ClickOn(Colour()->CatButtonGet()); // an unexpected dialog would fail the test
    delete colour->List;
    colour->List = nullptr;
    list->SetPage(page, sheet);
    Layout();
    ClickOn(Colour()->CatButtonGet());
    EXPECT_STREQ(list->PageGet()->ValueGet("P-COLOUR"), "");
}

} // namespace
} // namespace vt::ui::test

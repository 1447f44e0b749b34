// CQRVButtonList_test.cpp: a document's plug-in panes: the six made in their order with their
// texts, once; the lookups by pane id; and taking them off the bar, where another
// application's pane stays.
#include "cad/CQRVButtonList.h"

#include "cad/tests/DrawingHost.h"
#include "platform/host/AcApStatusBar.h"
#include "testing/RecordingAppServices.h"

namespace {

// Each test builds a CQRVButtonList on the current document, lets CreatePanes put the plug-in's
// panes on that document's status bar, and compares the list with the bar. List position, bar
// position and pane id are three different numbers, and much of the checking is about keeping them
// apart. The recording services note the calls the panes make while they are created. The bar
// belongs to the document, so each test that makes panes ends by removing them.
class PaneList : public DrawingHost {
protected:
    AcApStatusBar* bar() const { return cur()->drawingStatusBar(); }
    vt::testing::RecordingAppServices services;
};

TEST_F(PaneList, SixPanesAreMadeOnceInTheirOrderWithTheirTexts)
{
    CQRVButtonList list(cur());
    // Set beforehand, so that the 0 found afterwards shows CreatePanes resetting it.
    list.treeShown = 1;
    ASSERT_TRUE(list.CreatePanes());
    EXPECT_EQ(list.treeShown, 0);
    EXPECT_EQ(list.statusBarReady, 1);
    struct Row {
        int id;
        const char* tooltip;
        const char* text;
        const char* widthText;
        bool visible;
    };
    // Listed in order of creation, which is not the order of the ids: id 11 stands at index 2,
    // before id 9 at index 3.
    const Row rows[] = {
        {0, "Toggle QRV", "QRV off", "QRV", true},
        {8, "Catalogue", "Catalogue", "Catalogue", false},
        {11, "WorkSheet", "WorkSheet", "WorkSheet", false},
        {9, "Schedule", "Schedule", "Schedule", false},
        {10, "Specifications", "Specifications", "Specifications", false},
        {123, "Toggle QRV Keynotes", "QRVNotes", "QRVNotes", false},
    };
    ASSERT_EQ(list.GetSize(), 6);
    ASSERT_EQ(bar()->GetPaneCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(rows[i].text);
        CTessaplanButton* pane = list[i];
        EXPECT_EQ(bar()->GetPane(i), pane);
        EXPECT_EQ(pane->paneId, rows[i].id);
        EXPECT_EQ(pane->kind, i == 0 ? 1 : 0);
        EXPECT_EQ(pane->on, 0);
        EXPECT_EQ(pane->GetToolTipText(), rows[i].tooltip);
        EXPECT_EQ(pane->GetText(), rows[i].text);
        // The minimum width is measured from its own text: the master pane shows "QRV off" but is
        // measured by "QRV".
        EXPECT_EQ(pane->GetMinWidth(), bar()->GetTextWidth(rows[i].widthText));
        EXPECT_GT(pane->GetMinWidth(), 0);
        EXPECT_EQ(pane->IsVisible() != FALSE, rows[i].visible);
        EXPECT_TRUE(pane->IsEnabled());
        EXPECT_EQ(pane->GetStyle(), 2);
    }
    EXPECT_NE(dynamic_cast<CCatalogueButton*>(list[1]), nullptr);
    EXPECT_NE(dynamic_cast<CWorkSheetButton*>(list[2]), nullptr);
    EXPECT_NE(dynamic_cast<CScheduleButton*>(list[3]), nullptr);
    EXPECT_NE(dynamic_cast<CSpecsButton*>(list[4]), nullptr);
    EXPECT_NE(dynamic_cast<CTreeButton*>(list[5]), nullptr);
    CQRVButton* master = list.MasterButton();
    ASSERT_EQ(master, list[0]);
    EXPECT_EQ(master->statusBar, bar());
    EXPECT_EQ(master->index, 0);
    // Each new pane hides the keynote tree.
    EXPECT_EQ(services.calls, std::vector<std::string>(6, "ShowKeynoteTree 0"));

    EXPECT_FALSE(list.CreatePanes()) << "made once";
    EXPECT_EQ(bar()->GetPaneCount(), 6);
    // The bar outlives the list, so the panes come off before the list goes out of scope.
    list.RemovePanes();
}

TEST_F(PaneList, PanesFollowAnotherApplicationsPaneAndRemovingLeavesIt)
{
    AcPane other;
    other.SetText("Other");
    bar()->Add(&other);
    CQRVButtonList list(cur());
    ASSERT_TRUE(list.CreatePanes()) << "another application's pane does not stop ours";
    ASSERT_EQ(bar()->GetPaneCount(), 7);
    // The index is the place on the bar, not in the list: the other pane holds 0, so the first of
    // ours gets 1.
    EXPECT_EQ(list.MasterButton()->index, 1);
    const int updates = bar()->vtUpdates();
    list.RemovePanes();
    EXPECT_EQ(bar()->GetPaneCount(), 1);
    EXPECT_EQ(bar()->GetPane(0), &other);
    EXPECT_EQ(bar()->vtUpdates(), updates + 1) << "one update for the six";
    EXPECT_EQ(list.GetSize(), 0);
    EXPECT_EQ(list.FindButton(0), nullptr);
    // Removal empties the list, and with that the refusal to make the panes a second time ends.
    ASSERT_TRUE(list.CreatePanes()) << "made again after removal";
    EXPECT_EQ(bar()->GetPaneCount(), 7);
    list.RemovePanes();
    // The bar holds a pointer to this local pane, which must be gone from it before the test
    // returns.
    bar()->Remove(&other);
}

TEST_F(PaneList, LookupsByPaneId)
{
    CQRVButtonList list(cur());
    // -1 stands for no such pane, apart from 0 for a pane that is off.
    EXPECT_EQ(list.IsButtonOn(123), -1) << "no panes yet";
    EXPECT_EQ(list.MasterButton(), nullptr);
    ASSERT_TRUE(list.CreatePanes());
    const int updates = bar()->vtUpdates();

    EXPECT_EQ(list.FindButton(11), list[2]);
    EXPECT_EQ(list.FindButton(7), nullptr);
    EXPECT_EQ(list.IsButtonOn(7), -1);
    EXPECT_EQ(list.SetButtonOn(7), 0);
    EXPECT_EQ(list.SetButtonOff(7), 0);
    EXPECT_EQ(bar()->vtUpdates(), updates) << "an unknown id changes nothing";
    // An id that is not found must not fall through to some other pane, so each one is checked for
    // its off state.
    for (int i = 0; i < list.GetSize(); ++i) {
        EXPECT_EQ(list[i]->on, 0);
        EXPECT_EQ(list[i]->GetStyle(), 2);
    }

    EXPECT_EQ(list.SetButtonOn(123), TRUE);
    EXPECT_EQ(list.IsButtonOn(123), 1);
    // The style follows the flag: 8 while the pane is on, 2 while it is off.
    EXPECT_EQ(list[5]->GetStyle(), 8);
    EXPECT_EQ(bar()->vtUpdates(), updates + 1);
    EXPECT_EQ(list.IsButtonOn(0), 0) << "only that pane";
    EXPECT_EQ(list.SetButtonOff(123), TRUE);
    EXPECT_EQ(list.IsButtonOn(123), 0);
    EXPECT_EQ(list[5]->GetStyle(), 2);
    list.RemovePanes();
}

} // namespace

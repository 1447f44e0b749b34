// CTessaplanButton_test.cpp: clicks on the plug-in's panes through the host: the master pane
// switching the data manager, the other panes and the menu on and off (and never a pane of
// another application), the keynote-tree pane, and the panel panes' commands.
#include "cad/CTessaplanButton.h"

#include "cad/CQRVButtonList.h"
#include "cad/tests/DrawingHost.h"
#include "platform/host/AcApStatusBar.h"
#include "platform/host/AcadWinApp.h"
#include "platform/host/aced.h"
#include "testing/RecordingAppServices.h"

namespace {

using Calls = std::vector<std::string>;

// Clicks are sent through the host's command line, so they take the host's route to the pane under
// test. The master pane switches itself, the plug-in's other panes and the menu, and runs a
// data-manager command; the tree pane asks the services to show or hide the tree; the panel panes
// only run their commands. Results are read from the panes, the menu bar and the calls noted by
// the recording services. Make has to come before any click on our panes.
class PaneClicks : public DrawingHost {
protected:
    void SetUp() override
    {
        DrawingHost::SetUp();
        list = std::make_unique<CQRVButtonList>(cur());
    }
    void TearDown() override
    {
        // The panes leave the bar while the document still exists; the host is torn down after
        // that.
        list->RemovePanes();
        list.reset();
        DrawingHost::TearDown();
    }
    void Make()
    {
        // A failed assertion here leaves only this helper, and the calling test would go on.
        ASSERT_TRUE(list->CreatePanes());
        // Creating the panes records calls of its own, one "ShowKeynoteTree 0" for each, which
        // would spoil the comparisons.
        services.calls.clear();
    }
    AcApStatusBar* bar() const { return cur()->drawingStatusBar(); }
    // The index is a place on the status bar, counting panes of other applications, not a place in
    // the list.
    void Click(int index) { run("VTPANE " + std::to_string(index) + " \n"); }
    // Whether the "QRV" pop-up is in the menu bar, and its item count (-1: no pop-up).
    static int QrvItemsOnMenuBar()
    {
        vt::host::AcadMenuBar* menuBar = acedGetAcadWinApp()->GetAcadApplication()->MenuBar();
        for (int32_t i = 0; i < menuBar->Count(); ++i)
            if (menuBar->Item(i)->Name() == "QRV") return menuBar->Item(i)->Count();
        return -1;
    }

    vt::testing::RecordingAppServices services;
    std::unique_ptr<CQRVButtonList> list;
};

TEST_F(PaneClicks, MasterPaneSwitchesOurPanesAndMenuAndNoOtherApplicationsPane)
{
    AcPane before, after;
    bar()->Add(&before);
    Make();
    // The bar now holds the other pane at 0, ours at 1 to 6 and this one at 7, so a loop over too
    // many panes on either side would be noticed.
    bar()->Add(&after);
    after.SetVisible(FALSE);
    CQRVButton* master = list->MasterButton();
    ASSERT_EQ(bar()->GetPane(1), master);

    Click(1);
    EXPECT_EQ(master->GetText(), "QRV ON");
    EXPECT_EQ(master->GetStyle(), 8);
    EXPECT_EQ(master->on, 1);
    for (int i = 1; i < 6; ++i) EXPECT_TRUE((*list)[i]->IsVisible()) << i;
    EXPECT_TRUE(before.IsVisible());
    EXPECT_FALSE(after.IsVisible()) << "another application's hidden pane stays hidden";
    EXPECT_EQ(services.calls, (Calls{"RunInterfaceCommand 0"}));
    EXPECT_EQ(QrvItemsOnMenuBar(), 11);

    // The other application's pane in front goes: ours move up one place.
    bar()->Remove(&before);
    // Shown before switching off, since a pane that is already hidden could not reveal that it was
    // hidden by mistake.
    after.SetVisible(TRUE);
    // The same master pane, now at place 0 after the removal.
    Click(0);
    EXPECT_EQ(master->GetText(), "QRV off");
    EXPECT_EQ(master->GetStyle(), 2);
    EXPECT_EQ(master->on, 0);
    EXPECT_TRUE(master->IsVisible());
    for (int i = 1; i < 6; ++i) EXPECT_FALSE((*list)[i]->IsVisible()) << i;
    EXPECT_TRUE(after.IsVisible()) << "another application's pane stays shown";
    // On and off send the same command, so the calls alone do not tell the state.
    EXPECT_EQ(services.calls, (Calls{"RunInterfaceCommand 0", "RunInterfaceCommand 0"}));
    EXPECT_EQ(QrvItemsOnMenuBar(), -1) << "the pop-up left the menu bar";
    bar()->Remove(&after);
}

TEST_F(PaneClicks, SetStateRefreshesTheBarAndNeedsNoClick)
{
    Make();
    CQRVButton* master = list->MasterButton();
    const int updates = bar()->vtUpdates();
    master->SetState(true);
    EXPECT_EQ(master->on, 1);
    EXPECT_GT(bar()->vtUpdates(), updates);
    EXPECT_TRUE(services.calls.empty()) << "no data-manager command without a click";
    master->SetState(false);
    EXPECT_EQ(master->on, 0);
    // The tree pane stands for the others: SetState hides them without a click.
    EXPECT_FALSE((*list)[5]->IsVisible());
}

TEST_F(PaneClicks, TreePaneShowsAndHidesTheTreeByItsStyle)
{
    Make();
    CTessaplanButton* tree = (*list)[5];
    ASSERT_EQ(tree->paneId, 123);
    Click(5);
    EXPECT_EQ(tree->GetStyle(), 8);
    EXPECT_EQ(list->IsButtonOn(123), 1);
    Click(5);
    EXPECT_EQ(tree->GetStyle(), 2);
    EXPECT_EQ(list->IsButtonOn(123), 0);
    EXPECT_EQ(services.calls, (Calls{"ShowKeynoteTree 1", "ShowKeynoteTree 0"})) << "no data-manager command";
    // Neither 2 (off) nor 8 (on), so the click finds no state to switch from and calls no service.
    tree->SetStyle(1);
    Click(5);
    EXPECT_EQ(tree->GetStyle(), 1) << "another style changes nothing";
    EXPECT_EQ(services.calls.size(), 2u);
}

TEST_F(PaneClicks, PanelPanesRunTheirDataManagerCommands)
{
    Make();
    struct Case {
        int index;
        const char* call;
    };
    // The command number is the pane's id, not its index: index 2 runs command 11.
    const Case cases[] = {
        {1, "RunInterfaceCommand 8"},  {2, "RunInterfaceCommand 11"},
        {3, "RunInterfaceCommand 9"},  {4, "RunInterfaceCommand 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        services.calls.clear();
        Click(c.index);
        EXPECT_EQ(services.calls, (Calls{c.call}));
        EXPECT_EQ((*list)[c.index]->GetStyle(), 2) << "a panel pane keeps its style";
    }
}

TEST_F(PaneClicks, RefreshUpdatesTheCurrentDocumentsBar)
{
    // No panes are made here: the refresh works on the document's bar without them.
    const int updates = bar()->vtUpdates();
    EXPECT_EQ(RefreshStatusBar(), TRUE);
    EXPECT_EQ(bar()->vtUpdates(), updates + 1);
}

} // namespace

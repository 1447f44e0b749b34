// CQrvAcadMenu_test.cpp: the "QRV" pull-down menu in the host's menu bar (plain edition, the
// host's group "ACAD"): its items and macros, switching on twice, switching off, and an off
// with nothing to remove.
#include "cad/CQrvAcadMenu.h"

#include "cad/tests/DrawingHost.h"
#include "platform/host/AcadWinApp.h"
#include "platform/host/aced.h"

namespace {

using vt::host::AcadMenuGroup;
using vt::host::AcadPopupMenu;

// The tests switch the plug-in's menu on and off in a running host and then look at two places:
// the host's menu group, which holds the pop-up, and the menu bar, which shows it. Switching on
// adds, fills and refreshes; switching off takes the pop-up from the bar but leaves it in the
// group, and deletes the plug-in's toolbar. Because the pop-up survives, switching on again has to
// reuse it without adding its items a second time.
class QrvMenu : public DrawingHost {
protected:
    vt::host::AcadApplication* app() const { return acedGetAcadWinApp()->GetAcadApplication(); }
    // The tests rely on the first group being the one the menu works in; the first test compares
    // it with what FindMenuGroup returns.
    AcadMenuGroup* acad() const { return app()->MenuGroups()->Item(0); }
    // The group's pop-ups named "QRV".
    std::vector<AcadPopupMenu*> QrvPopups() const
    {
        std::vector<AcadPopupMenu*> out;
        for (int32_t i = 0; i < acad()->Menus()->Count(); ++i)
            if (acad()->Menus()->Item(i)->Name() == "QRV") out.push_back(acad()->Menus()->Item(i));
        return out;
    }
    int OnBar(const AcadPopupMenu* popup) const
    {
        // Counts places on the bar instead of stopping at the first, so a pop-up inserted twice
        // shows as 2.
        int n = 0;
        for (int32_t i = 0; i < app()->MenuBar()->Count(); ++i) n += app()->MenuBar()->Item(i) == popup;
        return n;
    }
    void SwitchOn()
    {
        // The pop-up has to exist before it is filled: FillPopup on its own only prints a message,
        // as the last test shows.
        menu.AddPopup();
        menu.FillPopup();
        menu.Refresh();
    }
    void SwitchOff()
    {
        menu.RemovePopup();
        menu.DeleteToolbar();
    }
    CQrvAcadMenu menu;
};

TEST_F(QrvMenu, ElevenItemsWithTheirMacrosAtTheEndOfTheMenuBar)
{
    ASSERT_NE(menu.FindMenuGroup(), nullptr) << "\"Acad\" finds the host's \"ACAD\"";
    EXPECT_EQ(menu.FindMenuGroup(), acad());
    const int32_t barBefore = app()->MenuBar()->Count();
    SwitchOn();
    std::vector<AcadPopupMenu*> popups = QrvPopups();
    ASSERT_EQ(popups.size(), 1u);
    AcadPopupMenu* qrv = popups[0];
    EXPECT_EQ(app()->MenuBar()->Count(), barBefore + 1);
    // Positions start at 0, so the old count is the index of the entry added last.
    EXPECT_EQ(app()->MenuBar()->Item(barBefore), qrv) << "last in the menu bar";
    struct Item {
        const char* label;
        const char* macro;
    };
    // Each macro ends in a blank, which enters the command as the Enter key would.
    const Item items[] = {
        {"QRV &Help", "_QRVHelp "},
        {"About QRV", "_QRVAbout "},
        {"Portal &Settings", "_QRVPortal "},
        {"&Project Settings", "_QRVProject "},
        {"Post Entire &Drawing", "_QRVPostall "},
        {"Mapping...", "_QRVMAP "},
        {"Show Unassigned Entities", "_QRVShownopages "},
        {"Show Assigned Entities", "_QRVShowAssigned "},
        {"System Setup", "_QRVSysSetup "},
        {"Keynote Chart", "_qrvBubble "},
        {"QRV Notes DB", "_qrvDB "},
    };
    ASSERT_EQ(qrv->Count(), 11);
    for (int32_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(items[i].label);
        EXPECT_EQ(qrv->Item(i)->label, items[i].label);
        EXPECT_EQ(qrv->Item(i)->macro, items[i].macro);
    }
    // A chosen item's macro is typed: its command runs (here none is registered).
    std::string t = run("VTMENU ACAD QRV 5\n");
    // Items are counted from 0, so 5 is "Mapping..." with the macro "_QRVMAP ". The host reports
    // the name without its underscore, and that report proves that the macro reached the command
    // line.
    EXPECT_NE(t.find("Command: _QRVMAP\nUnknown command \"QRVMAP\"."), std::string::npos) << t;
}

TEST_F(QrvMenu, SwitchingOnTwiceGivesOnePopupOfElevenItems)
{
    SwitchOn();
    SwitchOn();
    std::vector<AcadPopupMenu*> popups = QrvPopups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->Count(), 11);
    EXPECT_EQ(OnBar(popups[0]), 1);
    // Off and on again: the same pop-up comes back to the menu bar, not refilled.
    SwitchOff();
    EXPECT_EQ(OnBar(popups[0]), 0);
    SwitchOn();
    ASSERT_EQ(QrvPopups().size(), 1u);
    EXPECT_EQ(popups[0]->Count(), 11);
    EXPECT_EQ(OnBar(popups[0]), 1);
}

TEST_F(QrvMenu, OffTakesThePopupOffTheBarAndDeletesOnlyOurToolbar)
{
    acad()->Toolbars()->Add("Draw");
    // Written in small letters on purpose: it is deleted all the same, so the toolbar's name is
    // matched without regard to case.
    acad()->Toolbars()->Add("qrv application");
    SwitchOn();
    AcadPopupMenu* qrv = QrvPopups().at(0);
    SwitchOff();
    EXPECT_EQ(OnBar(qrv), 0);
    EXPECT_EQ(QrvPopups().size(), 1u) << "the pop-up stays in its group";
    // Two toolbars were added and one is left, the one that is not ours.
    ASSERT_EQ(acad()->Toolbars()->Count(), 1);
    EXPECT_EQ(acad()->Toolbars()->Item(0)->Name(), "Draw");
}

TEST_F(QrvMenu, OffWithNothingToRemoveChangesNothing)
{
    const int32_t barBefore = app()->MenuBar()->Count();
    acad()->Toolbars()->Add("Draw");
    // The output is captured as well, since switching off with no pop-up and no toolbar has to
    // stay silent.
    std::string said = printed([&] { SwitchOff(); });
    EXPECT_EQ(said, "");
    EXPECT_EQ(app()->MenuBar()->Count(), barBefore);
    EXPECT_EQ(acad()->Toolbars()->Count(), 1);
}

TEST_F(QrvMenu, FillingWithoutThePopupSaysSo)
{
    std::string said = printed([&] { menu.FillPopup(); });
    EXPECT_EQ(said, "Could not found qrv menu\n");
    // A failed fill must not create the pop-up as a side effect.
    EXPECT_TRUE(QrvPopups().empty());
}

} // namespace

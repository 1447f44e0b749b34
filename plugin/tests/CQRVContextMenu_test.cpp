// CQRVContextMenu_test.cpp: the entity context menu in the CAD host run in the test process: its
// items from the module's own resources, greyed while the data manager is off, each item's
// command, the frames it gives picked labels, and the picked entity taken by the worksheet
// command without a prompt.
#include "plugin/CQRVContextMenu.h"

#include <gtest/gtest.h>

#include "cad/CAutocadCadFactory.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/aced.h"
#include "plugin/tests/CommandHost.h"

namespace {

using Strings = std::vector<std::string>;

// The first three are the items of the pop-up itself, the others the frame shapes of its submenu.
const UINT kAllItems[] = {32788, 32789, 32793, 32795, 32796, 32797, 32798, 32799, 32800};

// Registers one menu object with the host for AcDbEntity, the way the module would, and takes it
// out again after each test. Tests either call the menu directly or reach it through a typed
// VTRCLICK.
class ContextMenu : public CommandHost {
protected:
    void SetUp() override
    {
        // The host has to be up before a menu can be added to it.
        CommandHost::SetUp();
        menu = std::make_unique<CQRVContextMenu>();
        ASSERT_TRUE(acedAddObjectContextMenu(AcDbEntity::desc(), menu.get(), nullptr));
    }
    void TearDown() override
    {
        // The host was given a bare pointer, so the menu is taken out before the object is
        // destroyed and before the host goes down.
        acedRemoveObjectContextMenu(AcDbEntity::desc(), menu.get());
        menu.reset();
        CommandHost::TearDown();
    }
    // Looks an item up by position, which also works for the submenu entry. The buffer starts
    // empty, so a position without an item gives an empty string.
    static std::string Text(HMENU m, int position)
    {
        char text[64] = "";
        GetMenuString(m, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
        return text;
    }
    std::unique_ptr<CQRVContextMenu> menu;
};

TEST_F(ContextMenu, ShowsTheEntityPopUpWithTheLabelFrames)
{
    AcDbObjectIdArray ids;
    ids.append(Build().Line());
    HMENU popup = static_cast<HMENU>(menu->getMenuContext(AcDbEntity::desc(), ids));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(app->pickedIds.length(), 1) << "the entities it was opened on are the picked ids";
    ASSERT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ((Strings{Text(popup, 0), Text(popup, 1), Text(popup, 2), Text(popup, 3)}),
              (Strings{"QRV Worksheet", "View Schedule", "Add Manually", "KeyNote Symbol"}));
    // Only three ids are asked for, because the fourth entry opens a submenu and has no command id
    // of its own.
    EXPECT_EQ((std::vector<UINT>{GetMenuItemID(popup, 0), GetMenuItemID(popup, 1), GetMenuItemID(popup, 2)}),
              (std::vector<UINT>{32788, 32789, 32793}));
    HMENU frames = GetSubMenu(popup, 3);
    ASSERT_NE(frames, nullptr);
    // The rows are in menu order, which is not id order: Octagon, 32800, stands before Rectangle,
    // 32799.
    const std::pair<UINT, const char*> rows[] = {{32795, "None"},    {32796, "Circle"},  {32797, "Ellipse"},
                                                 {32798, "Hexagon"}, {32800, "Octagon"}, {32799, "Rectangle"}};
    ASSERT_EQ(GetMenuItemCount(frames), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(GetMenuItemID(frames, i), rows[i].first);
        EXPECT_EQ(Text(frames, i), rows[i].second);
    }
}

TEST_F(ContextMenu, EveryItemIsGreyedWhileOffAndEnabledWhileOn)
{
    CommandInterface* iface = Interface(false);
    AcDbObjectIdArray ids;
    ids.append(Build().Line());
    HMENU popup = static_cast<HMENU>(menu->getMenuContext(AcDbEntity::desc(), ids));
    // The second 0 checks that items once enabled are greyed again, not just that they start out
    // grey.
    for (int on : {0, 1, 0}) {
        iface->m_on = on;
        menu->OnUpdateMenu();
        for (UINT id : kAllItems) {
            SCOPED_TRACE(std::to_string(id) + " on=" + std::to_string(on));
            // A lookup by command also searches submenus, so the frame items are found through the
            // top pop-up. An unknown id gives a state with all bits set, which would look grey and
            // so fail in the round with on = 1.
            EXPECT_EQ((GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) != 0, on == 0);
        }
    }
}

TEST_F(ContextMenu, ItemsRunTheirCommandsOnThePickedEntity)
{
    CommandInterface* iface = Interface(true);
    AcDbObjectId entity = UserEntity("M1");
    std::string taken;
    // Other commands return early, so the View Schedule item run later does not overwrite the
    // handle kept here.
    iface->onCommand = [&](int command) {
        if (command != cmdEntWorksheet)
            return;
        // The data manager's entity selection takes the picked entity without a prompt.
        CAutocadCadFactory factory(nullptr);
        // The caller owns the selected entity. A null result leaves the handle empty, and the
        // comparison below then fails.
        std::unique_ptr<CCadEntity> e(factory.SelectEntity("worksheet"));
        CString h;
        if (e)
            e->GetHandle(h);
        taken = h.GetString();
    };
    // The script picks the entity, ends the pick with an empty line and then gives the id of the
    // menu item.
    Run("VTRCLICK #" + H(entity) + "\n\n32788\n");
    EXPECT_EQ(taken, H(entity));
    // The picked ids are used up by the command, so a later selection does not take them by
    // mistake.
    EXPECT_TRUE(app->pickedIds.isEmpty());
    Run("VTRCLICK #" + H(entity) + "\n\n32789\n");
    // Add Manually asks for its entity itself, hence the handle a second time and another empty
    // line.
    Run("VTRCLICK #" + H(entity) + "\n\n32793\n#" + H(entity) + "\n\n");
    // The first two items reach the data manager as commands, while Add Manually shows up as an
    // assignment to the entity.
    EXPECT_EQ(log, (Strings{"Cmd 2 on=1", "Cmd 1 on=1", "Assign " + H(entity)}));
}

TEST_F(ContextMenu, FrameItemsGiveTheSelectedLabelsTheirShape)
{
    Interface(true);
    const std::pair<UINT, const char*> rows[] = {{32796, "circle"},    {32797, "ellipse"}, {32798, "hexagon"},
                                                 {32799, "rectangle"}, {32800, "octagon"}, {32795, "none"}};
    DrawingBuilder b(Db());
    for (const auto& [id, shape] : rows) {
        SCOPED_TRACE(shape);
        // A new label in each round, so the shape and frame found below cannot be left over from
        // the round before.
        AcDbObjectId label = b.Label("K1", "Door");
        // The frame items also prompt for their labels, so the handle is given once for the click
        // and once for the item.
        Run("VTRCLICK #" + H(label) + "\n\n" + std::to_string(id) + "\n#" + H(label) + "\n\n");
        EXPECT_EQ(b.Tag(label, XdataTag::kFrameShape), shape);
        // NoteModified ran after the item and drew the frame (none for "none").
        EXPECT_EQ(b.Tag(label, XdataTag::kFrameHandle) == "0000", std::string(shape) == "none");
    }
}

} // namespace

// CadAppServices_test.cpp: change tracking and the command-events flag taken through nested
// guards, and the resource module handed to the data manager.
#include "cad/CadAppServices.h"

#include "coordination/CQrvResourceGuard.h"
#include "testing/RecordingAppServices.h"

namespace {

using Calls = std::vector<std::string>;

// The current services are a process-wide pointer that a RecordingAppServices takes over while it
// lives, and the guards act on whatever it points to. The tests open nested scopes and look at the
// recorded calls and flags between them, because the order in which guards end is what matters.
TEST(CadAppServicesTest, OnlyTheOutermostPauseSuspendsAndResumesTracking)
{
    vt::testing::RecordingAppServices app;
    {
        ChangeTrackingPause outer;
        {
            ChangeTrackingPause inner;
            // The inner pause only raises the depth; a second suspend call would show up here.
            EXPECT_EQ(app.calls, (Calls{"SuspendChangeTracking"}));
        }
        EXPECT_EQ(app.calls, (Calls{"SuspendChangeTracking"})) << "still suspended for the outer writer";
    }
    EXPECT_EQ(app.calls, (Calls{"SuspendChangeTracking", "ResumeChangeTracking"}));
    EXPECT_EQ(app.trackingPauseDepth, 0);
}

TEST(CadAppServicesTest, CommandEventsGuardPutsBackTheValueItFound)
{
    vt::testing::RecordingAppServices app;
    {
        CommandEventsOff outer;
        EXPECT_FALSE(app.commandEventsEnabled);
        {
            CommandEventsOff inner;
        }
        // The inner guard found the flag off and put back off, not on.
        EXPECT_FALSE(app.commandEventsEnabled) << "an inner writer does not switch events on under an outer one";
    }
    EXPECT_TRUE(app.commandEventsEnabled);
}

TEST(CadAppServicesTest, GuardsWithoutServicesDoNothingAndTheNewestServicesServe)
{
    EXPECT_EQ(CadAppServicesGet(), nullptr);
    {
        // Both guards have to cope with a null services pointer when they begin and when they end.
        ChangeTrackingPause pause;
        CommandEventsOff off;
    }
    vt::testing::RecordingAppServices first;
    {
        vt::testing::RecordingAppServices second;
        EXPECT_EQ(CadAppServicesGet(), &second);
    }
    // When the newer services end, the older ones become current again.
    EXPECT_EQ(CadAppServicesGet(), &first);
}

TEST(CadAppServicesTest, ResourceModuleReachesTheDataManagersGuard)
{
    vt::testing::RecordingAppServices app;
    // A made-up handle: only its value is compared.
    HINSTANCE module = reinterpret_cast<HINSTANCE>(0x1234);
    app.SetResourceModuleHandle(module);
    EXPECT_EQ(app.GetResourceModule(), module);
    EXPECT_EQ(GetResourceModule(), module);
    app.SetResourceModuleHandle(nullptr);
    EXPECT_EQ(GetResourceModule(), nullptr);
}

} // namespace

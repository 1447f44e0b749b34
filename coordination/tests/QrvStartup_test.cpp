// QrvStartup_test.cpp: start-up once per process, the clean-up at unload and its remaking on
// next use, and the drawing registry's interfaces.
#include "coordination/QrvStartup.h"

#include <gtest/gtest.h>

#include "coordination/CCadDwgMgr.h"
#include "coordination/tests/CoordFixture.h"
#include "foundation/CRPrefs.h"
#include "foundation/CRTraceLog.h"
#include "ui/CRGuiImgStore.h"

namespace {

using vt::testing::CoordFixture;
using vt::testing::RecordingDrawing;

// Stands in for the host's drawing registry. The count rises by one for each factory made, so a
// test can tell a lookup that reused an interface from one that built a new one.
class Registry : public CCadDwgMgr {
public:
    CCadFactory* CreateFactory(const char* name) override
    {
        ++made;
        return new RecordingDrawing(name);
    }
    int made = 0;
};

class Startup : public CoordFixture {};

TEST_F(Startup, RunsOncePerProcessAndShutdownRemakesOnNextUse)
{
    // The once-only behaviour shows only in a process where no earlier test has started up.
    if (QrvStarted())
        GTEST_SKIP() << "start-up already ran in this process";
    const std::string first = dir.windows("first.log");
    PrefsGet()->Write(kPrefDebugFile, first.c_str());
    QrvStartup();
    EXPECT_TRUE(QrvStarted());
    EXPECT_EQ(first, CRTraceLog::Get()->GetPath().str());

    // Changed after start-up, so that a second run would show itself by moving the log to
    // second.log.
    PrefsGet()->Write(kPrefDebugFile, dir.windows("second.log").c_str());
    // Makes sure a project manager exists before the shutdown; without one the ProjMgrExists check
    // could pass with nothing freed.
    ProjMgrGet();
    CRGuiImgStore::Get()->m_colors[0] = RGB(1, 2, 3); // marks the store in use
    QrvShutdown();
    EXPECT_FALSE(ProjMgrExists());
    EXPECT_EQ(RGB(255, 255, 255), CRGuiImgStore::Get()->m_colors[0]) << "the image store was freed and is made anew";
    // Made again on next use; start-up does not run again.
    QrvStartup();
    EXPECT_NE(dir.windows("second.log"), CRTraceLog::Get()->GetPath().str());
    EXPECT_TRUE(ProjMgrGet() != nullptr);
    EXPECT_TRUE(ProjDBaseGet()->IsOpen()) << "the database opens again from its preference";
}

TEST_F(Startup, RegistryGivesOneInterfacePerExactName)
{
    Registry reg;
    CQrvInterfaceX* a = reg.GetInterface("C:\\a.dwg");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, reg.GetInterface("C:\\a.dwg"));
    EXPECT_EQ(1, reg.made);
    CQrvInterfaceX* upper = reg.GetInterface("C:\\A.dwg");
    EXPECT_NE(a, upper) << "names differing in case are two drawings";
    EXPECT_EQ(2, reg.made);

    // An empty id names no drawing, though both interfaces are detached.
    EXPECT_EQ(nullptr, reg.FindByDwgDBID(""));
    EXPECT_EQ(nullptr, reg.FindByDwgDBID(nullptr));
    // Only one of the two interfaces gets an id, so the lookup has to pick it out from the
    // detached one.
    a->SetDwgDBID("4-2");
    ASSERT_NE(nullptr, reg.FindByDwgDBID("4-2"));
    EXPECT_EQ(a, reg.FindByDwgDBID("4-2")->qrvInterface);

    EXPECT_FALSE(reg.Remove("C:\\none.dwg"));
    EXPECT_TRUE(reg.Remove("C:\\a.dwg"));
    // The removed name needs a third factory, after one for "a.dwg" and one for "A.dwg".
    CQrvInterfaceX* again = reg.GetInterface("C:\\a.dwg");
    EXPECT_EQ("", again->GetDwgDBID().str()) << "a new interface starts detached";
    EXPECT_EQ(nullptr, again->GetProject());
    EXPECT_EQ(3, reg.made);
}

TEST_F(Startup, NewInterfaceShowsEveryCommandOffInOrder)
{
    auto* f = new RecordingDrawing("C:\\x.dwg");
    std::unique_ptr<CQrvInterfaceX> iface(CQrvInterfaceCreate(f));
    std::vector<std::string> expected;
    // Expects "0:0:0" up to "11:0:0". Comparing whole vectors also fails on a missing, repeated or
    // extra state.
    for (int c = 0; c <= 11; ++c)
        expected.push_back(std::to_string(c) + ":0:0");
    EXPECT_EQ(expected, f->states);
    EXPECT_TRUE(QrvStarted());
    // The interface goes before the drawing it was created on, so it never outlives its factory.
    iface.reset();
    delete f;
}

} // namespace

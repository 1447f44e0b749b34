// CCadDwgMgr_test.cpp: the registry of open drawings: look-ups by name and by drawing id,
// removal, and the records' ownership of their interface and factory.
#include "coordination/CCadDwgMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coordination/CCadFactory.h"
#include "coordination/CQrvInterface.h"
#include "testing/CadFixtures.h"

namespace {

// Registers drawings whose interface and factory each log their destruction in g_deleted, so that
// look-ups and the order of deletion can be checked together. Register makes the factory first,
// passes it to the interface and hands both to the registry inside one record. The log is global
// and outlives the registry, so a test clears it first and reads it again after the registry's
// scope has closed.
std::vector<std::string> g_deleted;

class NotingInterface : public vt::testing::TestInterface {
public:
    using TestInterface::TestInterface;
    // The id is read in the destructor's body, while the base class and its members still exist.
    ~NotingInterface() override { g_deleted.push_back("interface " + dwgId.str()); }
};

class NotingFactory : public CFactory {
public:
    ~NotingFactory() override { g_deleted.push_back("factory " + name.str()); }
};

class Registry : public CCadDwgMgr {
public:
    CCadFactory* CreateFactory(const char* name) override
    {
        auto* f = new NotingFactory;
        f->SetName(name);
        return f;
    }
    void Register(const char* name, const char* dwgId)
    {
        CCadFactory* f = CreateFactory(name);
        Add(new CCadDwg(name, new NotingInterface(dwgId, f), f));
    }
};

TEST(CCadDwgMgr, FindsDrawingsByExactNameAndByDrawingId)
{
    g_deleted.clear();
    {
        // The inner scope destroys the registry before the last expectation reads the log.
        Registry mgr;
        mgr.Register("C:\\a.dwg", "7-1");
        mgr.Register("C:\\b.dwg", "7-2");
        // The drawing registered last becomes the current one.
        EXPECT_EQ(mgr.drawings[1], mgr.current);
        EXPECT_EQ(0, mgr.FindIndex("C:\\a.dwg"));
        EXPECT_EQ(-1, mgr.FindIndex("c:\\a.dwg")) << "names compare exactly";
        EXPECT_EQ(nullptr, mgr.Find("C:\\c.dwg"));
        ASSERT_NE(nullptr, mgr.FindByDwgDBID("7-2"));
        EXPECT_EQ("C:\\b.dwg", mgr.FindByDwgDBID("7-2")->name.str());
        EXPECT_EQ(nullptr, mgr.FindByDwgDBID("7-3"));

        EXPECT_FALSE(mgr.Remove("C:\\c.dwg"));
        EXPECT_TRUE(mgr.Remove("C:\\b.dwg"));
        // Removing the current drawing leaves no current one; a.dwg does not move up.
        EXPECT_EQ(nullptr, mgr.current);
        EXPECT_EQ((std::vector<std::string>{"interface 7-2", "factory C:\\b.dwg"}), g_deleted);
        EXPECT_EQ(-1, mgr.FindIndex("C:\\b.dwg"));
        g_deleted.clear();
        mgr.Register("C:\\c.dwg", "7-3");
    }
    // The registry deletes its records last first, each its interface before its factory.
    EXPECT_EQ((std::vector<std::string>{"interface 7-3", "factory C:\\c.dwg", "interface 7-1", "factory C:\\a.dwg"}),
              g_deleted);
}

TEST(CQrvInterface, AnEntityReportsTheDrawingOfTheInterfaceThatHandlesIt)
{
    auto entity = vt::testing::MakeEntity("2F", "Door");
    // An entity that no interface owns yields an empty id, as a null entity does.
    EXPECT_EQ("", EntityDwgDBID(entity.get()).str());
    EXPECT_EQ("", EntityDwgDBID(nullptr).str());
    vt::testing::TestInterface iface("12-4");
    iface.Own(*entity);
    EXPECT_EQ("12-4", EntityDwgDBID(entity.get()).str());
}

} // namespace

// CString_resources_test.cpp: CString::LoadString and AfxFormatString1/2 over the current resource module.
#include "platform/mfc/CString_resources.h"

#include <gtest/gtest.h>

namespace {

// Builds a small string table from text and makes it the current resource module while a test
// runs, so that LoadString and AfxFormatString1/2 look up their strings there. The current module
// is global state: SetUp saves the old handle before it sets the new one, and TearDown puts it
// back. The table has ids 10 to 12, and id 99 stands for a string that is not found.
class CurrentModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module = vt::win32::LoadResourceModuleFromText("STRINGTABLE BEGIN\n"
                                                         "  10, \"Drawing %1 is read-only.\"\n"
                                                         "  11, \"Copy %1 to %2?\"\n"
                                                         "  12, \"Plain\"\n"
                                                         "END\n",
                                                         "test.rc");
        ASSERT_NE(m_module, nullptr);
        m_saved = AfxGetResourceHandle();
        AfxSetResourceHandle(m_module);
    }
    void TearDown() override
    {
        // The old handle goes back before the module is freed, so the global handle does not name
        // a freed module.
        AfxSetResourceHandle(m_saved);
        FreeResourceModule(m_module);
    }
    HINSTANCE m_module = nullptr;
    HINSTANCE m_saved = nullptr;
};

TEST_F(CurrentModule, LoadStringReplacesTheTextOrKeepsItOnAMiss)
{
    CString s("before");
    EXPECT_TRUE(s.LoadString(12));
    EXPECT_EQ(s, "Plain");
    // The same object is used again, so "Plain" from the load before shows that a miss leaves the
    // text alone.
    EXPECT_FALSE(s.LoadString(99));
    EXPECT_EQ(s, "Plain");
}

TEST_F(CurrentModule, FormatStringPutsTheInsertsIn)
{
    struct Case {
        const char* id;
        CString got;
        const char* want;
    };
    // The string starts as "old" to show that a missing id empties it, where LoadString would keep
    // it.
    auto one = [](UINT id, const char* a) {
        CString s("old");
        AfxFormatString1(s, id, a);
        return s;
    };
    auto two = [](UINT id, const char* a, const char* b) {
        CString s("old");
        AfxFormatString2(s, id, a, b);
        return s;
    };
    // With "%2" and "x" as inserts, replacing the markers one after the other would give "Copy x
    // to x?", so the expected text shows that inserts are not scanned again.
    const Case cases[] = {
        {"one insert", one(10, "Z:\\a\\b.dwg"), "Drawing Z:\\a\\b.dwg is read-only."},
        {"two inserts", two(11, "a.dwg", "b.dwg"), "Copy a.dwg to b.dwg?"},
        {"insert holding a marker", two(11, "%2", "x"), "Copy %2 to x?"},
        {"string without markers", one(12, "x"), "Plain"},
        {"missing string empties", one(99, "x"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.got, c.want);
    }
}

} // namespace

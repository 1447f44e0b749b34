// DataManagerResources_test.cpp: both modules that carry the data manager (the plug-in's
// Tessaplan.rc and Tessacom's tessacom.rc) find its strings, bitmaps and dialogs in the shared
// script they include.
#include "platform/win32/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Each script is loaded as its own module and the same lookups run against both, so an entry that
// only one of them reaches fails under that script's name. Failed loads end the test at once,
// because every later lookup needs both handles.
TEST(DataManagerResources, EitherModuleFindsTheSharedScriptsResources)
{
    // VT_SOURCE_DIR must be set: a std::string cannot be built from the null that getenv returns
    // for a missing variable.
    const std::string root = std::getenv("VT_SOURCE_DIR");
    std::ifstream in(root + "/comserver/module/tessacom.rc");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // Tessacom's script is compiled into the library; the shared script lies beside it.
    HINSTANCE tessacom =
        vt::win32::LoadResourceModuleFromText(text.str(), "tessacom.rc", root + "/plugin/resources", &error);
    ASSERT_NE(tessacom, nullptr) << error;
    HINSTANCE plugin = vt::win32::LoadResourceModuleFile(root + "/plugin/resources/Tessaplan.rc", &error);
    ASSERT_NE(plugin, nullptr) << error;
    for (HINSTANCE module : {tessacom, plugin}) {
        SCOPED_TRACE(module == plugin ? "Tessaplan.rc" : "tessacom.rc");
        struct Case {
            UINT id;
            const char* caption;
        } dialogs[] = {{21, "About Vellumtide"}, {505, "Issue Description"}, {508, "Help"},
                       {518, "Project Information"}, {524, "Project Drawings"}, {525, "Project Validation"},
                       {527, "Retrieving information from web site"}, {528, "User Information"},
                       {529, "Select Active System"}, {530, "Attach Documents"}, {509, "Preferences"},
                       {539, "Select Entity Assignment Pages"}, {521, "Project Selection"},
                       {533, "Select a Project for the New File"}, {523, "Drawing Filename Conflict"},
                       {535, "Importing Project Drawing"}, {537, "XREF Drawing from Another Project"},
                       {510, "Division Tree"}, {534, "Manual Entity Assignment"}};
        for (const Case& c : dialogs) {
            // Nested in the script's trace, so a wrong caption on 505 is reported with both the
            // script name and 505.
            SCOPED_TRACE(c.id);
            vt::win32::DialogTemplate t;
            // Fatal, unlike the checks below it, because they read the template this call fills
            // in.
            ASSERT_TRUE(vt::win32::FindDialogTemplate(module, c.id, t));
            EXPECT_EQ(t.caption, c.caption);
            EXPECT_EQ(t.fontFace, "MS Sans Serif");
        }
        std::string s;
        EXPECT_TRUE(vt::win32::FindResourceString(module, 33103, s));
        // The match is verbatim: the wording must equal the script's text exactly, and %1 is
        // expected back unexpanded.
        EXPECT_EQ(s, "Value is less that the minimum of %1");
        // Only the lookup's success is checked here; s is reused as the output and its contents
        // are not examined.
        for (UINT bitmap : {502u, 517u})
            EXPECT_TRUE(vt::win32::FindResourceBitmap(module, bitmap, s)) << bitmap;
        EXPECT_TRUE(vt::win32::FindResourceIcon(module, 101, s));
    }
    std::string name;
    // Asked of tessacom alone, after the loop has shown that the shared entries resolve there too.
    EXPECT_TRUE(vt::win32::FindResourceString(tessacom, 100, name));
    EXPECT_EQ(name, "tessacom") << "a module keeps its own strings";
    FreeResourceModule(tessacom);
    FreeResourceModule(plugin);
}

} // namespace

// resources_test.cpp: resource modules, LoadString and the current resource module.
#include "platform/win32/resources.h"

#include "platform/win32/error.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Tests the resource module calls by loading small scripts, from text or from files in a temporary
// folder, and looking strings, symbols, dialogs and bitmaps up through the returned handle. Two
// pure helpers, insert formatting and dialog unit conversion, are tested without a module. Most
// checks are tables of cases run in a loop, with the case's id put in the trace. The current
// module is state shared by the whole process, so a test that sets it has to leave none behind for
// the tests after it.
const char* const kScript = "STRINGTABLE\nBEGIN\n  101, \"Drawing %1 is read-only.\"\n  102, \"OK\"\nEND\n";

} // namespace

TEST(Resources, LoadStringCopiesCutsOrReportsAMiss)
{
    std::string error;
    HINSTANCE m = vt::win32::LoadResourceModuleFromText(kScript, "test.rc", "", &error);
    ASSERT_NE(m, nullptr) << error;

    struct Case {
        const char* id;
        HINSTANCE module;
        UINT stringId;
        // Counts the terminating zero, while the result does not: 3 is just enough for "OK", which
        // returns 2.
        int bufferMax;
        int result;
        const char* text; // what the buffer holds afterwards
        DWORD lastError;  // for a miss
    };
    const Case cases[] = {
        {"hit", m, 101, 64, 24, "Drawing %1 is read-only.", 0},
        {"exact room", m, 102, 3, 2, "OK", 0},
        {"cut to the buffer", m, 101, 8, 7, "Drawing", 0},
        {"room for the zero only", m, 101, 1, 0, "", 0},
        {"unknown id", m, 999, 64, 0, "", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"unknown module", reinterpret_cast<HINSTANCE>(0x77), 101, 64, 0, "", ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        char buf[64];
        // With no zero in the buffer beforehand, an empty string afterwards shows that LoadString
        // wrote the terminator itself, even on a miss.
        std::memset(buf, '#', sizeof buf);
        SetLastError(0);
        EXPECT_EQ(LoadString(c.module, c.stringId, buf, c.bufferMax), c.result);
        EXPECT_STREQ(buf, c.text);
        // Rows with 0 leave the last error unchecked, so the cut to an empty string, which also
        // returns 0, is not held to any error code.
        if (c.lastError) {
            EXPECT_EQ(GetLastError(), c.lastError);
        }
    }
    // With a size of 0 there is no room even for the terminator, so the byte must stay as it was.
    char untouched = '#';
    EXPECT_EQ(LoadString(m, 101, &untouched, 0), 0);
    EXPECT_EQ(untouched, '#');
    EXPECT_TRUE(FreeResourceModule(m));
    // The first call ended the handle's life, so a second one is refused.
    EXPECT_FALSE(FreeResourceModule(m));
}

TEST(Resources, TheCurrentModuleCanBeSwitchedAndPutBack)
{
    // Both modules define string 1, so the text that comes back tells which module answered.
    HINSTANCE app = vt::win32::LoadResourceModuleFromText("STRINGTABLE { 1, \"application\" }", "app.rc");
    HINSTANCE plugin = vt::win32::LoadResourceModuleFromText("STRINGTABLE { 1, \"plug-in\" }", "plugin.rc");
    ASSERT_TRUE(app && plugin);
    char buf[32];
    AfxSetResourceHandle(app);
    EXPECT_EQ(AfxGetResourceHandle(), app);
    // A null module stands for the current one.
    LoadString(nullptr, 1, buf, sizeof buf);
    EXPECT_STREQ(buf, "application");
    {
        // What a resource guard does.
        HINSTANCE saved = AfxGetResourceHandle();
        AfxSetResourceHandle(plugin);
        LoadString(nullptr, 1, buf, sizeof buf);
        EXPECT_STREQ(buf, "plug-in");
        // The saved handle goes back while both modules are still loaded; the lookup below then
        // reads from app again.
        AfxSetResourceHandle(saved);
    }
    LoadString(nullptr, 1, buf, sizeof buf);
    EXPECT_STREQ(buf, "application");

    // Freeing the current module leaves no current module rather than a dangling one.
    FreeResourceModule(app);
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);
    EXPECT_EQ(LoadString(nullptr, 1, buf, sizeof buf), 0);
    FreeResourceModule(plugin);
}

TEST(Resources, AModuleIsLoadedFromItsFileWithItsHeader)
{
    vt::testing::TempDir dir;
    // String 7 can only be found if the script's include is resolved and the name replaced by its
    // value.
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("resource.h"), "#define IDS_GREETING 7\n"));
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("app.rc"),
                                            "#include \"resource.h\"\nSTRINGTABLE BEGIN IDS_GREETING, \"hello\" END\n"));
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("bad.rc"), "STRINGTABLE BEGIN 1, \"open"));

    HINSTANCE m = LoadResourceModule(dir.windows("app.rc").c_str());
    ASSERT_NE(m, nullptr);
    char buf[16];
    EXPECT_EQ(LoadString(m, 7, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "hello");
    long value = 0;
    // The header's names stay with the loaded module and can be looked up after the load.
    EXPECT_TRUE(vt::win32::FindResourceSymbol(m, "IDS_GREETING", value));
    EXPECT_EQ(value, 7);
    FreeResourceModule(m);

    struct Case {
        const char* id;
        std::string path;
        DWORD lastError;
    };
    const Case cases[] = {
        {"missing file", dir.file("none.rc"), ERROR_FILE_NOT_FOUND},
        {"unreadable script", dir.file("bad.rc"), ERROR_INVALID_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared for each case, so that a code left by the previous one cannot pass for this
        // one's.
        SetLastError(0);
        EXPECT_EQ(LoadResourceModule(c.path.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.lastError);
    }
    std::string error;
    EXPECT_EQ(vt::win32::LoadResourceModuleFile(dir.file("bad.rc"), &error), nullptr);
    EXPECT_NE(error.find("line 1: unterminated string"), std::string::npos) << error;
}

TEST(Resources, InsertsGoWhereTheirMarkersSay)
{
    struct Case {
        const char* id;
        const char* pattern;
        std::vector<const char*> inserts;
        const char* want;
    };
    const Case cases[] = {
        {"one", "Drawing %1 is read-only.", {"a.dwg"}, "Drawing a.dwg is read-only."},
        {"two, out of order", "%2 before %1", {"one", "two"}, "two before one"},
        {"same marker twice", "%1/%1", {"x"}, "x/x"},
        {"marker without insert stays", "%1 and %2", {"x"}, "x and %2"},
        {"printf markers stay", "%d%% %s %1", {"x"}, "%d%% %s x"},
        {"inserted markers are not replaced again", "[%1] [%2]", {"%2", "b"}, "[%2] [b]"},
        {"null insert is empty", "<%1>", {nullptr}, "<>"},
        {"trailing percent", "100%", {"x"}, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Replacement is a single pass over the pattern: "[%1] [%2]" with "%2" and "b" gives "[%2]
        // [b]", where a second pass would give "[b] [b]". The count tells which markers have an
        // insert; those beyond it stay as text.
        EXPECT_EQ(vt::win32::FormatInserts(c.pattern, c.inserts.data(), c.inserts.size()), c.want);
    }
}

TEST(Resources, DialogTemplatesAndBitmapsAreFoundInTheirModule)
{
    std::string error;
    // After C++ unescaping the script holds two backslashes in the bitmap name, which end up as
    // one slash in the path found below.
    HINSTANCE m = vt::win32::LoadResourceModuleFromText(
        "1 DIALOGEX 0,0,50,20\nCAPTION \"One\"\nBEGIN\n  PUSHBUTTON \"OK\",IDOK,1,1,20,10\nEND\n"
        "10 BITMAP \"img\\\\logo.bmp\"\n11 BITMAP \"/abs/x.bmp\"\n",
        "dlg.rc", "/res/folder", &error);
    ASSERT_NE(m, nullptr) << error;

    vt::win32::DialogTemplate d;
    // A marker value: a failed lookup must leave the caller's template alone.
    d.caption = "untouched";
    SetLastError(0);
    EXPECT_FALSE(vt::win32::FindDialogTemplate(m, 2, d)); // a template the module lacks
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(d.caption, "untouched");
    // Depends on no earlier test leaving a module current, since null falls back to it.
    EXPECT_FALSE(vt::win32::FindDialogTemplate(nullptr, 1, d)); // no current module
    ASSERT_TRUE(vt::win32::FindDialogTemplate(m, 1, d));
    EXPECT_EQ(d.caption, "One");
    ASSERT_EQ(d.items.size(), 1u);

    std::string path;
    ASSERT_TRUE(vt::win32::FindResourceBitmap(m, 10, path));
    EXPECT_EQ(path, "/res/folder/img/logo.bmp");
    // An absolute name is kept as it is, without the folder given at load time in front.
    ASSERT_TRUE(vt::win32::FindResourceBitmap(m, 11, path));
    EXPECT_EQ(path, "/abs/x.bmp");
    EXPECT_FALSE(vt::win32::FindResourceBitmap(m, 12, path));
    EXPECT_TRUE(FreeResourceModule(m));
}

TEST(Resources, DialogUnitsBecomePixelsThroughTheFontsBaseUnits)
{
    struct Case {
        const char* id;
        int baseX, baseY;
        RECT in, want;
    };
    // The expected values are x * baseX / 4 and y * baseY / 8, rounded to the nearest with halves
    // away from zero. With base 6 x 13, x = 7 gives 10.5 and so 11, y = 7 gives 11.375 and so 11,
    // and x = -7 gives -11. Base 4 x 8 changes nothing.
    const Case cases[] = {
        {"8 pt sans at 96 dpi", 6, 13, {7, 7, 42, 21}, {11, 11, 63, 34}},
        {"identity", 4, 8, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"halves round up", 5, 12, {1, 1, 2, 3}, {1, 2, 3, 5}},
        {"negative positions", 6, 13, {-7, -7, 0, 0}, {-11, -11, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The conversion works in place, so each case runs on a copy.
        RECT r = c.in;
        vt::win32::DialogUnitsToPixels(c.baseX, c.baseY, r);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
}

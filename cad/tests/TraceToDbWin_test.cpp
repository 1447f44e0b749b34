// TraceToDbWin_test.cpp: trace lines appended to a "DBWin" window's edit control, cut to the
// trace's line length, and nothing without the window.
#include "cad/TraceToDbWin.h"

#include <gtest/gtest.h>

#include "platform/win32/controls.h"
#include "platform/win32/window.h"

namespace {

// The tests put up a window of class "DBWin" with an edit control as its child, call TraceToDbWin
// and read the control's text back. TextOf allows one extra character for the terminator
// GetWindowText writes, then trims it off. SetUp only registers the class; a test that needs the
// window calls open itself, so the case without a window can run.
std::string TextOf(HWND w)
{
    int n = GetWindowTextLength(w);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    GetWindowText(w, &s[0], n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

class TraceToDbWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "DBWin";
        RegisterClass(&wc); // a second registration fails harmlessly
    }
    void open()
    {
        top = CreateWindowEx(0, "DBWin", "Debug", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 0, 0, 400,
                              300, top, nullptr, nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override
    {
        // Destroying the top window also destroys its child, so the edit control needs no call of
        // its own.
        if (top) DestroyWindow(top);
    }
    HWND top = nullptr;
    HWND edit = nullptr;
};

TEST_F(TraceToDbWinTest, WithoutTheWindowNothingHappens)
{
    TraceToDbWin("no window %d", 1); // must simply return
    SUCCEED();
}

TEST_F(TraceToDbWinTest, LinesAreAppendedWithCrLfAndCutToTwoHundredCharacters)
{
    open();
    TraceToDbWin("first %d", 1);
    TraceToDbWin("%s", "second");
    EXPECT_EQ(TextOf(edit), "first 1\r\nsecond\r\n");

    struct Case {
        const char* id;
        std::string arg;
        std::string line; // as appended
    } cases[] = {
        {"500 characters", std::string(500, 'x'), std::string(198, 'x') + "\r\n"},
        {"198 characters: whole", std::string(198, 'y'), std::string(198, 'y') + "\r\n"},
        {"a two-byte character across the cut", std::string(197, 'z') + "\xC3\xA9" + "tail",
         std::string(197, 'z') + "\r\n"},
        {"percent signs in the data stay data", "100%s %n", "100%s %n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Emptied for each case, because the trace appends to what is already there.
        SetWindowText(edit, "");
        TraceToDbWin("%s", c.arg.c_str());
        EXPECT_EQ(TextOf(edit), c.line);
    }
}

} // namespace

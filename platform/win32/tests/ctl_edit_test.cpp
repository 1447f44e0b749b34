// ctl_edit_test.cpp: the EDIT window class driven through messages and headless input: typing,
// keys, mouse, clipboard, limits, line messages, notices to the parent, caret and drawing.
#include "WindowFixture.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/sysparams.h"
#include "testing/TempDir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// MakeEdit passes this id in the menu argument, which for a child window is its control id.
// Notices then matches it against the low word of WM_COMMAND.
constexpr int kId = 41;

// Gives each test a fresh 400 by 300 top-level window as the edits' parent and an emptied
// clipboard. Tests drive the edit with messages or queued input, then read its state through the
// helpers here and the parent's messages through the fixture's log.
class EditTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the window and the clipboard are handled
        // while the base fixture is still in place.
        WindowTest::SetUp();
        ResetClipboard();
        top = TopLevel(0, 0, 400, 300);
    }
    void TearDown() override
    {
        // A test may have destroyed the window itself. Destroying it also destroys its children,
        // so a test may leave its edits behind.
        if (IsWindow(top))
            DestroyWindow(top);
        ResetClipboard();
        WindowTest::TearDown();
    }
    // Creates a visible child edit at (10, 10) in `top`, a position the border pixel checks rely
    // on. The messages of creation are pumped and the log is cleared before returning, so Count
    // and Notices see only what the test does afterwards.
    HWND MakeEdit(DWORD style, const char* text = "", int cx = 200, int cy = 24, DWORD ex = 0)
    {
        HWND e = CreateWindowEx(ex, "EDIT", text, WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, top,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kId)), nullptr, nullptr);
        EXPECT_NE(e, nullptr);
        test::PumpMessages();
        Log().clear();
        return e;
    }
    // The buffer has one byte more than the text for the terminator. GetWindowText returns the
    // length without it, so the second resize trims it off; an empty edit goes from size 1 to 0.
    static std::string TextOf(HWND h)
    {
        std::string s(static_cast<size_t>(GetWindowTextLength(h)) + 1, '\0');
        s.resize(static_cast<size_t>(GetWindowText(h, s.data(), static_cast<int>(s.size()))));
        return s;
    }
    // The notice codes the parent got from `edit`, in order.
    static std::vector<int> Notices(HWND edit)
    {
        // Reads whatever was logged since the last Log().clear(), so a test clears the log just
        // before the action it wants to measure. Both the handle and the id must match, which
        // keeps several edits with the same id apart.
        std::vector<int> out;
        for (const Logged& l : Messages(WM_COMMAND))
            if (reinterpret_cast<HWND>(l.lParam) == edit && LOWORD(l.wParam) == kId)
                out.push_back(HIWORD(l.wParam));
        return out;
    }
    static int Count(HWND edit, int code)
    {
        int n = 0;
        for (int c : Notices(edit))
            n += c == code;
        return n;
    }
    // Uses the pointer form of EM_GETSEL, whose results are full 32-bit values. The pair is
    // ordered start to end, so it can't tell at which end the caret is.
    static std::pair<int, int> Sel(HWND edit)
    {
        DWORD s = 0, e = 0;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        return {static_cast<int>(s), static_cast<int>(e)};
    }
    // The input names no window, so the edit needs the focus first. All characters are queued
    // before one pump handles them. Control codes stand for Ctrl keys: \x01 is Ctrl+A, \x03
    // Ctrl+C, \x16 Ctrl+V, \x18 Ctrl+X and \x1A Ctrl+Z.
    static void Type(const std::string& chars)
    {
        for (char c : chars)
            test::CharInput(static_cast<unsigned char>(c));
        test::PumpMessages();
    }
    // A key press; the modifiers are held while it is handled (the key state is read then).
    static void Key(UINT vk, bool shift = false, bool ctrl = false)
    {
        // Pumping after each transition handles the key before the next one changes the key state.
        // If all were queued and pumped once, a modifier could already be up when the key is
        // handled.
        auto press = [](UINT k, bool down) {
            test::KeyInput(k, down);
            test::PumpMessages();
        };
        if (shift)
            press(VK_SHIFT, true);
        if (ctrl)
            press(VK_CONTROL, true);
        press(vk, true);
        press(vk, false);
        if (ctrl)
            press(VK_CONTROL, false);
        if (shift)
            press(VK_SHIFT, false);
    }
    // Position in client pixels of the character that starts at byte `index`; the text's length is
    // accepted too and gives the end of the text.
    static POINT PosOf(HWND edit, int index)
    {
        LRESULT r = SendMessage(edit, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
        // The result packs two signed 16-bit values. The casts to short keep the sign, because
        // text scrolled out to the left or above has negative coordinates.
        return POINT{static_cast<short>(LOWORD(r)), static_cast<short>(HIWORD(r))};
    }
    // A client point in the middle of the character at `index`.
    static POINT InChar(HWND edit, int index)
    {
        // The average is a point inside the character only when the next index is on the same row.
        // The 4 pixels move the point down from the row's top edge.
        POINT a = PosOf(edit, index), b = PosOf(edit, index + 1);
        return POINT{(a.x + b.x) / 2, a.y + 4};
    }
    // A failed ASSERT_TRUE returns from this helper only, so the calling test would go on with the
    // clipboard as it was.
    static void SetClipboardText(const std::string& text)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // The block has room for the terminator that CF_TEXT needs. Once SetClipboardData accepts
        // it, the block belongs to the clipboard, so it isn't freed here.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
        GlobalUnlock(h);
        SetClipboardData(CF_TEXT, h);
        CloseClipboard();
    }
    // Returns an empty string both when the clipboard can't be opened and when it holds no text.
    static std::string ClipboardText()
    {
        std::string out;
        if (!OpenClipboard(nullptr))
            return out;
        if (HANDLE h = GetClipboardData(CF_TEXT)) {
            // The text is copied before the clipboard is closed, since the handle belongs to the
            // clipboard and not to the caller.
            out = static_cast<const char*>(GlobalLock(h));
            GlobalUnlock(h);
        }
        CloseClipboard();
        return out;
    }

    // Parent of the edits MakeEdit creates and receiver of their notices; SetUp creates it for
    // each test.
    HWND top = nullptr;
};

// Each character is its own change with its own pair of notices. The H replaces the selected
// "hello" to give "H world", and the i goes in after it to give "Hi world" with the caret at 2.
TEST_F(EditTest, TypingIntoASelectionReplacesItSetsTheModifyFlagAndNotifiesAfterTheRedraw)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL, "hello world");
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), FALSE);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, 5);
    Log().clear();
    std::vector<std::string> seenAtUpdate;
    std::vector<BOOL> pendingAtChange;
    // The state is recorded inside the parent's handler, because both the text and the update
    // region will have moved on by the time Type returns. An update rectangle that is FALSE at
    // EN_CHANGE means no painting is left to do.
    Handlers()[WM_COMMAND] = [&](HWND, WPARAM w, LPARAM l) -> LRESULT {
        HWND from = reinterpret_cast<HWND>(l);
        if (HIWORD(w) == EN_UPDATE)
            seenAtUpdate.push_back(TextOf(from));
        if (HIWORD(w) == EN_CHANGE)
            pendingAtChange.push_back(GetUpdateRect(from, nullptr, FALSE));
        return 0;
    };
    Type("Hi");
    EXPECT_EQ(TextOf(edit), "Hi world");
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), TRUE);
    EXPECT_EQ(Sel(edit), std::make_pair(2, 2));
    EXPECT_EQ(Notices(edit), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(seenAtUpdate, (std::vector<std::string>{"H world", "Hi world"}));
    EXPECT_EQ(pendingAtChange, (std::vector<BOOL>{FALSE, FALSE})) << "EN_CHANGE comes after the edit has been drawn";

    SendMessage(edit, EM_SETMODIFY, FALSE, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), FALSE);
    // The flag is set first, so that finding it clear afterwards can only be the work of
    // SetWindowText.
    SendMessage(edit, EM_SETMODIFY, TRUE, 0);
    SetWindowText(edit, "fresh");
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), FALSE) << "setting the text clears the flag";
    EXPECT_EQ(Sel(edit), std::make_pair(0, 0));
}

// Replacing a selection is a removal and an insertion, yet the parent must hear of it as one
// change. Each case acts on "one[sel]two" with bytes 3 to 8, the "[sel]" part, selected, so
// cutting or clearing leaves "onetwo".
TEST_F(EditTest, PasteAndReplaceSelectionNotifyChangeExactlyOnce)
{
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND)> act;
        const char* expected;
    } cases[] = {
        {"WM_PASTE", 0, [](HWND e) { SendMessage(e, WM_PASTE, 0, 0); }, "one[pasted text]two"},
        {"Ctrl+V typed", 0, [](HWND) { Type("\x16"); }, "one[pasted text]two"},
        {"Shift+Insert", 0, [](HWND) { Key(VK_INSERT, true); }, "one[pasted text]two"},
        {"EM_REPLACESEL", 0,
         [](HWND e) { SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("[a longer replacement]")); },
         "one[a longer replacement]two"},
        {"WM_SETTEXT", 0, [](HWND e) { SetWindowText(e, "all new"); }, "all new"},
        {"WM_CUT", 0, [](HWND e) { SendMessage(e, WM_CUT, 0, 0); }, "onetwo"},
        {"WM_CLEAR", 0, [](HWND e) { SendMessage(e, WM_CLEAR, 0, 0); }, "onetwo"},
        {"multi-line paste of several lines", ES_MULTILINE | ES_AUTOVSCROLL,
         [](HWND e) {
             // Replaces the clipboard text set by the loop. The lone \n is stored as \r\n and the
             // existing \r\n is kept, so three lines go in with uniform breaks and still count as
             // one change.
             SetClipboardText("a\nb\r\nc");
             SendMessage(e, WM_PASTE, 0, 0);
         },
         "onea\r\nb\r\nctwo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(ES_AUTOHSCROLL | c.style, "one[sel]two");
        // Set again for each case, since the cut case leaves its own text on the clipboard.
        SetClipboardText("[pasted text]");
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 3, 8);
        Log().clear();
        c.act(edit);
        test::PumpMessages();
        EXPECT_EQ(TextOf(edit), c.expected);
        EXPECT_EQ(Count(edit, EN_CHANGE), 1);
        EXPECT_EQ(Count(edit, EN_UPDATE), 1);
        DestroyWindow(edit);
    }
}

// The caret stands between a and b, so an accepted Return gives "a\r\nb". ES_WANTRETURN changes
// only what the edit tells a dialog; the multi-line edit without it still inserts a line when the
// character reaches it.
TEST_F(EditTest, ReturnInsertsALineOnlyInAMultiLineEditAndTheDialogCodeSaysWhoWantsIt)
{
    struct Case {
        const char* name;
        DWORD style;
        const char* afterReturn;
        bool wantsReturn, wantsEscape, wantsArrows;
    } cases[] = {
        {"single-line", ES_AUTOHSCROLL, "ab", false, false, true},
        {"multi-line", ES_MULTILINE | ES_AUTOVSCROLL, "a\r\nb", false, false, true},
        {"multi-line, want-return", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, "a\r\nb", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(c.style, "ab");
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 1, 1);
        Log().clear();
        // The key press and its character are separate inputs here, so both are sent, as a real
        // keyboard would cause.
        test::KeyInput(VK_RETURN, true);
        test::CharInput('\r');
        test::KeyInput(VK_RETURN, false);
        test::PumpMessages();
        EXPECT_EQ(TextOf(edit), c.afterReturn);
        EXPECT_EQ(Count(edit, EN_CHANGE), (c.style & ES_MULTILINE) ? 1 : 0);

        // Asks about one given key. The edit gets the pending message through lParam, as a
        // dialog's message loop passes it, and can answer differently for Return, Escape and Tab.
        auto wants = [&](UINT vk) {
            MSG m;
            m.hwnd = edit;
            m.message = WM_KEYDOWN;
            m.wParam = vk;
            return (SendMessage(edit, WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(&m)) & DLGC_WANTALLKEYS) != 0;
        };
        EXPECT_EQ(wants(VK_RETURN), c.wantsReturn);
        EXPECT_EQ(wants(VK_ESCAPE), c.wantsEscape);
        EXPECT_FALSE(wants(VK_TAB));
        // With no message in lParam the edit gives its general answer. A multi-line edit then
        // reports DLGC_WANTALLKEYS even without ES_WANTRETURN, although it declined Return when
        // asked about that key above.
        LRESULT code = SendMessage(edit, WM_GETDLGCODE, 0, 0);
        EXPECT_EQ(code & (DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS),
                  DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
        EXPECT_EQ((code & DLGC_WANTALLKEYS) != 0, (c.style & ES_MULTILINE) != 0);
        DestroyWindow(edit);
    }
}

// Every refused character typed gives its own EN_MAXTEXT, so "abcdef" against a limit of 4 gives
// two. A paste gives one notice however much is cut: after "ab" only "xy" of "xyz" fits.
TEST_F(EditTest, TheLimitCutsWhatIsTypedOrPastedAndSaysMaxText)
{
    struct Case {
        const char* name;
        WPARAM limit;
        const char* typed;
        const char* pasted;
        const char* expected;
        int maxTexts;
    } cases[] = {
        {"0 is no limit", 0, "abcdef", "", "abcdef", 0},
        {"-1 is no limit", static_cast<WPARAM>(-1), "abcdef", "", "abcdef", 0},
        {"typing stops at the limit", 4, "abcdef", "", "abcd", 2},
        {"a paste is cut to what fits", 4, "ab", "xyz", "abxy", 1},
        {"a paste that fits", 4, "a", "xyz", "axyz", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(ES_AUTOHSCROLL);
        SendMessage(edit, EM_LIMITTEXT, c.limit, 0);
        SetFocus(edit);
        Log().clear();
        Type(c.typed);
        // An empty string means the case pastes nothing.
        if (*c.pasted) {
            SetClipboardText(c.pasted);
            SendMessage(edit, WM_PASTE, 0, 0);
        }
        EXPECT_EQ(TextOf(edit), c.expected);
        EXPECT_EQ(Count(edit, EN_MAXTEXT), c.maxTexts);
        DestroyWindow(edit);
    }

    HWND edit = MakeEdit(ES_AUTOHSCROLL);
    SendMessage(edit, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 3);
    SetWindowText(edit, "longer than the limit");
    EXPECT_EQ(TextOf(edit), "longer than the limit") << "the limit binds only what the user enters";
    DestroyWindow(edit);
}

// Without the auto-scroll style the edit refuses input that would need scrolling: too wide for the
// 40 pixel single line, or too many rows for the 40 pixel high multi-line edit. The tests ask only
// that some input is kept and some refused, since the exact point depends on the font.
TEST_F(EditTest, WithoutAutoScrollTheTextMustFitTheControl)
{
    struct Case {
        const char* name;
        DWORD style;
        int cx, cy;
        const char* typed;
    } cases[] = {
        {"single-line without ES_AUTOHSCROLL", 0, 40, 24, "abcdefghijklmnopqrstuvwxyz"},
        {"multi-line without ES_AUTOVSCROLL", ES_MULTILINE, 120, 40, "a\rb\rc\rd\re\rf\rg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(c.style, "", c.cx, c.cy);
        SetFocus(edit);
        Log().clear();
        Type(c.typed);
        std::string text = TextOf(edit);
        EXPECT_FALSE(text.empty());
        // A typed Return is one character but is stored as two, so stored text could even be
        // longer than what was typed. Being shorter therefore shows that input was refused.
        EXPECT_LT(text.size(), std::strlen(c.typed));
        EXPECT_GT(Count(edit, EN_MAXTEXT), 0);
        // Each accepted key gives one EN_CHANGE. A Return stores \r\n but is a single change, so
        // the \n isn't counted: "a\r\nb" is four characters from three changes.
        EXPECT_EQ(static_cast<size_t>(Count(edit, EN_CHANGE)), std::count_if(text.begin(), text.end(), [](char ch) { return ch != '\n'; }));
        DestroyWindow(edit);
    }
}

// Masking is tested by measuring. Narrow i's and wide W's end at the same x when both are drawn as
// stars, while the same i's unmasked end elsewhere.
TEST_F(EditTest, APasswordEditShowsStarsAndRefusesCopyAndCut)
{
    HWND secret = MakeEdit(ES_PASSWORD | ES_AUTOHSCROLL, "iiii");
    HWND wide = MakeEdit(ES_PASSWORD | ES_AUTOHSCROLL, "WWWW");
    HWND plain = MakeEdit(ES_AUTOHSCROLL, "iiii");
    EXPECT_EQ(SendMessage(secret, EM_GETPASSWORDCHAR, 0, 0), '*');
    EXPECT_EQ(PosOf(secret, 4).x, PosOf(wide, 4).x) << "every character shows as one star";
    EXPECT_NE(PosOf(secret, 4).x, PosOf(plain, 4).x);

    // A known text on the clipboard makes any copy visible, whether it comes from the message or
    // from the typed control code.
    SetClipboardText("before");
    SetFocus(secret);
    SendMessage(secret, EM_SETSEL, 0, -1);
    SendMessage(secret, WM_COPY, 0, 0);
    Type("\x03");
    EXPECT_EQ(ClipboardText(), "before");
    Log().clear();
    SendMessage(secret, WM_CUT, 0, 0);
    Type("\x18");
    EXPECT_EQ(TextOf(secret), "iiii");
    EXPECT_EQ(ClipboardText(), "before");
    EXPECT_EQ(Count(secret, EN_CHANGE), 0);
    EXPECT_EQ(TextOf(secret), "iiii") << "WM_GETTEXT gives the real text";

    // A password character of 0 turns masking off, and with it the refusal to copy. The selection
    // made earlier is still in place, so WM_COPY takes the whole text.
    SendMessage(secret, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(PosOf(secret, 4).x, PosOf(plain, 4).x);
    SendMessage(secret, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText(), "iiii");
    SendMessage(secret, EM_SETPASSWORDCHAR, '#', 0);
    EXPECT_EQ(SendMessage(secret, EM_GETPASSWORDCHAR, 0, 0), '#');
    EXPECT_NE(GetWindowLongPtr(secret, GWL_STYLE) & ES_PASSWORD, 0);
}

// Read-only binds the user's ways of editing: typing, Backspace, Delete, paste and cut, by message
// or by key. The program can still change the text with EM_REPLACESEL.
TEST_F(EditTest, AReadOnlyEditRefusesTypingButCopiesAndTakesReplaceSelection)
{
    HWND edit = MakeEdit(ES_READONLY | ES_AUTOHSCROLL, "fixed text");
    SetClipboardText("pasted");
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, 5);
    Log().clear();
    Type("x\b");
    Key(VK_DELETE);
    SendMessage(edit, WM_PASTE, 0, 0);
    SendMessage(edit, WM_CUT, 0, 0);
    Type("\x16\x18");
    EXPECT_EQ(TextOf(edit), "fixed text");
    EXPECT_EQ(Count(edit, EN_CHANGE), 0);
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), FALSE);
    // The result also shows that none of the refused edits disturbed the selection of the first
    // five characters.
    Type("\x03");
    EXPECT_EQ(ClipboardText(), "fixed");

    SendMessage(edit, EM_SETSEL, 10, 10);
    SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(" appended"));
    EXPECT_EQ(TextOf(edit), "fixed text appended");
    // Counted since the log was cleared before the refused edits, so the one change is the
    // replacement alone.
    EXPECT_EQ(Count(edit, EN_CHANGE), 1);

    // A read-only edit asks for the static colours when it draws.
    Log().clear();
    InvalidateRect(edit, nullptr, TRUE);
    test::PumpMessages();
    EXPECT_FALSE(Messages(WM_CTLCOLORSTATIC).empty());
    EXPECT_TRUE(Messages(WM_CTLCOLOREDIT).empty());

    SendMessage(edit, EM_SETREADONLY, FALSE, 0);
    EXPECT_EQ(GetWindowLongPtr(edit, GWL_STYLE) & ES_READONLY, 0);
    SendMessage(edit, EM_SETSEL, 0, 0);
    Type("y");
    EXPECT_EQ(TextOf(edit), "yfixed text appended");
}

// The offsets follow from the stored text "ab\r\ncd": a is 0, b is 1, the break takes 2 and 3, c
// is 4 and d is 5. Each break counts as two in lengths and indexes, though the keys treat it as
// one step.
TEST_F(EditTest, AMultiLineEditKeepsCrLfLineBreaksAndAnswersLineMessages)
{
    HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, "", 200, 80);
    SetFocus(edit);
    Type("ab\rcd");
    EXPECT_EQ(TextOf(edit), "ab\r\ncd");
    EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), 6);
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 1, 0), 4);
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 2, 0), -1);
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 4) << "the caret's line";
    // EM_LINELENGTH takes a character index, not a line number; index 5 lies in "cd", which has
    // length 2.
    EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, 5, 0), 2);
    EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, 1, 0), 0);
    EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, 5, 0), 1);
    // EM_GETLINE reads the buffer's size from its first WORD, then overwrites it with the line. It
    // adds no terminator, so the string below is built from the returned length.
    char line[16] = {};
    *reinterpret_cast<WORD*>(line) = sizeof line;
    EXPECT_EQ(SendMessage(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 2);
    EXPECT_EQ(std::string(line, 2), "cd");

    SendMessage(edit, EM_SETSEL, 0, -1);
    Type("\x03");
    EXPECT_EQ(ClipboardText(), "ab\r\ncd");
    // Right collapses the full selection to its end at 6. Three Lefts then go to 5, to 4 and
    // across the whole break to 2.
    Key(VK_RIGHT);
    Key(VK_LEFT);
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(Sel(edit), std::make_pair(2, 2)) << "the caret steps over the line break as one";
    Type("\b");
    EXPECT_EQ(TextOf(edit), "a\r\ncd");
    // Backspace left the caret at 1, just before the break, so one Delete removes both \r and \n.
    Key(VK_DELETE);
    EXPECT_EQ(TextOf(edit), "acd") << "Delete at a line's end joins the lines";
}

// Each case sets a selection, presses its keys and checks the selection, the caret and, where
// given, the text. For "aaaa\r\naaaa\r\naa" the rows start at 0, 6 and 12: Down from 2 gives 8,
// and two Downs from 4 pass 10 and end at 14, the end of the short row.
TEST_F(EditTest, CaretKeysMoveAndShiftSelects)
{
    struct Step {
        UINT vk;
        bool shift = false, ctrl = false;
    };
    struct Case {
        const char* name;
        DWORD style;
        const char* text;
        // Indexes here and below are byte offsets. In "a\xC3\xA9" the accented letter takes two
        // bytes, so one Left goes from 3 to 1.
        int selStart, selEnd;
        std::vector<Step> steps;
        // The caret is given apart from the selection because EM_GETSEL orders its ends. After
        // shift+Left twice from 5 the selection is 3 to 5 with the caret at 3.
        int expStart, expEnd, expCaret;
        // Null means the text isn't checked, for the cases that only move or select.
        const char* expText;
    } cases[] = {
        {"Home then shift+End selects the line", 0, "hello world", 5, 5, {{VK_HOME}, {VK_END, true}}, 0, 11, 11, nullptr},
        {"shift+Left twice", 0, "hello world", 5, 5, {{VK_LEFT, true}, {VK_LEFT, true}}, 3, 5, 3, nullptr},
        {"Left collapses a selection to its start", 0, "hello world", 2, 7, {{VK_LEFT}}, 2, 2, 2, nullptr},
        {"Right collapses a selection to its end", 0, "hello world", 2, 7, {{VK_RIGHT}}, 7, 7, 7, nullptr},
        {"Ctrl+Right jumps a word", 0, "hello world", 0, 0, {{VK_RIGHT, false, true}}, 6, 6, 6, nullptr},
        {"Ctrl+shift+Left selects a word back", 0, "hello world", 11, 11, {{VK_LEFT, true, true}}, 6, 11, 6, nullptr},
        {"Delete removes the next character", 0, "hello world", 0, 0, {{VK_DELETE}}, 0, 0, 0, "ello world"},
        {"Delete removes the selection", 0, "hello world", 5, 11, {{VK_DELETE}}, 5, 5, 5, "hello"},
        {"Left steps over a whole character", 0, "a\xC3\xA9", 3, 3, {{VK_LEFT}}, 1, 1, 1, nullptr},
        {"Down keeps the column", ES_MULTILINE, "aaaa\r\naaaa\r\naa", 2, 2, {{VK_DOWN}}, 8, 8, 8, nullptr},
        {"Down to a shorter line ends there", ES_MULTILINE, "aaaa\r\naaaa\r\naa", 4, 4, {{VK_DOWN}, {VK_DOWN}}, 14, 14, 14, nullptr},
        {"shift+Up selects back a line", ES_MULTILINE, "aaaa\r\naaaa", 8, 8, {{VK_UP, true}}, 2, 8, 2, nullptr},
        {"End goes to the end of the row only", ES_MULTILINE, "ab\r\ncd", 0, 0, {{VK_END}}, 2, 2, 2, nullptr},
        {"Ctrl+End goes to the end of the text", ES_MULTILINE, "ab\r\ncd", 0, 0, {{VK_END, false, true}}, 6, 6, 6, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(c.style | ES_AUTOHSCROLL, c.text, 200, 80);
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
        for (const Step& s : c.steps)
            Key(s.vk, s.shift, s.ctrl);
        EXPECT_EQ(Sel(edit), std::make_pair(c.expStart, c.expEnd));
        // Comparing pixel positions shows which end of the selection the caret is at, and that the
        // drawn caret followed the keys.
        POINT caret = PosOf(edit, c.expCaret);
        EXPECT_EQ(GetCaretState().pos.x, caret.x);
        EXPECT_EQ(GetCaretState().pos.y, caret.y);
        if (c.expText) {
            EXPECT_EQ(TextOf(edit), c.expText);
        }
        DestroyWindow(edit);
    }
}

// The text is UTF-8, so an accented letter must be removed, inserted and selected as a whole
// two-byte unit. Removing a single byte would leave an invalid sequence.
TEST_F(EditTest, BackspaceAndCtrlKeysWorkOnWholeCharacters)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL, "a\xC3\xA9");
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 3, 3);
    Type("\b");
    EXPECT_EQ(TextOf(edit), "a");
    test::CharInput(0xE9); // a character beyond ASCII arrives as its code point
    test::PumpMessages();
    EXPECT_EQ(TextOf(edit), "a\xC3\xA9");
    // Selecting all gives 3 as the end because positions count bytes, not letters.
    Type("\x01");
    EXPECT_EQ(Sel(edit), std::make_pair(0, 3));
    Type("\x18");
    EXPECT_EQ(TextOf(edit), "");
    EXPECT_EQ(ClipboardText(), "a\xC3\xA9");
    // Each paste leaves the caret after what it inserted, so the second copy follows the first.
    Type("\x16\x16");
    EXPECT_EQ(TextOf(edit), "a\xC3\xA9" "a\xC3\xA9");
}

// The initial "Set:" has both cases and no digits, and survives every style unchanged. From the
// typed "aB1-c" the case styles convert letters and leave the 1 and the hyphen, while ES_NUMBER
// drops all but the 1.
TEST_F(EditTest, CaseAndNumberStylesFilterWhatIsTypedButNotWhatIsSet)
{
    struct Case {
        const char* name;
        DWORD style;
        const char* expected;
    } cases[] = {
        {"ES_UPPERCASE", ES_UPPERCASE, "Set:AB1-C"},
        {"ES_LOWERCASE", ES_LOWERCASE, "Set:ab1-c"},
        {"ES_NUMBER", ES_NUMBER, "Set:1"},
        {"none", 0, "Set:aB1-c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(ES_AUTOHSCROLL | c.style, "Set:");
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 4, 4);
        Type("aB1-c");
        EXPECT_EQ(TextOf(edit), c.expected);
        DestroyWindow(edit);
    }
}

TEST_F(EditTest, AFontSetOnTheEditSizesItsRowsAndCaret)
{
    HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, "one\r\ntwo", 200, 120);
    SetFocus(edit);
    // Index 5 is the t of "two", after "one" and the two break characters, so the difference in y
    // is the height of one row.
    const int small = PosOf(edit, 5).y - PosOf(edit, 0).y;
    const LONG smallCaret = GetCaretState().size.cy;
    // A negative height asks for a character height of 28 rather than a cell height, which leaves
    // plenty of room for the margin of 10 pixels checked below.
    HFONT big = CreateFont(-28, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    EXPECT_EQ(SendMessage(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(big));
    EXPECT_GT(PosOf(edit, 5).y - PosOf(edit, 0).y, small + 10);
    EXPECT_GT(GetCaretState().size.cy, smallCaret + 10);
    // The test owns the font, so the edit is destroyed before the font is deleted.
    DestroyWindow(edit);
    EXPECT_TRUE(DeleteObject(big)) << "the edit keeps no font selected";
}

// The edit keeps one undo step. Undoing swaps the current and the previous state, so undoing again
// brings the change back. Characters typed in a row form one step, and setting the text from
// outside empties it.
TEST_F(EditTest, UndoPutsBackTheLastChangeAndASecondUndoRedoesIt)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL, "base");
    EXPECT_EQ(SendMessage(edit, EM_CANUNDO, 0, 0), FALSE);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 4, 4);
    Type("123");
    EXPECT_EQ(SendMessage(edit, EM_CANUNDO, 0, 0), TRUE);
    Log().clear();
    EXPECT_EQ(SendMessage(edit, EM_UNDO, 0, 0), TRUE);
    EXPECT_EQ(TextOf(edit), "base") << "typing in a row is undone at once";
    EXPECT_EQ(Count(edit, EN_CHANGE), 1);
    Type("\x1A");
    EXPECT_EQ(TextOf(edit), "base123");
    SetWindowText(edit, "reset");
    EXPECT_EQ(SendMessage(edit, EM_CANUNDO, 0, 0), FALSE);
}

TEST_F(EditTest, TheMousePlacesTheCaretDragsASelectionAndDoubleClickSelectsAWord)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL, "alpha beta gamma");
    POINT p = InChar(edit, 7); // inside "beta", nearer its left part
    // One pixel right of the character's left edge, the nearest caret position is 7. From the
    // middle of the character the choice between 7 and 8 would be uncertain.
    p.x = PosOf(edit, 7).x + 1;
    test::MouseInput(edit, WM_LBUTTONDOWN, p.x, p.y);
    test::MouseInput(edit, WM_LBUTTONUP, p.x, p.y);
    test::PumpMessages();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Sel(edit), std::make_pair(7, 7));
    EXPECT_EQ(Count(edit, EN_SETFOCUS), 1);

    // Moves the test clock on so that the next press isn't taken as the second half of a double
    // click. The later calls serve the same purpose.
    test::AdvanceClock(1000);
    POINT from{PosOf(edit, 1).x + 1, p.y}, to{PosOf(edit, 4).x + 1, p.y};
    test::MouseInput(edit, WM_LBUTTONDOWN, from.x, from.y);
    test::MouseInput(edit, WM_MOUSEMOVE, to.x, to.y);
    test::MouseInput(edit, WM_LBUTTONUP, to.x, to.y);
    test::PumpMessages();
    EXPECT_EQ(Sel(edit), std::make_pair(1, 4));
    // The edit must let go of the mouse when the button comes up, or later mouse input would still
    // go to it.
    EXPECT_EQ(GetCapture(), nullptr);

    test::AdvanceClock(1000);
    POINT far{PosOf(edit, 12).x + 1, p.y};
    // The anchor is still at 1 from the drag, so the selection changes from 1 to 4 into 1 to 12.
    test::MouseInput(edit, WM_LBUTTONDOWN, far.x, far.y, MK_SHIFT);
    test::MouseInput(edit, WM_LBUTTONUP, far.x, far.y, MK_SHIFT);
    test::PumpMessages();
    EXPECT_EQ(Sel(edit), std::make_pair(1, 12)) << "shift-click grows the selection from its anchor";

    test::AdvanceClock(1000);
    POINT word = InChar(edit, 8);
    // The clock isn't moved between the two clicks, which makes them a double click. In "alpha
    // beta gamma" the word starts at 6 and its trailing space is at 10, so the selection ends at
    // 11.
    for (int i = 0; i < 2; ++i) {
        test::MouseInput(edit, WM_LBUTTONDOWN, word.x, word.y);
        test::MouseInput(edit, WM_LBUTTONUP, word.x, word.y);
    }
    test::PumpMessages();
    EXPECT_EQ(Sel(edit), std::make_pair(6, 11)) << "the word with its trailing space";
}

// The caret exists only while the edit has the focus: gaining it creates and shows the caret at
// the text position, losing it gives the caret up. The notices must be exactly one for each move
// of the focus.
TEST_F(EditTest, FocusNoticesAndTheCaretFollowTheWindowLayer)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL, "abc");
    SetFocus(edit);
    EXPECT_EQ(Notices(edit), std::vector<int>{EN_SETFOCUS});
    CaretState caret = GetCaretState();
    EXPECT_EQ(caret.owner, edit);
    EXPECT_TRUE(caret.shown);
    EXPECT_EQ(caret.pos.x, PosOf(edit, 0).x);
    Key(VK_END);
    EXPECT_EQ(GetCaretState().pos.x, PosOf(edit, 3).x);
    // Guards the check above, which would also hold if the positions of both ends came out equal.
    EXPECT_GT(GetCaretState().pos.x, PosOf(edit, 0).x);
    Log().clear();
    SetFocus(top);
    EXPECT_EQ(Notices(edit), std::vector<int>{EN_KILLFOCUS});
    EXPECT_EQ(GetCaretState().owner, nullptr);
}

TEST_F(EditTest, TheViewScrollsToKeepTheCaretVisibleAndMultiLineTextWraps)
{
    HWND single = MakeEdit(ES_AUTOHSCROLL, "", 60, 24);
    SetFocus(single);
    Type("abcdefghijklmnopqrstuvwxyz");
    RECT client;
    GetClientRect(single, &client);
    EXPECT_LT(PosOf(single, 0).x, 0) << "the start scrolled out to the left";
    EXPECT_GE(PosOf(single, 26).x, 0);
    EXPECT_LT(PosOf(single, 26).x, client.right);
    Key(VK_HOME);
    EXPECT_GE(PosOf(single, 0).x, 0);

    HWND lines = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, "", 100, 40);
    SetFocus(lines);
    Type("1\r2\r3\r4\r5\r6");
    EXPECT_GT(SendMessage(lines, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    GetClientRect(lines, &client);
    // The index equal to the text's length is the end of the last row, where the caret is after
    // typing.
    POINT last = PosOf(lines, static_cast<int>(TextOf(lines).size()));
    EXPECT_GE(last.y, 0);
    EXPECT_LT(last.y, client.bottom);
    // The test asks for the scroll with EM_SCROLLCARET and doesn't count on EM_SETSEL to bring the
    // caret into view.
    SendMessage(lines, EM_SETSEL, 0, 0);
    SendMessage(lines, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessage(lines, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    // Without ES_AUTOHSCROLL a multi-line edit wraps at its width. EM_GETLINECOUNT and
    // EM_LINEINDEX then count displayed rows, not only lines ended by a break, so this text
    // without breaks has several.
    HWND wrap = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, "one two three four five six", 80, 100);
    LRESULT rows = SendMessage(wrap, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(rows, 1);
    std::string text = TextOf(wrap);
    for (LRESULT r = 1; r < rows; ++r) {
        LRESULT start = SendMessage(wrap, EM_LINEINDEX, static_cast<WPARAM>(r), 0);
        EXPECT_EQ(text[static_cast<size_t>(start) - 1], ' ') << "rows break after a space";
        // The space that ends a row may reach past the edge; only its left side must lie within
        // the 80 pixels.
        EXPECT_LE(PosOf(wrap, static_cast<int>(start) - 1).x, 80);
    }
}

TEST_F(EditTest, ItDrawsItsBackgroundSelectionAndBorder)
{
    HBRUSH pink = CreateSolidBrush(RGB(255, 200, 200));
    // Set before the edit is created so that its first drawing already asks for these colours. The
    // returned brush stays the test's own and must outlive the edit, so it is deleted last.
    Handlers()[WM_CTLCOLOREDIT] = [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        SetBkColor(reinterpret_cast<HDC>(w), RGB(255, 200, 200));
        return reinterpret_cast<LRESULT>(pink);
    };
    HWND edit = MakeEdit(ES_AUTOHSCROLL | WS_BORDER, "WWWW", 120, 24);
    test::PumpMessages();
    RECT client;
    GetClientRect(edit, &client);
    EXPECT_EQ(GetWindowPixel(edit, client.right - 2, client.bottom - 2), RGB(255, 200, 200));
    EXPECT_EQ(GetWindowPixel(top, 10, 10), GetSysColor(COLOR_WINDOWFRAME)) << "the border's corner";
    // The edit is 24 pixels high from y 10, so its last row is at 33.
    EXPECT_EQ(GetWindowPixel(top, 60, 33), GetSysColor(COLOR_WINDOWFRAME)) << "the border's bottom";

    // Counts highlighted pixels along one line just below the top of the text, from its first
    // character to its end. Strokes of the letters may cross that line, so the test asks for more
    // than 10 and not for the full width.
    auto highlighted = [&] {
        POINT a = PosOf(edit, 0), b = PosOf(edit, 4);
        int n = 0;
        for (int x = a.x; x < b.x; ++x)
            n += GetWindowPixel(edit, x, a.y + 1) == GetSysColor(COLOR_HIGHLIGHT);
        return n;
    };
    SendMessage(edit, EM_SETSEL, 0, -1);
    test::PumpMessages();
    EXPECT_EQ(highlighted(), 0) << "the selection is hidden without the focus";
    SetFocus(edit);
    test::PumpMessages();
    EXPECT_GT(highlighted(), 10);

    // The sunken edge has two rings: the shadow at the outer corner (10, 60) and the darker shadow
    // one pixel inside it. With a size of 100 by 24 the last pixel is (109, 83), on the light
    // outer ring.
    HWND sunken = CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 60, 100, 24, top, nullptr, nullptr, nullptr);
    test::PumpMessages();
    EXPECT_EQ(GetWindowPixel(top, 10, 60), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetWindowPixel(top, 11, 61), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GetWindowPixel(top, 109, 83), GetSysColor(COLOR_BTNHIGHLIGHT));
    DestroyWindow(sunken);
    DestroyWindow(edit);
    DeleteObject(pink);
}

TEST_F(EditTest, SelectionMessagesAndAnEditWithoutAParent)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL, "0123456789");
    // The cases run in order on the same edit, and the last one depends on this: the case before
    // it leaves 8 to 10 selected, so deselecting keeps position 10.
    struct Case {
        const char* name;
        int start, end;
        int expStart, expEnd;
    } cases[] = {
        {"0, -1 selects all", 0, -1, 0, 10},
        {"a range", 2, 5, 2, 5},
        {"reversed", 5, 2, 2, 5},
        {"past the end", 8, 99, 8, 10},
        {"-1 deselects and keeps the caret", -1, 0, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        EXPECT_EQ(Sel(edit), std::make_pair(c.expStart, c.expEnd));
        // With null pointers the selection comes back only packed, the start in the low word and
        // the end in the high word, so the packed form is checked as well.
        LRESULT packed = SendMessage(edit, EM_GETSEL, 0, 0);
        EXPECT_EQ(LOWORD(packed), c.expStart);
        EXPECT_EQ(HIWORD(packed), c.expEnd);
    }
    EXPECT_TRUE(Notices(edit).empty()) << "selecting is no change";

    // A popup has no parent to notify or to ask for colours, and must still take typing. The caret
    // starts at 0, so the character goes before "solo".
    HWND alone = CreateWindowEx(0, "EDIT", "solo", WS_POPUP | WS_VISIBLE, 500, 500, 100, 24, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(alone, nullptr);
    SetFocus(alone);
    Type("!");
    EXPECT_EQ(TextOf(alone), "!solo");
    DestroyWindow(alone);
}

// Draws edits and statics in many styles together for a person to look at. The test itself checks
// only that an image of more than 1000 bytes was written.
TEST_F(EditTest, APictureOfEditsAndStatics)
{
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    // A class background can be a system colour number plus one in place of a brush handle.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "VtCtlEditPreview";
    RegisterClass(&wc);
    HWND face = CreateWindowEx(0, "VtCtlEditPreview", "", WS_POPUP | WS_VISIBLE, 0, 0, 330, 200, nullptr, nullptr, nullptr, nullptr);
    auto child = [&](const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy, DWORD ex = 0) {
        return CreateWindowEx(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, face, nullptr, nullptr, nullptr);
    };
    child("STATIC", "&Name:", SS_RIGHT, 8, 12, 70, 16);
    HWND name = child("EDIT", "Selected words here", ES_AUTOHSCROLL, 84, 8, 230, 22, WS_EX_CLIENTEDGE);
    child("STATIC", "Password:", SS_RIGHT, 8, 40, 70, 16);
    child("EDIT", "secret", ES_PASSWORD | ES_AUTOHSCROLL, 84, 36, 110, 22, WS_EX_CLIENTEDGE);
    child("EDIT", "read-only", ES_READONLY | ES_AUTOHSCROLL | ES_CENTER, 200, 36, 114, 22, WS_EX_CLIENTEDGE);
    child("STATIC", "", SS_ETCHEDHORZ, 8, 66, 306, 2);
    child("EDIT", "A multi-line edit wraps its long lines at the spaces.\r\nSecond line", ES_MULTILINE | ES_AUTOVSCROLL,
          8, 74, 180, 70, WS_EX_CLIENTEDGE);
    child("STATIC", "Centred in a border", SS_CENTER | SS_CENTERIMAGE, 196, 74, 118, 30, WS_EX_STATICEDGE);
    child("STATIC", "Sunken", SS_LEFT | SS_SUNKEN, 196, 110, 118, 20);
    child("STATIC", "", SS_BLACKFRAME, 8, 152, 306, 36);
    child("STATIC", "Right aligned, no prefix &&", SS_RIGHT | SS_NOPREFIX, 12, 162, 296, 16);
    // The selection is drawn only with the focus, so the field gets it before its first word, 8
    // characters long, is selected.
    SetFocus(name);
    SendMessage(name, EM_SETSEL, 0, 8);
    test::PumpMessages();

    vt::testing::TempDir dir;
    const std::string png = dir.path() + "/ctl_edit_static.png";
    ASSERT_TRUE(SaveWindowPng(face, png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    // When VT_KEEP_PNG names an existing directory, the picture is copied there and replaces the
    // one from an earlier run. Otherwise it stays only in the temporary directory.
    if (const char* keep = std::getenv("VT_KEEP_PNG"); keep && std::filesystem::is_directory(keep))
        std::filesystem::copy_file(png, std::filesystem::path(keep) / "ctl_edit_static.png",
                                   std::filesystem::copy_options::overwrite_existing);
    DestroyWindow(face);
}

} // namespace

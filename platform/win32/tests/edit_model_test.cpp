// edit_model_test.cpp: typing over a selection, Return by line mode, limits, one change notice
// per edit, caret keys and the clipboard commands.
#include "platform/win32/edit_model.h"

#include "platform/win32/clipboard.h"

#include <gtest/gtest.h>

using vt::win32::EditModel;

namespace {

// Checks how an edit control's text, selection, modified flag and change notices move together,
// without any window. Each test builds an Edit, which sets up a model and counts its notices, then
// drives the model by characters, keys or clipboard commands. The resulting selection is compared
// as a short string made by Sel. Offsets count bytes of the text, so a "\r\n" line break takes two
// positions.
struct Edit {
    EditModel model;
    int notices = 0;
    explicit Edit(EditModel::Options o, const char* text = "", int limit = 0) : model(o)
    {
        model.SetLimit(limit);
        model.SetText(text);
        // Installed last because SetText notifies too; otherwise each count would start at one.
        // The callback holds `this`, so an Edit must stay where it was built.
        model.SetChangeNotice([this] { ++notices; });
    }
};

// Writes the selection as "start-end"; equal numbers, such as "3-3", mean a bare caret.
std::string Sel(const EditModel& m)
{
    int s = 0, e = 0;
    m.GetSel(s, e);
    return std::to_string(s) + "-" + std::to_string(e);
}

} // namespace

// Each row makes one edit on a fresh model. Edits that are refused must leave text, flag and
// notice count alone, while accepted ones notify once however many characters they insert.
TEST(EditModel, EditsChangeTextSelectionFlagAndNotifyOnce)
{
    struct Case {
        const char* id;
        bool multiLine, readOnly;
        const char* text;
        // Greatest text length, where 0 means none. With "abc" and a limit of 5, inserting "defgh"
        // keeps only "de". A replaced selection is counted as free first, so a full "abc" with all
        // of it selected still takes a 'z'.
        int limit;
        // An end of -1 selects up to the end of the text.
        int selStart, selEnd;
        std::function<bool(EditModel&)> edit;
        // Null skips the text comparison, used for the row with 40000 characters, where the
        // selection already shows the length.
        const char* want;
        const char* sel;
        bool modified;
        int notices;
    };
    // Line breaks go in and out as a pair: Return at offset 1 of "ab" gives "a\r\nb" with the
    // caret at 3, and backspace from 3 takes both characters and returns it to 1.
    const Case cases[] = {
        {"typing replaces the selection", false, false, "Hello world", 0, 6, 11,
         [](EditModel& m) { return m.Char('X'); }, "Hello X", "7-7", true, 1},
        {"Return in a single-line edit inserts nothing", false, false, "ab", 0, 1, 1,
         [](EditModel& m) { return m.Char('\r'); }, "ab", "1-1", false, 0},
        {"Return in a multi-line edit breaks the line", true, false, "ab", 0, 1, 1,
         [](EditModel& m) { return m.Char('\r'); }, "a\r\nb", "3-3", true, 1},
        {"replace-selection notifies once for many characters", false, false, "abc", 0, 0, -1,
         [](EditModel& m) { return m.ReplaceSel("wxyz"); }, "wxyz", "4-4", true, 1},
        {"single-line replace keeps the first line only", false, false, "", 0, 0, 0,
         [](EditModel& m) { return m.ReplaceSel("one\r\ntwo"); }, "one", "3-3", true, 1},
        {"limit cuts what is inserted", false, false, "abc", 5, 3, 3,
         [](EditModel& m) { return m.ReplaceSel("defgh"); }, "abcde", "5-5", true, 1},
        {"full edit takes nothing", false, false, "abc", 3, 3, 3, [](EditModel& m) { return m.Char('d'); }, "abc",
         "3-3", false, 0},
        {"limit counts the replaced selection as free", false, false, "abc", 3, 0, 3,
         [](EditModel& m) { return m.Char('z'); }, "z", "1-1", true, 1},
        {"zero limit is no limit", false, false, "", 0, 0, 0,
         [](EditModel& m) { return m.ReplaceSel(std::string(40000, 'a')); }, nullptr, "40000-40000", true, 1},
        {"read-only refuses typing", false, true, "abc", 0, 0, 3, [](EditModel& m) { return m.Char('x'); }, "abc",
         "0-3", false, 0},
        {"backspace removes a whole line break", true, false, "a\r\nb", 0, 3, 3,
         [](EditModel& m) { return m.Char('\b'); }, "ab", "1-1", true, 1},
        {"delete removes the selection", false, false, "abcd", 0, 1, 3,
         [](EditModel& m) { return m.KeyDown(0x2E, false); }, "ad", "1-1", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Edit e({c.multiLine, c.readOnly, false}, c.text, c.limit);
        // The setup's SetText leaves the flag clear, so a flag found set later comes from the edit
        // itself.
        EXPECT_FALSE(e.model.Modified());
        e.model.SetSel(c.selStart, c.selEnd);
        c.edit(e.model);
        if (c.want) {
            EXPECT_EQ(e.model.Text(), c.want);
        }
        EXPECT_EQ(Sel(e.model), c.sel);
        EXPECT_EQ(e.model.Modified(), c.modified);
        EXPECT_EQ(e.notices, c.notices);
    }
}

// Loading text counts as a change for the listener but not as a modification by the user. The two
// notices are one for the typed character and one for SetText, which also puts the caret back at
// the start.
TEST(EditModel, SettingTheTextNotifiesAndClearsTheFlag)
{
    Edit e(EditModel::Options{});
    e.model.Char('a');
    EXPECT_TRUE(e.model.Modified());
    e.model.SetText("loaded");
    EXPECT_FALSE(e.model.Modified());
    EXPECT_EQ(e.notices, 2);
    EXPECT_EQ(Sel(e.model), "0-0");
}

// All rows use "ab\r\ncde": the first line holds offsets 0 to 2, the second starts at 4, and the
// text ends at 7. Down from offset 1 keeps column 1 and lands on 4 + 1 = 5; up from 6 keeps column
// 2 and lands on 2.
TEST(EditModel, CaretKeysMoveAndExtend)
{
    struct Case {
        const char* id;
        bool multiLine;
        int caret;
        // Virtual key code and shift state, pressed in order: 0x23 is End, 0x24 Home, 0x25 Left,
        // 0x26 Up and 0x28 Down.
        std::vector<std::pair<unsigned, bool>> keys;
        const char* sel;
    };
    const Case cases[] = {
        {"shift+end selects to the end", false, 2, {{0x23, true}}, "2-7"},
        {"home in a multi-line edit goes to the line start", true, 6, {{0x24, false}}, "4-4"},
        {"left steps over a line break", true, 4, {{0x25, false}}, "2-2"},
        {"down keeps the column", true, 1, {{0x28, false}}, "5-5"},
        {"up from the second line", true, 6, {{0x26, false}}, "2-2"},
        {"up and down do nothing in a single-line edit", false, 3, {{0x26, false}, {0x28, false}}, "3-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Edit e({c.multiLine, false, false}, "ab\r\ncde");
        e.model.SetSel(c.caret, c.caret);
        // KeyDown reports the key as handled even where the caret stays put, as for up and down in
        // a single-line edit.
        for (auto [vk, shift] : c.keys)
            EXPECT_TRUE(e.model.KeyDown(vk, shift));
        EXPECT_EQ(Sel(e.model), c.sel);
    }
}

TEST(EditModel, CutCopyAndPasteGoThroughTheClipboard)
{
    Edit source(EditModel::Options{}, "copy me");
    source.model.SetSel(5, 7);
    ASSERT_TRUE(source.model.Cut());
    EXPECT_EQ(source.model.Text(), "copy ");
    EXPECT_EQ(source.notices, 1);

    // A second model, so the pasted "me" can only have come through the shared clipboard.
    Edit target(EditModel::Options{}, "[]");
    target.model.SetSel(1, 1);
    ASSERT_TRUE(target.model.Paste());
    EXPECT_EQ(target.model.Text(), "[me]");
    EXPECT_TRUE(target.model.Modified());
    EXPECT_EQ(target.notices, 1); // one notice for the whole paste

    Edit password({false, false, true}, "secret");
    // Everything is selected, so Copy and Cut cannot fail merely for want of a selection. The
    // refused Cut must also leave the text in place.
    password.model.SetSel(0, -1);
    EXPECT_FALSE(password.model.Copy());
    EXPECT_FALSE(password.model.Cut());
    EXPECT_EQ(password.model.Text(), "secret");
    // The clipboard outlives the models; emptying it keeps "me" from reaching later tests.
    vt::win32::ResetClipboard();
}

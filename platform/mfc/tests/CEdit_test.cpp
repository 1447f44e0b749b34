// CEdit_test.cpp: CEdit's members reach a real EDIT control: selection, replace and the modify
// flag, lines, limits, read-only, positions, and the clipboard.
#include "platform/mfc/CEdit.h"

#include "ControlFixture.h"
#include "platform/win32/clipboard.h"

using vt::mfc::testing::ControlTest;

// The steps share one control and build on each other: the text left by one block is the start of
// the next, so reordering them changes the expected indexes.
TEST_F(ControlTest, EditMembersReachTheControl)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, CRect(0, 0, 200, 100), &parent, 10));
    EXPECT_EQ(ClassOf(edit), "EDIT");
    EXPECT_EQ(edit.GetDlgCtrlID(), 10);

    edit.SetWindowText("one\r\ntwo");
    EXPECT_EQ(edit.GetLineCount(), 2);
    EXPECT_EQ(edit.LineIndex(1), 5);
    EXPECT_EQ(edit.LineLength(5), 3);
    EXPECT_EQ(edit.LineFromChar(6), 1);
    char line[16] = {};
    EXPECT_EQ(edit.GetLine(1, line, sizeof line), 3);
    // Built from an explicit length, as EM_GETLINE does not promise a terminating null.
    EXPECT_EQ(std::string(line, 3), "two");

    edit.SetSel(0, 3);
    // Starting at -1 shows that GetSel wrote both values, since 0 is an expected result.
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    // The packed form holds the start in the low word and the end in the high word.
    EXPECT_EQ(edit.GetSel(), static_cast<DWORD>(MAKELONG(0, 3)));
    EXPECT_FALSE(edit.GetModify());
    edit.ReplaceSel("ONE");
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "ONE\r\ntwo");
    EXPECT_TRUE(edit.GetModify());
    edit.SetModify(FALSE);
    EXPECT_FALSE(edit.GetModify());

    CPoint second = edit.PosFromChar(5);
    EXPECT_GT(second.y, edit.PosFromChar(0).y);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(edit.CharFromPos(second))), 5);

    edit.LimitText(4);
    EXPECT_EQ(edit.GetLimitText(), 4u);
    // Zero restores the default limit instead of forbidding text. The paste below needs this, as
    // the text is already longer than 4 characters.
    edit.LimitText(0);
    EXPECT_GT(edit.GetLimitText(), 4u);

    EXPECT_TRUE(edit.SetReadOnly());
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    // Made writable again, or the paste below would leave the text unchanged.
    edit.SetReadOnly(FALSE);

    edit.SetSel(0, 3);
    edit.Copy();
    // 8 is the length of "ONE\r\ntwo" (3 + 2 + 3), so the caret stands at the end and the paste
    // appends.
    edit.SetSel(8, 8);
    edit.Paste();
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "ONE\r\ntwoONE");
    vt::win32::ResetClipboard();
}

// CRGuiEdit_test.cpp: text fields on the real in-place EDIT editor: when the typed text is
// stored, Escape, the keys that stay in a multi-line editor, copying from a read-only field,
// the change origins, the limit, refusals shown once per attempt, the suggestion list of an
// edit-drop, and the editor still showing its text after the root repaints.
#include "widgets/CRGuiEdDrop.h"
#include "widgets/CRGuiEdit.h"

#include "widgets/CRGuiRootDrop.h"
#include "widgets/tests/WidgetFixture.h"

#include "foundation/SysClipboard.h"
#include "testing/UiScript.h"

namespace vt::widgets::test {
namespace {

// A field with a scripted store: it records each attempt to store and each change origin, and can
// refuse values or pretend that the bound value changed.
class Edit : public CRGuiEdit {
public:
    explicit Edit(const char* text) { m_text = text; }
    BOOL StoreText(const char* text, CString& error) override
    {
        // Recorded before the refusal is decided, so stores counts attempts and not just
        // successes.
        stores.push_back(text);
        if (refuse) {
            error = "Bad value";
            return FALSE;
        }
        m_text = text;
        return TRUE;
    }
    int GetMaxLength() override { return limit; }
    // The bound value as a refresh reads it: `reload` when set (a value stored meanwhile).
    BOOL LoadText(int) override
    {
        // FALSE reports that nothing changed, either because no new value is set or because the
        // field already shows it.
        if (reload.empty() || reload == m_text.str())
            return FALSE;
        m_text = reload.c_str();
        return TRUE;
    }
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override
    {
        // The argument of this command is the origin of the change. The command still goes on to
        // the base class, so recording does not alter the behaviour.
        if (code == RGC_EDITCHANGE)
            changes.push_back(static_cast<int>(arg));
        return CRGuiEdit::OnCommand(code, arg, data);
    }
    std::string reload;
    std::vector<std::string> stores;
    std::vector<int> changes;
    BOOL refuse = FALSE;
    int limit = 40;
};

// An edit-drop with a fixed list. "beta" stands before "be" on purpose for the search: the typed
// "be" is a prefix of row 1 but equals row 2.
class Drop : public CRGuiEdDrop {
public:
    int GetItemCount() override { return static_cast<int>(items.size()); }
    void GetItemText(int i, CString& text) override { text = items[i].c_str(); }
    BOOL StoreText(const char* text, CString&) override
    {
        m_text = text;
        return TRUE;
    }
    int GetMaxLength() override { return 0; }
    BOOL LoadText(int) override { return FALSE; }
    std::vector<std::string> items = {"alpha", "beta", "be", "gamma"};
};

class CRGuiEditTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The fields get their in-place editor from this factory, so it is set before any field
        // takes the focus. It also makes the cast in Editor() valid.
        CRGuiRoot::SetEditorFactory(&CRGuiCtrlEdit::Make);
        first = new Edit("abc");
        root->Add(first); // y 0 .. 22
        second = new Edit("second");
        root->Add(second); // y 22 .. 44
        third = new Edit("third");
        root->Add(third); // y 44 .. 66
        Layout();
    }
    CRGuiCtrlEdit* Editor() { return static_cast<CRGuiCtrlEdit*>(root->m_editor); }
    // Gives an empty string when no editor is active, so a comparison fails instead of following a
    // null pointer.
    CString EditorText()
    {
        CString t;
        if (root->m_activeCtrl)
            root->m_activeCtrl->GetText(t);
        return t;
    }
    void Key(UINT vk)
    {
        KeyInput(vk, true);
        KeyInput(vk, false);
        PumpMessages();
    }
    void Type(const char* s)
    {
        // The cast keeps characters above 127 from turning negative where char is signed. Messages
        // are pumped once, after the whole text is queued.
        for (; *s; ++s)
            CharInput(static_cast<unsigned char>(*s));
        PumpMessages();
    }
    Edit* first = nullptr;
    Edit* second = nullptr;
    Edit* third = nullptr;
};

TEST_F(CRGuiEditTest, TextIsStoredOnlyAfterTyping)
{
    // What counts is that something was typed, not that the text differs: typing "abc" over "abc"
    // still stores. That case must run before "xy", whose store changes the field's text.
    struct Case {
        const char* name;
        const char* typed;
        std::vector<std::string> stores;
    } cases[] = {
        {"no typing", "", {}},
        {"the old text typed back", "abc", {"abc"}},
        {"a new text", "xy", {"xy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first->stores.clear();
        ASSERT_TRUE(root->SetFocusWidget(first, TRUE));
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(::GetFocus(), Editor()->m_hWnd);
        Type(c.typed); // the loaded text is all selected: typing replaces it
        Key(VK_TAB);
        EXPECT_EQ(root->GetFocusWidget(), second);
        EXPECT_EQ(first->stores, c.stores);
    }
}

// A refresh of the window (as when a catalogue list arrives from the portal while the user
// types) keeps the typing, which the next commit stores, whether or not the stored value
// changed meanwhile; only an editor holding no typing shows a changed value.
TEST_F(CRGuiEditTest, ARefreshWhileTypingKeepsTheTypedText)
{
    enum Typing { After, Before, None }; // the typing comes after the refresh, before it, never
    struct Case {
        const char* name;
        Typing typing;
        const char* storedMeanwhile; // null: the value stays
        const char* shown;
        std::vector<std::string> stores;
    } cases[] = {
        {"after the typing, value unchanged", Before, nullptr, "abc-A", {"abc-A"}},
        {"after End, before the typing, value unchanged", After, nullptr, "abc-A", {"abc-A"}},
        {"after the typing, value changed", Before, "xyz", "abc-A", {"abc-A"}},
        {"nothing typed, value changed", None, "xyz", "xyz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case has stored or loaded another text, so the starting value is put back
        // before the editor opens on it.
        first->m_text = "abc";
        first->stores.clear();
        ASSERT_TRUE(root->SetFocusWidget(first, TRUE));
        // Focusing selects all the text. End drops the selection and puts the caret last, so "-A"
        // is appended to "abc" instead of replacing it.
        Key(VK_END);
        if (c.typing == Before)
            Type("-A");
        // An empty reload makes LoadText answer that nothing changed.
        first->reload = c.storedMeanwhile ? c.storedMeanwhile : "";
        root->PostCommand(RGC_REFRESH, 0);
        PumpMessages();
        // The changed value is offered for this one refresh; a later load during the commit must
        // not bring it back over the stored text.
        first->reload.clear();
        // Typing after the refresh gives "abc-A" only if the refresh left the caret at the end. A
        // reselected text would be replaced by "-A".
        if (c.typing == After)
            Type("-A");
        EXPECT_STREQ(EditorText(), c.shown);
        Key(VK_TAB);
        EXPECT_EQ(root->GetFocusWidget(), second);
        EXPECT_EQ(first->stores, c.stores);
        // The field ends with the text shown in all cases: by StoreText where something was typed,
        // by LoadText where nothing was.
        EXPECT_STREQ(first->m_text, c.shown);
    }
}

TEST_F(CRGuiEditTest, EscapeRestoresAndSelectsAll)
{
    root->SetFocusWidget(first, TRUE);
    Type("zz");
    EXPECT_STREQ(EditorText(), "zz");
    Key(VK_ESCAPE);
    EXPECT_STREQ(EditorText(), "abc");
    // Starting at -1 makes sure that the 0 and 3 below come from GetSel; 3 is the length of "abc".
    int start = -1, end = -1;
    Editor()->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(root->GetFocusWidget(), first);
}

TEST_F(CRGuiEditTest, ReturnUpAndDownInSingleAndMultiLineFields)
{
    struct Case {
        const char* name;
        BOOL multi;
        UINT vk;
        int expected; // 0 first, 1 second (stays), 2 third
    };
    // These are child indexes in the root, used directly by GetChild below. The field tested is
    // the middle one, so it has a neighbour in both directions.
    const int stays = 1, next = 2, prev = 0;
    const Case cases[] = {
        {"single, Return", FALSE, VK_RETURN, next},
        {"single, Down", FALSE, VK_DOWN, next},
        {"single, Up", FALSE, VK_UP, prev},
        {"multi, Return", TRUE, VK_RETURN, stays},
        {"multi, Down", TRUE, VK_DOWN, stays},
        {"multi, Up", TRUE, VK_UP, stays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set while the field is without focus, because the editor takes its style when the field
        // gets the focus.
        second->m_multiLine = c.multi;
        ASSERT_TRUE(root->SetFocusWidget(second, TRUE));
        EXPECT_EQ((Editor()->GetStyle() & ES_MULTILINE) != 0, c.multi != FALSE) << "editor restyled";
        // The character is queued between key down and key up, the order in which Windows delivers
        // it for a real key.
        KeyInput(c.vk, true);
        if (c.vk == VK_RETURN)
            CharInput('\r'); // the character a Return key makes
        KeyInput(c.vk, false);
        PumpMessages();
        EXPECT_EQ(root->GetFocusWidget(), root->GetChild(c.expected));
        if (c.multi && c.vk == VK_RETURN) {
            EXPECT_NE(EditorText().Find("\r\n"), -1) << "Return breaks the line";
        }
        // Takes the focus off so that the next case focuses the field afresh and the editor picks
        // up the new multi-line setting.
        root->SetFocusWidget(nullptr, TRUE);
    }
}

TEST_F(CRGuiEditTest, AReadOnlyFieldHasNoEditorButCopies)
{
    second->m_readOnly = TRUE;
    root->SetFocusWidget(second, TRUE);
    EXPECT_EQ(root->m_activeCtrl, nullptr);
    // With no editor window, the character goes to the root, and the field itself has to do the
    // copying.
    CharInput(3); // Ctrl+C
    PumpMessages();
    ASSERT_TRUE(::OpenClipboard(nullptr));
    CString text;
    // The text is copied out before the clipboard is closed; the handle belongs to the clipboard
    // and is not freed here.
    GetGlobalText(static_cast<HGLOBAL>(::GetClipboardData(CF_TEXT)), text);
    ::CloseClipboard();
    EXPECT_STREQ(text, "second");
}

TEST_F(CRGuiEditTest, ChangeOriginsAndTheLimit)
{
    root->SetFocusWidget(first, TRUE);
    // Forgets changes reported while the editor was being opened, so that the list holds just the
    // three actions below.
    first->changes.clear();
    Type("q"); // typing
    SetClipboardText(root->m_hWnd, "pasted");
    Editor()->SendMessage(WM_COMMAND, 0xE125); // the application's Paste
    Key(VK_ESCAPE); // reloads the stored text
    // One entry per action, in order: 0 for typing, 1 for the paste, 2 for the reload by Escape.
    EXPECT_EQ(first->changes, (std::vector<int>{0, 1, 2}));

    second->limit = 0; // no limit
    root->SetFocusWidget(second, TRUE);
    Type("a long text past any small limit");
    EXPECT_STREQ(EditorText(), "a long text past any small limit");
    second->limit = 3;
    // Moving away and back makes the editor take the new limit, which was changed while the field
    // had the focus.
    root->SetFocusWidget(third, TRUE);
    root->SetFocusWidget(second, TRUE);
    Type("abcdef");
    EXPECT_STREQ(EditorText(), "abc");
}

TEST_F(CRGuiEditTest, ARefusedValueShowsOneBoxPerAttempt)
{
    vt::testing::UiScript ui;
    // Two attempts to leave are made below, by Tab and by a click, and each is to bring up one
    // box.
    ui.messageBox("Bad value", IDOK).messageBox("Bad value", IDOK);
    first->refuse = TRUE;
    root->SetFocusWidget(first, TRUE);
    Type("nope");
    Key(VK_TAB);
    EXPECT_EQ(root->GetFocusWidget(), first);
    EXPECT_STREQ(EditorText(), "nope") << "the typed text stays";
    AdvanceClock(1000);
    Click(150, 55); // on the third field
    EXPECT_EQ(root->GetFocusWidget(), first);
    // Losing the focus can reach the commit by more than one path; two stores for two attempts
    // show that none was doubled.
    EXPECT_EQ(first->stores.size(), 2u);
}

TEST_F(CRGuiEditTest, TheEditorTextShowsAfterTheRootRepaints)
{
    first->m_text = "MMMM";
    root->SetFocusWidget(first, TRUE);
    PumpMessages();
    // The root is invalidated both through its own call and through the window, so it repaints the
    // area where the child editor sits.
    root->Invalidate();
    ::InvalidateRect(root->m_hWnd, nullptr, FALSE);
    PumpMessages();
    RECT r;
    ::GetWindowRect(Editor()->m_hWnd, &r);
    // The window rectangle is in screen coordinates, while the pixels are read in the root's
    // client coordinates.
    POINT o = {r.left, r.top};
    ::ScreenToClient(root->m_hWnd, &o);
    // Counts pixels with red below 100 in the first 40 columns of the editor, over its full
    // height. A background painted over the text would leave almost none.
    int dark = 0;
    for (int y = o.y; y < o.y + (r.bottom - r.top); ++y)
        for (int x = o.x; x < o.x + 40; ++x)
            dark += GetRValue(GetWindowPixel(root->m_hWnd, x, y)) < 100;
    EXPECT_GT(dark, 20) << "text pixels of the editor";
    SavePng("edit-after-repaint");
}

TEST_F(CRGuiEditTest, SuggestionListStartRow)
{
    Drop drop;
    // An exact match wins over an earlier prefix ("be" gives 2, not 1), otherwise the first prefix
    // counts ("b" gives 1). Empty text starts at row 0. The comparison is case-sensitive, so
    // "Alpha" finds nothing and gives -1.
    struct Case {
        const char* typed;
        int row;
    } cases[] = {
        {"", 0}, {"g", 3}, {"be", 2}, {"b", 1}, {"beta", 1}, {"x", -1}, {"Alpha", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(drop.FindStartRow(c.typed), c.row);
    }
}

TEST_F(CRGuiEditTest, ChoosingASuggestionStoresIt)
{
    Drop* drop = new Drop;
    root->InsertAt(0, drop);
    Layout();
    root->SetFocusWidget(drop, TRUE);
    Type("be");
    RECT b;
    root->GetDropButtonRect(drop, &b);
    AdvanceClock(1000);
    Click(b.left + 3, b.top + 3);
    ASSERT_EQ(root->GetDropOwner(), drop);
    EXPECT_EQ(root->GetDropList()->m_current, 2) << "the exact match beats the earlier prefix";
    // While the list is open Return goes to it and chooses the current row, instead of moving the
    // focus to the next field.
    Key(VK_RETURN); // to the list
    EXPECT_STREQ(drop->m_text, "be");
    EXPECT_STREQ(EditorText(), "be");
}

} // namespace
} // namespace vt::widgets::test

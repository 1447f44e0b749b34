// CRGuiYesNo_test.cpp: the Yes / No choices of page values and mapping rows driven by the
// mouse and the keys (Space, Y, y, N, n, Escape), read-only values, the texts written and read,
// the mapping row's read-only mark, and a look at every editor kind drawn side by side.
#include "ui/CRGuiChkBoxMap.h"
#include "ui/CRGuiComboMap.h"
#include "ui/CRGuiComboProp.h"
#include "ui/CRGuiEdDropMap.h"
#include "ui/CRGuiEdDropProp.h"
#include "ui/CRGuiEditMap.h"
#include "ui/CRGuiEditProp.h"
#include "ui/CRGuiYesNoMap.h"
#include "ui/CRGuiYesNoProp.h"
#include "ui/tests/EditorRows.h"

namespace vt::ui::test {
namespace {

// Drives the Yes / No editors through the rows that hold them and checks what reaches those rows.
// The fixture places a page row with one Yes / No editor above a second row whose field can take
// the focus away. A test sets the row's value, calls Refresh on the editor, acts by mouse or key,
// then reads back the value and the recorded changes. The mapping and drawing tests build rows of
// their own instead.
class YesNo : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        MakeRoot(400, 60);
        row = new PropRow;
        yesNo = new CRGuiYesNoProp;
        row->Add(yesNo);
        root->Add(row);
        other = new TestRow({300}, 24);
        field = new TestField("next");
        other->Add(field);
        root->Add(other);
        Layout();
    }
    // The centre of a choice's radio mark, in the root.
    POINT Mark(const RECT& choice)
    {
        // The choice rectangles are relative to the widget, so its own position is added; the mark
        // is taken 7 pixels in from the choice's left edge.
        return {yesNo->m_x + choice.left + 7, yesNo->m_y + choice.top + choice.bottom / 2};
    }
    PropRow* row = nullptr;
    CRGuiYesNoProp* yesNo = nullptr;
    TestRow* other = nullptr;
    TestField* field = nullptr;
};

TEST_F(YesNo, MouseAndKeysStoreAtOnceAndEscapePutsBackTheValueAtFocus)
{
    enum Action { ClickYes, ClickNo, Space, CharY, Chary, CharN, Charn, Escape };
    struct Case {
        const char* name;
        const char* before;
        std::vector<Action> actions;
        const char* after;
        // How many changes the row must have recorded. In "escape after two changes" the value
        // goes from empty to "true", to "false" and back to empty, which makes 3; choosing what is
        // already set adds none.
        int notices;
    } cases[] = {
        {"click yes", "", {ClickYes}, "true", 1},
        {"click no", "yes", {ClickNo}, "false", 1},
        {"click yes on yes", "TRUE", {ClickYes}, "TRUE", 0},
        {"space on unset", "", {Space}, "true", 1},
        {"space on yes", "1", {Space}, "false", 1},
        {"space on no", "false", {Space}, "true", 1},
        {"Y", "false", {CharY}, "true", 1},
        {"y", "", {Chary}, "true", 1},
        {"N", "true", {CharN}, "false", 1},
        {"n", "", {Charn}, "false", 1},
        {"escape after two changes", "", {Space, Space, Escape}, "", 3},
        {"escape with nothing changed", "no", {Escape}, "no", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves the focus on the editor. Moving it away first makes the later
        // focus call a real change, so Escape goes back to this case's starting value and not to
        // an older one.
        root->SetFocusWidget(field, TRUE);
        row->value.Value = c.before;
        yesNo->Refresh(0);
        // Cleared after the refresh, so that only changes from the focus onwards are counted.
        row->changes.clear();
        root->SetFocusWidget(yesNo, TRUE);
        PumpMessages();
        for (Action a : c.actions) {
            switch (a) {
            case ClickYes: Click(Mark(yesNo->m_rectYes).x, Mark(yesNo->m_rectYes).y); break;
            case ClickNo: Click(Mark(yesNo->m_rectNo).x, Mark(yesNo->m_rectNo).y); break;
            case Space: CharInput(' '); break;
            case CharY: CharInput('Y'); break;
            case Chary: CharInput('y'); break;
            case CharN: CharInput('N'); break;
            case Charn: CharInput('n'); break;
            case Escape: Key(VK_ESCAPE); break;
            }
            PumpMessages();
        }
        EXPECT_EQ(root->GetFocusWidget(), yesNo);
        // An unchanged value keeps its spelling: "TRUE" stays "TRUE" after a click on Yes, where a
        // new choice writes "true".
        EXPECT_STREQ(row->value.Value, c.after);
        EXPECT_EQ(static_cast<int>(row->changes.size()), c.notices);
    }
}

TEST_F(YesNo, TheMarksShowTheValue)
{
    // An empty value marks neither choice, while a text that is not a known yes, such as "maybe",
    // marks No.
    struct Case {
        const char* value;
        bool yes, no;
    } cases[] = {{"", false, false}, {"Yes", true, false}, {"0", false, true}, {"maybe", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        row->value.Value = c.value;
        yesNo->Refresh(0);
        Layout();
        const POINT yes = Mark(yesNo->m_rectYes), no = Mark(yesNo->m_rectNo);
        EXPECT_EQ(Pixel(yes.x, yes.y) == RGB(0, 0, 0), c.yes);
        EXPECT_EQ(Pixel(no.x, no.y) == RGB(0, 0, 0), c.no);
        Keep(std::string("yesno-") + (*c.value ? c.value : "unset"));
    }
    EXPECT_LT(yesNo->m_rectYes.right, yesNo->m_rectNo.left);
    EXPECT_EQ(yesNo->m_rectNo.left - yesNo->m_rectYes.right, 3 * 4);
}

TEST_F(YesNo, AReadOnlyValueIsNotChanged)
{
    row->value.Value = "true";
    row->value.RdOnly = TRUE;
    yesNo->Refresh(0);
    EXPECT_TRUE(yesNo->m_readOnly);
    root->SetFocusWidget(yesNo, TRUE);
    CharInput(' ');
    CharInput('n');
    Click(Mark(yesNo->m_rectNo).x, Mark(yesNo->m_rectNo).y);
    EXPECT_STREQ(row->value.Value, "true");
    // Read-only is sticky: clearing the row's flag and refreshing again does not unlock the
    // editor.
    row->value.RdOnly = FALSE;
    yesNo->Refresh(0);
    EXPECT_TRUE(yesNo->m_readOnly) << "for as long as the row exists";
}

TEST_F(YesNo, MappingRowsKeepTheFixedValueAndTheReadOnlyMark)
{
    MapRow map;
    auto* choice = new CRGuiYesNoMap;
    auto* mark = new CRGuiChkBoxMap;
    map.Add(choice);
    map.Add(mark);
    struct Case {
        BOOL hasFixed;
        const char* fixed;
        // 2 is unset, 1 yes and 0 no. Without hasFixed the text does not count, so "true" still
        // gives 2.
        int value;
    } cases[] = {{FALSE, "true", 2}, {TRUE, "", 2}, {TRUE, "yes", 1}, {TRUE, "No", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixed);
        map.hasFixed = c.hasFixed;
        map.fixed = c.fixed;
        choice->Refresh(0);
        EXPECT_EQ(choice->ValueGet(), c.value);
    }
    map.log.clear();
    // The last case left the editor at No, so storing 1 is a change; repeating it returns false
    // and adds nothing to the log.
    EXPECT_TRUE(choice->ValueStore(1));
    EXPECT_FALSE(choice->ValueStore(1)) << "unchanged: nothing written";
    // Storing 2 unsets the value, logged as "fixed=" with an empty text.
    EXPECT_TRUE(choice->ValueStore(2));

    map.rdOnly = TRUE;
    EXPECT_TRUE(mark->Refresh(0));
    EXPECT_EQ(mark->GetCheck(), 1);
    // Refresh reports whether the mark changed, so a second call with the same rdOnly returns
    // false.
    EXPECT_FALSE(mark->Refresh(0));
    mark->StoreCheck(0);
    EXPECT_EQ(map.log, (std::vector<std::string>{"fixed=true", "fixed=", "rdonly=0"}))
        << "written through the row, no notice";
    EXPECT_EQ(mark->m_justify, 1);
}

TEST_F(YesNo, EveryEditorKindDrawn)
{
    // The fixture's rows leave the root here, so the rest of the test uses only its own.
    root->RemoveAll();
    auto* page = new PropRow(95, 24);
    SetLabels(page->defn, {"Oak", "Ash"});
    page->value.Value = "Ash";
    page->Add(new CRGuiEditProp);
    page->Add(new CRGuiEdDropProp);
    page->Add(new CRGuiComboProp);
    auto* yes = new CRGuiYesNoProp;
    page->Add(yes);
    auto* mapping = new MapRow(95, 24);
    SetLabels(mapping->defn, {"Oak", "Ash"});
    mapping->hasFixed = TRUE;
    mapping->fixed = "Oak";
    mapping->rdOnly = TRUE;
    mapping->Add(new CRGuiEditMap);
    mapping->Add(new CRGuiEdDropMap);
    mapping->Add(new CRGuiComboMap);
    mapping->Add(new CRGuiChkBoxMap);
    root->Add(page);
    root->Add(mapping);
    // The casts give both rows one pointer type, without which the braced list could not be
    // deduced.
    for (CRGuiCont* r : {static_cast<CRGuiCont*>(page), static_cast<CRGuiCont*>(mapping)})
        for (int i = 0; i < r->GetCount(); ++i)
            r->GetChild(i)->Refresh(0);
    Layout();
    Keep("value-editors");
    EXPECT_EQ(page->GetChild(0)->m_cx, 95);
    CString text;
    // Child 2 is the combo, the third editor added; it must show the row's value and not the first
    // label, "Oak".
    page->GetChild(2)->GetText(text);
    EXPECT_STREQ(text, "Ash");
}

} // namespace
} // namespace vt::ui::test

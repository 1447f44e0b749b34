// CRGuiEditProp_test.cpp: the checked text fields of page values and mapping rows, typed into
// the real in-place editor: the value check and its messages (one box per refusal, the focus
// kept), the limit, the same text again, the notices a page row hears, read-only values,
// the fixed value written through a mapping row, and the widths.
#include "ui/CRGuiEdDropMap.h"
#include "ui/CRGuiEdDropProp.h"
#include "ui/CRGuiEditMap.h"
#include "ui/CRGuiEditProp.h"
#include "ui/tests/EditorRows.h"

#include "widgets/CRGuiCtrl.h"
#include "testing/UiScript.h"

#include <algorithm>
#include <cstring>

namespace vt::ui::test {
namespace {

class EditProp : public UiTest {
protected:
    // The root is made after the base SetUp and is 400 wide, so the 300 wide rows of these tests
    // fit on it.
    void SetUp() override
    {
        UiTest::SetUp();
        MakeRoot(400, 100);
    }
    // A row holding the editor, and a second row with a field to move the focus to.
    template <class Row, class Editor> Editor* Place(Row* row, Editor* editor)
    {
        // The row's definition and value have to be filled in before Place is called: its closing
        // Refresh(0) is what loads them into the editor. Only the editor passed in is refreshed,
        // and other and field then point at the newest second row.
        row->Add(editor);
        root->Add(row);
        other = new TestRow({300}, 24);
        field = new TestField("next");
        other->Add(field);
        root->Add(other);
        Layout();
        editor->Refresh(0);
        return editor;
    }
    // Reads the in-place editor itself, not the text the field keeps. With no editor open the
    // result is empty.
    CString EditorText()
    {
        CString t;
        if (root->m_activeCtrl)
            root->m_activeCtrl->GetText(t);
        return t;
    }
    TestRow* other = nullptr;
    TestField* field = nullptr;
};

TEST_F(EditProp, ATypedTextIsCheckedAgainstTheDefinition)
{
    // An empty minIncl or maxIncl sets no bound, and a bound itself is still allowed: with a
    // minimum of 5, "5" is stored and "4" is refused.
    struct Case {
        const char* name;
        int dataType;
        const char *minIncl, *maxIncl;
        int lenMin;
        const char* typed;
        const char* message; // empty: accepted
    } cases[] = {
        {"integer at its minimum", QRV_DT_INTEGER, "5", "", -1, "5", ""},
        {"integer below its minimum", QRV_DT_INTEGER, "5", "", -1, "4", "Value is less that the minimum of 5"},
        {"integer not a number", QRV_DT_INTEGER, "", "", -1, "4x", "Value is not a valid integer number"},
        {"decimal over its maximum", QRV_DT_DOUBLE, "", "2.5", -1, "3", "Value is over the maximum of 2.5"},
        {"decimal not a number", QRV_DT_DOUBLE, "", "", -1, "abc", "Value is not a valid decimal number"},
        {"string too short", QRV_DT_STRING, "", "", 3, "ab", "Value is less than the minimum of 3 characters"},
        {"string long enough", QRV_DT_STRING, "", "", 3, "abc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* row = new PropRow;
        row->defn.DataType = c.dataType;
        row->defn.MinIncl = c.minIncl;
        row->defn.MaxIncl = c.maxIncl;
        row->defn.LenMin = c.lenMin;
        // The start value differs from every typed text, because a text equal to the stored one is
        // taken without a check and the case would prove nothing.
        row->value.Value = "7";
        auto* edit = Place(row, new CRGuiEditProp);
        const bool refused = *c.message != 0;
        vt::testing::UiScript ui;
        // The answer has to be waiting before the Tab, since the box comes up while that key is
        // being handled.
        if (refused)
            ui.messageBox(c.message, IDOK);
        ASSERT_TRUE(root->SetFocusWidget(edit, TRUE));
        // Typing replaces the loaded 7: after "4" the editor holds "4", not "74".
        Type(c.typed);
        // Leaving the field is what starts the check and the store; the characters before it only
        // mark the page changed.
        Key(VK_TAB);
        if (refused) {
            EXPECT_EQ(root->GetFocusWidget(), edit) << "the field keeps the focus";
            EXPECT_STREQ(EditorText(), c.typed) << "and the typed text";
            EXPECT_STREQ(row->value.Value, "7");
            EXPECT_EQ(row->writes, 0);
        } else {
            // No answer was scripted for an accepted text, and the focus reaches the field in the
            // second row.
            EXPECT_EQ(root->GetFocusWidget(), field);
            EXPECT_STREQ(row->value.Value, c.typed);
            EXPECT_EQ(row->writes, 1);
            // Stops here when no notice came, since back() on an empty vector is undefined.
            ASSERT_FALSE(row->changes.empty());
            EXPECT_EQ(row->changes.back(), 0);
        }
        // Each typed character marked the page changed before anything was stored.
        EXPECT_GE(std::count(row->changes.begin(), row->changes.end(), 0), static_cast<long>(std::strlen(c.typed)));
        if (refused) {
            ui.messageBox(c.message, IDOK);
            Key(VK_TAB);
            EXPECT_EQ(root->GetFocusWidget(), edit) << "a refusal per attempt, one box each";
            // Escape gives up the refused text so that the next Tab can leave the field. Two boxes
            // are scripted, one for each refused Tab, and none for this last one.
            Key(VK_ESCAPE);
            Key(VK_TAB);
        }
        // Empties the root so that the next case's two rows are again the only ones and Tab finds
        // its own field. The pointers of this case are not used past here.
        root->RemoveAll();
        Layout();
    }
}

TEST_F(EditProp, ATooLongTextAndAReferenceInAMappingRow)
{
    auto* row = new MapRow;
    row->defn.DataType = QRV_DT_STRING;
    row->defn.LenMax = 3;
    auto* edit = Place(row, new CRGuiEditMap);
    CString error;
    // Typing cannot get this far, as the editor would stop at "abc", so the store is called
    // directly. The maximum is therefore checked in the store as well as in the editor.
    EXPECT_FALSE(edit->StoreText("abcd", error)); // as a chosen suggestion could bring it
    EXPECT_STREQ(error, "Value exceed the maximum of 3 characters");
    EXPECT_TRUE(row->log.empty());

    // The value check has no verdict for references: a mapping takes the text as typed.
    row->defn.DataType = QRV_DT_REFERENCE;
    // LenMax is still 3 and this text has nine characters, so a reference skips the length check
    // too.
    EXPECT_TRUE(edit->StoreText("W2:Door 4", error));
    EXPECT_EQ(row->log, (std::vector<std::string>{"fixed=W2:Door 4"})) << "written through the row, no notice";
}

TEST_F(EditProp, TheLimitIsLenMaxElse100)
{
    // Only a LenMax above zero counts as a limit; 0 and -1 both give 100.
    struct Case {
        int lenMax, limit;
    } cases[] = {{10, 10}, {0, 100}, {-1, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lenMax);
        CQrvPropDefn defn;
        defn.LenMax = c.lenMax;
        PropRow prop;
        prop.defn = defn;
        MapRow map;
        map.defn = defn;
        CRGuiEditProp* e1 = new CRGuiEditProp;
        CRGuiEdDropProp* e2 = new CRGuiEdDropProp;
        CRGuiEditMap* e3 = new CRGuiEditMap;
        CRGuiEdDropMap* e4 = new CRGuiEdDropMap;
        // The editors are created without a definition and reach it through the row, so they must
        // be added before their limit is asked for.
        prop.Add(e1);
        prop.Add(e2);
        map.Add(e3);
        map.Add(e4);
        EXPECT_EQ(e1->GetMaxLength(), c.limit);
        EXPECT_EQ(e2->GetMaxLength(), c.limit);
        EXPECT_EQ(e3->GetMaxLength(), c.limit);
        EXPECT_EQ(e4->GetMaxLength(), c.limit);
    }
    auto* row = new PropRow;
    row->defn.LenMax = 10;
    auto* edit = Place(row, new CRGuiEditProp);
    root->SetFocusWidget(edit, TRUE);
    // Twelve characters are typed and ten are kept; the "k" and the "l" are dropped without a
    // message.
    Type("abcdefghijkl");
    EXPECT_STREQ(EditorText(), "abcdefghij");
}

TEST_F(EditProp, TheSameTextAgainIsNeitherCheckedNorWritten)
{
    auto* row = new PropRow;
    row->defn.DataType = QRV_DT_INTEGER;
    row->defn.MinIncl = "5";
    row->value.Value = "2"; // below the minimum: checking it again would refuse it
    auto* edit = Place(row, new CRGuiEditProp);
    root->SetFocusWidget(edit, TRUE);
    Type("2");
    Key(VK_TAB);
    // Reaching the next field shows that nothing was refused, and the zero writes show that the
    // store was skipped, not repeated with an equal text.
    EXPECT_EQ(root->GetFocusWidget(), field);
    EXPECT_EQ(row->writes, 0);
}

TEST_F(EditProp, AStoredValueTellsTheRowWhetherItFiltersOthers)
{
    struct Case {
        const char* pmFilter;
        int notice;
    } cases[] = {{"", 0}, {"Width", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pmFilter);
        // The row is in no root here: StoreText needs neither a layout nor the focus.
        PropRow row;
        row.defn.PmFilter = c.pmFilter;
        auto* edit = new CRGuiEditProp;
        auto* drop = new CRGuiEdDropProp;
        row.Add(edit);
        row.Add(drop);
        CString error;
        ASSERT_TRUE(edit->StoreText("A", error));
        ASSERT_TRUE(drop->StoreText("B", error));
        // One notice for each store, 1 when the definition has a PmFilter and 0 when it has none.
        // Both editors write the same value, so the later "B" remains.
        EXPECT_EQ(row.changes, (std::vector<int>{c.notice, c.notice}));
        EXPECT_STREQ(row.value.Value, "B");
    }
}

TEST_F(EditProp, AReadOnlyValueKeepsItsFieldReadOnly)
{
    auto* row = new PropRow;
    // Set before Place, whose refresh takes over the flag together with the text.
    row->value.RdOnly = TRUE;
    row->value.Value = "fixed";
    auto* edit = Place(row, new CRGuiEditProp);
    EXPECT_TRUE(edit->m_readOnly);
    EXPECT_STREQ(edit->m_text, "fixed");
    row->value.RdOnly = FALSE;
    edit->Refresh(0);
    EXPECT_TRUE(edit->m_readOnly) << "loading never makes it editable again";
    root->SetFocusWidget(edit, TRUE);
    EXPECT_EQ(root->m_activeCtrl, nullptr) << "no in-place editor";
}

TEST_F(EditProp, MappingFieldsWriteThroughTheRowAndReportNothing)
{
    auto* row = new MapRow;
    row->hasFixed = TRUE;
    row->fixed = "12";
    SetLabels(row->defn, {"10", "12", "14"});
    auto* edit = new CRGuiEditMap;
    // Added ahead of the drop field, so Tab goes from this field to the drop field and from there
    // to the second row.
    row->Add(edit);
    auto* drop = new CRGuiEdDropMap;
    row->m_widths = {150, 150};
    Place(row, drop);
    // Place has refreshed only the drop field, so this one still has to load its text.
    edit->Refresh(0);
    EXPECT_STREQ(edit->m_text, "12");
    EXPECT_STREQ(drop->m_text, "12");
    EXPECT_EQ(drop->GetItemCount(), 3) << "suggestions from the definition's list";

    root->SetFocusWidget(edit, TRUE);
    // Neither 16 nor 18 is among the labels: the suggestions help with typing but do not restrict
    // what can be stored.
    Type("16");
    Key(VK_TAB);
    EXPECT_EQ(root->GetFocusWidget(), drop);
    Type("18");
    Key(VK_TAB);
    // The log holds the two writes and nothing else, so typing leaves no notice in a mapping row
    // either.
    EXPECT_EQ(row->log, (std::vector<std::string>{"fixed=16", "fixed=18"}));
}

TEST_F(EditProp, Widths)
{
    const int n = CRGuiImgStore::Get()->m_sizes[21];
    // The page value cases need N to lie between their offers of 50 and 400: 50 is then taken as
    // it is and 400 is cut to 140.
    ASSERT_EQ(n, 140);
    auto* row = new PropRow;
    auto* edit = Place(row, new CRGuiEditProp);
    const int ave = root->GetAveCharWidth(edit);
    auto* map = new MapRow;
    auto* mapEdit = new CRGuiEditMap;
    map->Add(mapEdit);
    root->Add(map);
    Layout();
    struct Case {
        const char* name;
        CRGui* editor;
        // Points into the row, so the loop can change LenMax where the editor reads it. Each case
        // sets LenMax anew and inherits nothing from the case before.
        CQrvPropDefn* defn;
        int lenMax, offered, width;
    } cases[] = {
        {"page value: at most N", edit, &row->defn, 0, 400, n},
        {"page value: less offered", edit, &row->defn, 0, 50, 50},
        {"page value: LenMax 5", edit, &row->defn, 5, 400, 5 * ave + 2 + 4},
        {"mapping: as offered", mapEdit, &map->defn, 0, 400, 400},
        {"mapping: LenMax 5", mapEdit, &map->defn, 5, 400, 5 * ave + 2 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a LenMax the two kinds differ, as 400 offered gives 140 for a page value and 400
        // for a mapping. With LenMax 5 both get the same width.
        c.defn->LenMax = c.lenMax;
        c.editor->CalcSize(c.offered, 0);
        EXPECT_EQ(c.editor->m_cx, c.width);
    }

    // Suggestions widen the field to the widest Label, still within what is offered.
    auto* dropRow = new PropRow;
    SetLabels(dropRow->defn, {"short", "a much longer label than fits into N pixels"});
    auto* drop = new CRGuiEdDropProp;
    dropRow->Add(drop);
    root->Add(dropRow);
    Layout();
    SIZE widest{};
    // Measured for the drop field itself, so that the expected width follows the font in use and
    // not a fixed number.
    root->GetTextExtent(&widest, "a much longer label than fits into N pixels", drop);
    const int wanted = widest.cx + root->m_metrics[RGM_SCROLLWIDTH] + 2 + 2 + 3 * 4;
    // If the label fitted into N, the next check could not tell a widened field from an ordinary
    // one.
    ASSERT_GT(wanted, n);
    drop->CalcSize(1000, 0);
    EXPECT_EQ(drop->m_cx, wanted);
    // The offer has the last word: 100 is less than both N and the label's width.
    drop->CalcSize(100, 0);
    EXPECT_EQ(drop->m_cx, 100);
}

} // namespace
} // namespace vt::ui::test

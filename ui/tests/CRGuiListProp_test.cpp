// CRGuiListProp_test.cpp: the page property list on a real project: rows by definition and
// editor kind, catalogue buttons and sprites, read-only pages, the page copy (also when the
// list is given its own copy), clearing values, the history cells and columns.
#include "ui/tests/ListPropFixture.h"

#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiComboProp.h"
#include "ui/CRGuiComboRef.h"
#include "ui/CRGuiEdDropProp.h"
#include "ui/CRGuiEditProp.h"
#include "ui/CRGuiYesNoProp.h"

#include "portal/CQrvMemMfg.h"

#include <cstdlib>
#include <ctime>

namespace vt::ui::test {
namespace {

// Reduces an editor to a short name the case table can compare as text. The first cast that
// succeeds decides, so a class derived from another one in this chain must be asked for before its
// base. A null editor gives "", which is how a row without an editor is written in the table, and
// "other" equals no entry, so an unexpected class fails the comparison.
std::string EditorName(CRGui* w)
{
    if (!w)
        return "";
    if (dynamic_cast<CRGuiComboRef*>(w))
        return "ComboRef";
    if (dynamic_cast<CRGuiComboProp*>(w))
        return "ComboProp";
    if (dynamic_cast<CRGuiEditProp*>(w))
        return "EditProp";
    if (dynamic_cast<CRGuiEdDropProp*>(w))
        return "EdDropProp";
    if (dynamic_cast<CRGuiYesNoProp*>(w))
        return "YesNoProp";
    return "other";
}

TEST_F(ListPropTest, OneRowPerDefinitionWithItsEditorAndCatalogueButton)
{
    MakeWindow();
    list->SetPage(page, sheet);
    struct Case {
        const char* id;
        int kind;
        const char* editor;
        int children;
        const char* button; // the catalogue button's caption, "" without one
        int buttonCmd;
    } cases[] = {
        {"P-MARK", 3, "EditProp", 4, "", 0},
        {"P-WIDTH", 3, "EditProp", 4, "", 0},
        {"P-FIRE", 6, "YesNoProp", 4, "", 0},
        {"P-FRAME", 2, "ComboRef", 4, "", 0},
        {"P-MFG", 4, "EdDropProp", 5, "View Catalog", 103},
        {"P-FINISH", 1, "ComboProp", 5, "Option Images", 104},
        {"P-OPTIONS", 5, "", 4, "Option Images", 104},
        {"P-HIDDEN", 0, "", 4, "View Catalog", 103},
        {"P-PRODUCT", 1, "ComboProp", 4, "", 0},
    };
    // The loop below indexes rows and cases with the same i, so a different row count must stop
    // the test here. A new definition in the fixture needs its case at the same position.
    ASSERT_EQ(list->GetCount(), 9);
    for (int i = 0; i < 9; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        CRGuiLRowProp* row = Row(i);
        EXPECT_STREQ(row->m_defn->DefID, c.id) << "rows in definition Order";
        EXPECT_EQ(row->m_defn->EditorKindGet(), c.kind);
        EXPECT_EQ(EditorName(row->EditorGet()), c.editor);
        EXPECT_EQ(row->GetCount(), c.children);
        EXPECT_EQ(row->m_typeName, CString("LRowProp"));
        CRGuiBtnQrv* button = row->CatButtonGet();
        if (*c.button) {
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->m_cmd, c.buttonCmd);
            EXPECT_STREQ(button->m_caption, c.button);
            // Three children come before the editor. With an editor at 3 the button sits at 4, as
            // for P-MFG with five children; P-OPTIONS has no editor, so its button moves up to 3
            // and the row has four.
            EXPECT_EQ(row->GetChild(c.editor[0] ? 4 : 3), button) << "without an editor the button takes index 3";
        } else {
            EXPECT_EQ(button, nullptr);
        }
        // This compares pointers, not texts: the row and the page copy share one value object, so
        // what is written through the row is at once in the copy.
        EXPECT_EQ(row->m_value, list->PageGet()->PropValGet(c.id)) << "the row edits the copy's value";
        // Holds for P-FINISH too: its read-only mark belongs to the value and reaches the editor
        // only, while the row's own flag stays clear.
        EXPECT_FALSE(row->m_readOnly);
    }
    // A value marked read-only keeps its editor read-only; the list never edits the project's page.
    EXPECT_TRUE(RowOf("P-FINISH")->EditorGet()->GetReadOnly());
    EXPECT_NE(list->PageGet(), page);
    EXPECT_EQ(list->PageGet()->Sheet, sheet);
    Layout();
    Keep("listprop-latest");
}

TEST_F(ListPropTest, CatalogueButtonTextFollowsTheSelector)
{
    struct Case {
        const char* pmSelect;
        BOOL option;
    } cases[] = {{"xSUB", TRUE}, {"#sub", TRUE}, {"xSuB", TRUE}, {"SUB", FALSE}, {"xSUBX", FALSE}, {"", FALSE}, {"x", FALSE}};
    // An accepted selector is one leading character, here x or #, followed by SUB in any case, and
    // the whole text counts. SUB lacks the leading character, xSUBX has one too many, and the
    // texts shorter than that, "" and "x", are plain refusals.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pmSelect);
        EXPECT_EQ(QrvIsOptionSelect(c.pmSelect), c.option);
    }
}

TEST_F(ListPropTest, PictureButtonsShowTheValueState)
{
    MakeWindow();
    list->SetPage(page, sheet);
    CRGuiLRowProp* width = RowOf("P-WIDTH"); // flagged, with a description and Help
    CRGuiLRowProp* mark = RowOf("P-MARK");   // neither, no Help
    struct Case {
        CRGuiLRowProp* row;
        int cmd, sprite;
    } cases[] = {{width, 100, 23}, {width, 101, 25}, {width, 102, 26}, {mark, 100, 22}, {mark, 101, 24}, {mark, 102, -1}};
    // For commands 100 and 101 the filled state shows the sprite one above the empty state: 23
    // against 22, 25 against 24. Command 102 has no picture for the empty state and answers -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        EXPECT_EQ(c.row->ButtonImageGet(c.cmd), c.sprite);
    }
    EXPECT_FALSE(mark->GetChild(2)->IsTabStop()) << "a help button without Help takes no focus";
}

TEST_F(ListPropTest, DeletedPagesAreReadOnlyWithoutCatalogueButtonsOrRequests)
{
    MakeWindow();
    for (int state : {QRV_PAGE_DELETED, QRV_PAGE_GONE}) {
        SCOPED_TRACE(state);
        // The state has to be on the page before SetPage, because the rows, their read-only flags
        // and the list request all follow from the page handed over there.
        page->DltState = state;
        list->SetPage(page, sheet);
        ASSERT_EQ(list->GetCount(), 9);
        for (int i = 0; i < list->GetCount(); ++i) {
            CRGuiLRowProp* row = Row(i);
            EXPECT_TRUE(row->m_readOnly);
            EXPECT_EQ(row->CatButtonGet(), nullptr);
            // Covers the picture buttons as well as the editor, so a child added to the row must
            // follow the read-only state too.
            for (int k = 0; k < row->GetCount(); ++k)
                EXPECT_TRUE(row->GetChild(k)->GetReadOnly());
            EXPECT_FALSE(row->IsLoading());
        }
        EXPECT_FALSE(list->m_listsPending);
        EXPECT_EQ(list->RequestGet(), 0);
        // Starts at a value that neither state yields, so the check below passes only when
        // PageStateGet really writes its argument: 1 for QRV_PAGE_DELETED, 0 for QRV_PAGE_GONE.
        int deleted = -1;
        EXPECT_TRUE(list->PageStateGet(&deleted));
        EXPECT_EQ(deleted, state == QRV_PAGE_DELETED ? 1 : 0);
    }
    page->DltState = QRV_PAGE_LIVE;
}

TEST_F(ListPropTest, SetPageCopiesAndBindsAndTellsThePanel)
{
    MakeWindow();
    // Without a page the answer is FALSE, and a caller that wants only that answer may pass null
    // for the deleted flag.
    EXPECT_FALSE(list->PageStateGet(nullptr));
    EXPECT_FALSE(list->IsBound());
    list->SetPage(page, sheet);
    EXPECT_GE(panel->loaded, 1);
    EXPECT_TRUE(list->IsBound());
    EXPECT_STREQ(list->SheetIdGet(), "W1");
    EXPECT_STREQ(list->SheetNameGet(), "Doors");
    // Given its own copy, the list copies it before letting the old one go.
    list->PageGet()->PropValGetAdd("P-WIDTH", TRUE)->Value = "edited";
    // The argument is the very object the list is about to replace. Releasing it before copying
    // would read freed memory, and "edited" would be lost.
    list->SetPage(list->PageGet(), sheet);
    ASSERT_TRUE(list->PageGet());
    EXPECT_STREQ(list->PageGet()->ValueGet("P-WIDTH"), "edited");
    EXPECT_EQ(list->GetCount(), 9);
    EXPECT_STREQ(page->ValueGet("P-WIDTH"), "1000") << "the project's page is untouched";
    // No page: no rows; the fallback names a worksheet without a page.
    const int loaded = panel->loaded;
    list->SetPage(nullptr, nullptr);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_FALSE(list->PageStateGet(nullptr));
    EXPECT_EQ(panel->loaded, loaded + 1);
    EXPECT_FALSE(list->IsBound());
    list->SheetIdSet("W9");
    list->SheetNameSet("Frames");
    // Binding rests on the worksheet's identity and not on a page: the list still has no page and
    // no rows here, yet counts as bound.
    EXPECT_TRUE(list->IsBound());
    EXPECT_STREQ(list->SheetIdGet(), "W9");
    EXPECT_STREQ(list->SheetNameGet(), "Frames");
}

TEST_F(ListPropTest, AFailedListRequestLeavesTheRowsLoadingAndIsForgotten)
{
    MakeWindow();
    list->SetPage(page, sheet); // no system discovered: the request fails
    // The request has a number even though it is bound to fail; the failure is taken in while
    // messages are pumped, which is why the number is still there now and gone after the wait
    // below.
    EXPECT_NE(list->RequestGet(), 0);
    EXPECT_TRUE(RowOf("P-MFG")->IsLoading());
    ASSERT_TRUE(vt::testing::PumpUntil([&] { return list->RequestGet() == 0; }));
    EXPECT_TRUE(RowOf("P-MFG")->IsLoading());
    EXPECT_TRUE(RowOf("P-PRODUCT")->IsLoading());
    // This row has no list to wait for, so a failed request must not touch its state.
    EXPECT_FALSE(RowOf("P-WIDTH")->IsLoading());
    EXPECT_EQ(RowOf("P-MFG")->OptionListGet(), nullptr);
    // A choice waiting for its list opens none, by mouse or by Space.
    CRGui* product = RowOf("P-PRODUCT")->EditorGet();
    Layout();
    ClickOn(product);
    // Shows that the click did land on the editor; otherwise the missing drop-down below could
    // simply mean that the click went astray.
    EXPECT_EQ(root->GetFocusWidget(), product);
    CharInput(' ');
    PumpMessages();
    EXPECT_EQ(root->GetDropOwner(), nullptr);
    // The next page asks again; cancelling the finished request touches nothing.
    list->SetPage(page, sheet);
    EXPECT_NE(list->RequestGet(), 0);
}

TEST_F(ListPropTest, AStoredPageReplacesTheCopyAndTheRowsFollow)
{
    MakeWindow();
    list->SetPage(page, sheet);
    // This pointer is used again after PageSetStored, so the test relies on the rows being kept
    // and bound anew, not destroyed and rebuilt.
    CRGuiLRowProp* width = RowOf("P-WIDTH");
    width->m_value->Value = "edited";
    // A local object that ends with the test, so the list has to copy it and must not keep its
    // address.
    CQrvSheetPage stored;
    stored = *page;
    stored.PropValGetAdd("P-WIDTH", TRUE)->Value = "1200";
    list->PageSetStored(&stored);
    // The old value object belonged to the copy just replaced; a row still pointing at it would
    // edit freed memory.
    EXPECT_EQ(width->m_value, list->PageGet()->PropValGet("P-WIDTH")) << "the row follows the new copy";
    EXPECT_STREQ(width->m_value->Value, "1200");
    EXPECT_NE(list->PageGet(), &stored);
    list->PageSetStored(list->PageGet()); // its own copy: nothing happens
    EXPECT_STREQ(list->PageGet()->ValueGet("P-WIDTH"), "1200");
}

TEST_F(ListPropTest, AChosenProductsValuesGoToTheRowsThatDescribeThem)
{
    // Set before SetPage, so that the rows are built when the definition already names the product
    // value it takes.
    Defn("P-FIRE")->ProductDesc = "Fire";
    MakeWindow();
    list->SetPage(page, sheet);
    auto product = [](std::vector<std::pair<const char*, const char*>> values) {
        auto* pm = new CQrvMemPmNode;
        for (auto [desc, value] : values) {
            auto* v = new CQrvMemPropVal;
            v->desc = desc;
            v->dispValue = value;
            pm->AddChild(v);
        }
        return std::unique_ptr<CQrvMemPmNode>(pm);
    };
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> values;
        BOOL changed;
        std::vector<int> reported;
        const char* width;
        const char* fire;
    } cases[] = {
        {"a width", {{"Width", "1200"}, {"Colour", "red"}}, TRUE, {0}, "1200", "true"},
        {"a filtering value", {{"Fire", "No"}}, TRUE, {1}, "1200", "No"},
        {"the same values again", {{"Width", "1200"}, {"Fire", "No"}}, FALSE, {}, "1200", "No"},
        {"none the rows describe", {{"Colour", "blue"}}, FALSE, {}, "1200", "No"},
    };
    // The cases build on each other. The width goes from 1000 to 1200 and reports 0, with Colour
    // ignored because no row describes it; then Fire goes from "true" to "No" and reports 1, as it
    // filters. The third case finds both values in place, so it returns FALSE and reports nothing.
    // Reordering the cases changes the expected texts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->changes.clear();
        // The product node lives only until the end of this expression, so ProductApply must have
        // taken over the texts by the time it returns.
        EXPECT_EQ(list->ProductApply(product(c.values).get()), c.changed);
        EXPECT_EQ(panel->changes, c.reported);
        EXPECT_STREQ(list->PageGet()->ValueGet("P-WIDTH"), c.width);
        EXPECT_STREQ(list->PageGet()->ValueGet("P-FIRE"), c.fire);
    }
}

TEST_F(ListPropTest, ValuesClearKeepsLinkedValuesAndThePageName)
{
    MakeWindow();
    struct Case {
        const char* changed; // the one value set beside the fixture's
        int expected;        // the RGC_VALUECHANGED argument
    } cases[] = {{"P-WIDTH", 0}, {"P-FIRE", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changed);
        // Each case starts from the project's page again, since the previous pass emptied the
        // copy.
        list->SetPage(page, sheet);
        CQrvSheetPage* copy = list->PageGet();
        copy->PropValGetAdd("P-MFG", TRUE)->Value = "Doorworks";
        copy->PropValGetAdd("P-MFG", TRUE)->Link = 1;
        // The project's page holds "true" here. Left in place, it would be cleared in the P-WIDTH
        // case too, and the report would be 1 instead of 0.
        copy->PropValGetAdd("P-FIRE", TRUE)->Value = "";
        // Must come after the line that empties P-FIRE, because the second case sets that same
        // value again.
        copy->PropValGetAdd(c.changed, TRUE)->Value = "true";
        panel->changes.clear();
        EXPECT_TRUE(list->ValuesClear());
        // One report covers the whole clearing, however many values went; it is 1 as soon as one
        // of them filters.
        EXPECT_EQ(panel->changes, std::vector<int>{c.expected});
        // Read through the pointer taken before the call: ValuesClear empties the values in place
        // and does not replace the page copy.
        EXPECT_STREQ(copy->ValueGet("P-MARK"), "D-01") << "the page name stays";
        EXPECT_STREQ(copy->ValueGet("P-MFG"), "Doorworks") << "a linked value stays";
        EXPECT_STREQ(copy->ValueGet("P-WIDTH"), "");
        EXPECT_STREQ(copy->ValueGet("P-FRAME"), "");
        EXPECT_STREQ(copy->ValueGet("P-FIRE"), "");
        panel->changes.clear();
        // The mark and the linked manufacturer still hold text, but kept values do not count as
        // something to clear, so there is neither a TRUE nor a report.
        EXPECT_FALSE(list->ValuesClear()) << "nothing left to clear";
        EXPECT_TRUE(panel->changes.empty());
    }
    // A read-only value is cleared as well.
    list->SetPage(page, sheet);
    list->PageGet()->PropValGetAdd("P-FINISH", TRUE)->Value = "Oak";
    EXPECT_TRUE(list->ValuesClear());
    EXPECT_STREQ(list->PageGet()->ValueGet("P-FINISH"), "");
}

TEST_F(ListPropTest, HistoryCellsMarkWhatEachVersionChanged)
{
    // The zone is fixed for the time texts and given back afterwards.
    struct ZoneGuard {
        std::string saved;
        bool had;
        // Remembers whether TZ existed at all, because an unset TZ and an empty one mean different
        // zones and the destructor must restore the right one.
        ZoneGuard() : had(std::getenv("TZ") != nullptr)
        {
            if (had)
                saved = std::getenv("TZ");
            setenv("TZ", "UTC", 1);
            tzset();
        }
        // Runs also when an ASSERT leaves the test early, so later tests in the process see their
        // own zone again.
        ~ZoneGuard()
        {
            if (had)
                setenv("TZ", saved.c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
        }
    } zone;
    MakeWindow();
    list->SetPage(page, sheet);
    ASSERT_EQ(list->HistColCount(), 3);
    // Versions newest first: cy (time 0), bob (2000), ann (1000).
    struct ColCase {
        const char* user;
        const char* time;
    } cols[] = {{"cy", "(time unknown)"}, {"bob", "1970-01-01 00:33:20"}, {"ann", "1970-01-01 00:16:40"}};
    // The times are seconds since 1970 in UTC: 2000 is 33 minutes 20 seconds and 1000 is 16
    // minutes 40 seconds. A time of 0 counts as unknown and is not shown as midnight.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CRGuiPropHistCol* col = list->HistColGet(i);
        ASSERT_NE(col, nullptr);
        EXPECT_STREQ(col->m_user, cols[i].user);
        EXPECT_STREQ(col->m_time, cols[i].time);
        // Greater than the header width less one: a column is at least as wide as its header.
        EXPECT_GT(col->WidthGet(), col->m_headerWidth - 1);
        EXPECT_GT(col->m_headerWidth, 0);
    }
    EXPECT_EQ(list->HistColGet(3), nullptr);
    struct CellCase {
        const char* id;
        int version;
        const char* value;
        BOOL valueChanged;
        BOOL issueChanged;
        int flag;
    } cells[] = {
        {"P-WIDTH", 2, "900", TRUE, FALSE, 0},   // oldest, not empty: changed
        {"P-WIDTH", 1, "1000", TRUE, FALSE, 0},
        {"P-WIDTH", 0, "1000", FALSE, TRUE, 1},  // only the issue changed
        {"P-MARK", 2, "D-01", FALSE, FALSE, 0},  // the naming value against the default name "D-01"
        {"P-MARK", 1, "D-01", FALSE, FALSE, 0},  // no value in this version: the older state, unmarked
        {"P-FIRE", 2, "", FALSE, FALSE, 0},
        {"P-FIRE", 1, "Yes", TRUE, FALSE, 0},
        {"P-FIRE", 0, "Yes", FALSE, FALSE, 0},
    };
    for (const CellCase& c : cells) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.version));
        CRGuiLRowProp* row = RowOf(c.id);
        row->HistCellsBuild();
        // There are four cells for three versions, and the cases look only at the cells 0 to 2,
        // which match the columns checked above.
        ASSERT_EQ(row->m_histCells.size(), 4u);
        // A cell is marked against the next older version, one index higher. P-WIDTH goes from 900
        // to 1000 between 2 and 1, so cell 1 has a changed value; between 1 and 0 the text stays
        // and the flag goes from 0 to 1, so cell 0 has only a changed issue. P-FIRE is empty in
        // the oldest version, so nothing is marked there.
        const CRGuiPropHistCell& cell = row->m_histCells[c.version];
        EXPECT_STREQ(cell.m_value, c.value);
        EXPECT_EQ(cell.m_valueChanged, c.valueChanged);
        EXPECT_EQ(cell.m_issueChanged, c.issueChanged);
        EXPECT_EQ(cell.m_issueFlag, c.flag);
    }
    // Switched on before the layout, so that the kept picture is arranged in history mode.
    list->m_histMode = TRUE;
    Layout();
    Keep("listprop-history");
}

} // namespace
} // namespace vt::ui::test

// CRGuiLRowChkBox_test.cpp: the check rows in a list: the row index taken at the first draw
// and the parent row, the indent by level, a row that cannot be ticked (grey, the click
// ignored), and a tick that unticks another row repainting the whole list.
#include "ui/CRGuiLRowChkBox.h"
#include "ui/tests/UiFixture.h"

#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiList.h"

namespace vt::ui::test {
namespace {

// A row of a radio group: ticked while the group's choice is its id; a tick chooses it.
class GroupRow : public CRGuiLRowChkBox {
public:
    // Rows given the same chosen pointer form one group. A rowIndex of -1 leaves the index to be
    // filled in at the first draw; any other value is kept. With check FALSE the row is a heading
    // without a check box.
    GroupRow(int* chosen, int id, const char* text, int level, BOOL check = TRUE, int rowIndex = -1)
        : CRGuiLRowChkBox(rowIndex, level, check), m_chosen(chosen), m_id(id), m_text(text)
    {
    }
    BOOL IsCheckable() override { return m_checkable; }
    BOOL CheckGet() override { return *m_chosen == m_id; }
    // The argument is ignored: each call chooses this row, and the others become unticked only
    // because their CheckGet compares with the same variable. Nothing here tells them to repaint.
    void CheckSet(int) override
    {
        ++sets;
        *m_chosen = m_id;
    }
    void TextGet(CString& text) override { text = m_text; }
    // The check box's rectangle in root coordinates.
    RECT Box() const
    {
        // The check box is the row's first child, so Box, BoxCentre and TextColours may be used
        // only on rows made with a check box.
        RECT r;
        GetChild(0)->GetRect(&r);
        return r;
    }
    POINT BoxCentre() const
    {
        const RECT r = Box();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    int* m_chosen;
    int m_id;
    CString m_text;
    BOOL m_checkable = TRUE;
    int sets = 0;
};

class ChkRows : public UiTest {
protected:
    // The rows pass to the list and the list to the root. Layout also draws them once, so whatever
    // a row takes at its first draw is set when this returns.
    CRGuiList* MakeList(std::initializer_list<CRGui*> rows)
    {
        MakeRoot(300, 200);
        auto* list = new CRGuiList;
        for (CRGui* row : rows)
            list->Add(row);
        root->Add(list);
        Layout();
        return list;
    }
    void ClickAt(POINT p)
    {
        // Moves the clock on by a second, so that two clicks in a row are not taken for a double
        // click.
        AdvanceClock(1000);
        Click(p.x, p.y);
    }
    // The colours drawn in the row's text area (right of the check box).
    std::vector<COLORREF> TextColours(GroupRow* row)
    {
        RECT r;
        row->GetRect(&r);
        std::vector<COLORREF> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = row->Box().right + 1; x < r.right; ++x)
                out.push_back(Pixel(x, y));
        return out;
    }
    static bool Has(const std::vector<COLORREF>& colours, COLORREF c)
    {
        return std::find(colours.begin(), colours.end(), c) != colours.end();
    }
    // Two separate choices, so that a test can have rows which a tick in the first group does not
    // affect.
    int chosen = 0, other = 0;
};

TEST_F(ChkRows, IndexTakenAtTheFirstDrawAndTheParentRow)
{
    auto* heading = new GroupRow(&chosen, 1, "Openings", 0, FALSE);
    auto* doors = new GroupRow(&chosen, 2, "Doors", 1);
    auto* fixed = new GroupRow(&chosen, 3, "Windows", 1, TRUE, 7);
    auto* finishes = new GroupRow(&chosen, 4, "Finishes", 0, FALSE);
    auto* paint = new GroupRow(&chosen, 5, "Paint", 2);
    EXPECT_EQ(-1, doors->m_rowIndex) << "before the first draw";
    MakeList({heading, doors, fixed, finishes, paint});
    // The parent is the nearest row above with a lower level, or -1 at level 0. Paint is at level
    // 2 directly below a level 0 row, so a skipped level still finds row 3. The row made with
    // index 7 keeps it although it stands third, and its parent is still row 0.
    struct Case {
        GroupRow* row;
        int index, parent;
    } cases[] = {{heading, 0, -1}, {doors, 1, 0}, {fixed, 7, 0}, {finishes, 3, -1}, {paint, 4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row->m_text.str());
        EXPECT_EQ(c.index, c.row->m_rowIndex);
        EXPECT_EQ(c.parent, c.row->ParentRowFind());
        // The search also leaves its result in the field, so the two must agree.
        EXPECT_EQ(c.parent, c.row->m_parentRow);
    }
    EXPECT_EQ(0, heading->GetCount()) << "a heading has no check box";
    ASSERT_NE(nullptr, heading->m_font);
    EXPECT_TRUE(heading->m_font->bold);
    ASSERT_EQ(1, doors->GetCount());
    EXPECT_STREQ("BtnManAsn", doors->GetChild(0)->m_typeName);
    EXPECT_FALSE(doors->m_font->bold);
    EXPECT_EQ("Tahoma", std::string(doors->m_font->face.str()));
    EXPECT_GT(doors->m_rowHeight, 0);
    // The text starts an eighth of the row height down, in whole pixels: a height of 20 would give
    // 2.
    EXPECT_EQ(doors->m_rowHeight / 8, doors->m_textTop);
    Keep("chkrows-tree");
}

TEST_F(ChkRows, TheCheckBoxIsIndentedByLevel)
{
    std::vector<GroupRow*> rows;
    for (int level = 0; level < 4; ++level)
        rows.push_back(new GroupRow(&chosen, level + 1, "Page", level));
    MakeList({rows[0], rows[1], rows[2], rows[3]});
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        RECT row;
        rows[level]->GetRect(&row);
        const RECT box = rows[level]->Box();
        // Each level adds 20 pixels to a margin of 4, so levels 0 to 3 start at 4, 24, 44 and 64.
        EXPECT_EQ(level * 20 + 4, box.left - row.left);
        EXPECT_EQ(12, box.right - box.left) << "sized to the round mark";
        // An odd amount of spare height cannot be split evenly, so the space above and below may
        // differ by one pixel.
        EXPECT_LE(std::abs((box.top - row.top) - (row.bottom - box.bottom)), 1) << "centred vertically";
    }
}

TEST_F(ChkRows, ARowThatCannotBeTickedIsGreyAndIgnoresTheClick)
{
    auto* on = new GroupRow(&chosen, 1, "Checkable", 0);
    auto* off = new GroupRow(&chosen, 2, "Not checkable", 0);
    // Set before MakeList, because the text is drawn there and its colour depends on this flag.
    off->m_checkable = FALSE;
    MakeList({on, off});
    const std::vector<COLORREF> onText = TextColours(on), offText = TextColours(off);
    // Each colour is checked as present in one row and absent from the other, so a row drawn
    // partly in the wrong colour fails too.
    EXPECT_TRUE(Has(onText, RGB(0, 0, 0)));
    EXPECT_FALSE(Has(onText, RGB(129, 129, 129)));
    EXPECT_TRUE(Has(offText, RGB(129, 129, 129)));
    EXPECT_FALSE(Has(offText, RGB(0, 0, 0)));

    ClickAt(off->BoxCentre());
    // The counter shows that CheckSet was not called at all, which the unchanged choice alone
    // would not prove.
    EXPECT_EQ(0, off->sets);
    EXPECT_EQ(0, chosen);
    // The same kind of click on the other row does work, so the refusal above was not just a click
    // that missed.
    ClickAt(on->BoxCentre());
    EXPECT_EQ(1, on->sets);
    EXPECT_EQ(1, chosen);
    Keep("chkrows-greyed");
}

TEST_F(ChkRows, ATickThatUnticksAnotherRowRepaintsTheWholeList)
{
    auto* first = new GroupRow(&chosen, 1, "First", 0);
    auto* last = new GroupRow(&chosen, 2, "Last", 0);
    auto* apart = new GroupRow(&other, 3, "Another group", 0);
    // Chosen before the list is made, so that the first paint already shows the last row ticked.
    chosen = 2;
    // Two rows of the other group stand between the first and the last, so repainting only the
    // clicked row and its neighbours would leave the old tick visible.
    MakeList({first, new GroupRow(&other, 4, "Between", 0), new GroupRow(&other, 5, "Between", 0), last, apart});
    // The two reference colours are read from the screen instead of being written down. No row has
    // the id 0 that other holds, so the row apart is certain to be empty.
    const COLORREF ticked = Pixel(last->BoxCentre().x, last->BoxCentre().y);
    const COLORREF empty = Pixel(apart->BoxCentre().x, apart->BoxCentre().y);
    ASSERT_NE(ticked, empty) << "a ticked mark differs from an empty one at its centre";
    EXPECT_EQ(empty, Pixel(first->BoxCentre().x, first->BoxCentre().y));

    ClickAt(first->BoxCentre());
    EXPECT_EQ(1, chosen);
    EXPECT_EQ(ticked, Pixel(first->BoxCentre().x, first->BoxCentre().y));
    EXPECT_EQ(empty, Pixel(last->BoxCentre().x, last->BoxCentre().y)) << "the row unticked with it is repainted";
    Keep("chkrows-moved");
}

TEST_F(ChkRows, TheMarkFollowsTickAndPressedState)
{
    auto* row = new GroupRow(&chosen, 1, "Row", 0);
    MakeList({row});
    // A ticked row adds 2 to the image number and a FALSE flag adds 1, so ticked with FALSE gives
    // 3.
    struct Case {
        int chosen;
        BOOL flag;
        int image;
    } cases[] = {{0, TRUE, 0}, {0, FALSE, 1}, {1, TRUE, 2}, {1, FALSE, 3}};
    for (const Case& c : cases) {
        // The image is worked out from the choice at each call, so changing the variable is enough
        // and no repaint is needed.
        chosen = c.chosen;
        EXPECT_EQ(c.image, row->CheckImageGet(c.flag));
        EXPECT_EQ(c.image, row->GetBtnImage(c.flag));
    }
}

} // namespace
} // namespace vt::ui::test

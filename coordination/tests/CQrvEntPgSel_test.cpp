// CQrvEntPgSel_test.cpp: the page-selection tree: shared division nodes, children in menu
// order, and the rows of the selection list.
#include "coordination/CQrvEntPgSel.h"

#include <gtest/gtest.h>

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvEntMap.h"
#include "ui/CRGuiLRowEntPgSel.h"
#include "widgets/CRGuiContV.h"

namespace {

using vt::testing::CoordFixture;

// Builds the page-selection tree from an entity mapping and a project's menu, then flattens it
// into a list. Rows turns that list into short texts, so that order, depth and kind of row can be
// compared in one go.
class EntPgSel : public CoordFixture {};

// A list that keeps its rows' texts and levels.
std::vector<std::string> Rows(CRGuiCont& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        // Rows of another class are left out of the comparison.
        auto* row = dynamic_cast<CRGuiLRowEntPgSel*>(list.GetChild(i));
        if (!row)
            continue;
        CString text;
        row->GetText(text);
        // The level comes first, then [] for a row with a check box or # for a heading.
        out.push_back(std::to_string(row->m_rowLevel) + (row->m_hasCheck ? " [] " : " # ") + text.str());
    }
    return out;
}

CQrvEntMapWks* Wks(CQrvEntMap& map, const char* id, int pageAsn = QRV_PAGEASN_SELECT)
{
    auto* w = new CQrvEntMapWks;
    w->WksID = id;
    w->PageAsn = pageAsn;
    map.WksAdd(w);
    return w;
}

TEST_F(EntPgSel, SharedNodesInMenuOrderAndTheList)
{
    CQrvProject* p = MakeProject();
    MakeTree(p);
    MakeSheet(p, "W1", "Doors");
    CQrvSheetPage* live = p->NewPage("W1", nullptr);
    CQrvSheetPage* gone = p->NewPage("W1", nullptr);
    // A deleted page must not appear among the rows of its worksheet.
    p->DeletePage(gone);

    CQrvEntMap map;
    // Mapped in the reverse of the menu's order, so the tree cannot come out right by keeping the
    // mapping's order.
    Wks(map, "W3");
    Wks(map, "W2");
    Wks(map, "W1");
    Wks(map, "W9");                       // not in the tree
    Wks(map, "W1", QRV_PAGEASN_NEW);      // not in "Select" mode
    CQrvEntPgSel root;
    ASSERT_TRUE(root.Build(&map, p));
    ASSERT_EQ(2, root.m_children.GetSize());
    CQrvEntPgSel* d1 = root.m_children[0];
    EXPECT_EQ("D1", d1->m_menu->SheetID.str()) << "ordered by menu index, not by mapping";
    ASSERT_EQ(2, d1->m_children.GetSize()) << "W1 and W2 share their division";
    EXPECT_EQ("W1", d1->m_children[0]->m_menu->SheetID.str());
    // Index 2 is the first W1 mapping; the later one, for new pages, must not take its place.
    EXPECT_EQ(map.Wks[2], d1->m_children[0]->m_wks);
    EXPECT_EQ("W2", d1->m_children[1]->m_menu->SheetID.str());
    // A division is a heading and has no mapping of its own.
    EXPECT_EQ(nullptr, d1->m_wks);
    EXPECT_EQ(&root, d1->m_parent);

    CRGuiContV list;
    root.ListFill(&list, p);
    CString liveName;
    live->PageNameGet(live->Sheet, liveName);
    EXPECT_EQ((std::vector<std::string>{"0 # Openings", "1 # Doors", "2 [] " + liveName.str(), "2 [] New Page",
                                        "1 # Windows", "2 [] New Page", "0 # Finishes", "1 # Paint", "2 [] New Page"}),
              Rows(list));

    CQrvEntMap none;
    Wks(none, "W9");
    // Building again drops the former tree, even when nothing can be selected.
    EXPECT_FALSE(root.Build(&none, p));
    EXPECT_EQ(0, root.m_children.GetSize());
}

} // namespace

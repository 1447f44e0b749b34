// CQrvDlgDivTree_test.cpp: the division tree dialog on a real project database (menu SYS >
// Openings (Doors, Windows), Finishes (Paint)): opened on the caller's worksheet, its
// divisions expanded and its row focused; OK on a division refused with "Select an ENDING
// branch"; a worksheet row activated ends the dialog with that worksheet; the tree's command
// 2 cancels.
#include "ui/CQrvDlgDivTree.h"
#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiListDivTree.h"
#include "ui/tests/UiCoordFixture.h"

#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "testing/UiScript.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/RGuiDefs.h"

#include <functional>
#include <string>
#include <vector>

namespace vt::ui::test {
namespace {

class DivTreeDialog : public UiCoordTest {
protected:
    // MakeTree fills the project made on the line before. In the tests below Doors answers W1,
    // Windows W2 and Paint W3.
    void SetUp() override
    {
        UiCoordTest::SetUp();
        p = MakeProject();
        MakeTree(p);
    }
    // `refused`: the dialog refuses an answer once, with "Select an ENDING branch".
    INT_PTR Run(CQrvDlgDivTree& dlg, std::function<void(CQrvDlgDivTree&)> act, bool refused = false)
    {
        // Everything is queued before DoModal blocks. The refusal comes second because it appears
        // on top of the open dialog, while `act` runs.
        ui.dialogAs<CQrvDlgDivTree>(510, "Division Tree", [&](CQrvDlgDivTree& d) {
            PumpMessages();
            act(d);
        });
        if (refused)
            ui.messageBox("Select an ENDING branch", IDOK);
        CQrvResourceGuard guard(plugin);
        return dlg.DoModal();
    }
    // Two blanks per level put the nesting into the text, so "  Doors" is a row one level down.
    // Children of a collapsed division have no row and do not appear.
    static std::vector<std::string> Rows(CRGuiListDivTree* tree)
    {
        std::vector<std::string> out;
        for (int i = 0; i < tree->GetCount(); ++i) {
            CRGuiLRowDivTree* row = tree->RowAt(i);
            out.push_back(std::string(2 * row->m_treeLevel, ' ') + row->m_caption.str());
        }
        return out;
    }
    // Finds rows that exist at this moment; a worksheet under a collapsed division gives a test
    // failure and null. Its division must be expanded first.
    static CRGuiLRowDivTree* Row(CRGuiListDivTree* tree, const std::string& caption)
    {
        for (int i = 0; i < tree->GetCount(); ++i)
            if (tree->RowAt(i)->m_caption.str() == caption)
                return tree->RowAt(i);
        ADD_FAILURE() << "no row " << caption;
        return nullptr;
    }
    // The cast gives null both when nothing has the focus and when the focus is on a widget of
    // another kind; either reads "(none)".
    static std::string Focused(CQrvDlgDivTree& d)
    {
        auto* row = dynamic_cast<CRGuiLRowDivTree*>(d.m_root->GetFocusWidget());
        return row ? row->m_caption.str() : "(none)";
    }
    // Both halves are needed: after EndDialog the window lives on until DoModal returns, so
    // IsWindow alone would call an ended dialog open.
    static bool Open(CDialog& d) { return ::IsWindow(d.m_hWnd) && d.ContinueModal(); }

    CQrvProject* p = nullptr;
};

TEST_F(DivTreeDialog, OpensOnTheCallersWorksheet)
{
    // Only the branch holding the worksheet is expanded: W3 opens Finishes and leaves Openings
    // shut. An empty and an unknown worksheet act alike, with nothing expanded, the first row
    // focused and an empty selection.
    struct Case {
        const char* worksheet;
        std::vector<std::string> rows;
        const char* focused;
        const char* selection;
    } cases[] = {
        {"W3", {"Openings", "Finishes", "  Paint"}, "Paint", "W3"},
        {"W2", {"Openings", "  Doors", "  Windows", "Finishes"}, "Windows", "W2"},
        {"", {"Openings", "Finishes"}, "Openings", ""},
        {"NO-SUCH", {"Openings", "Finishes"}, "Openings", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worksheet);
        CQrvDlgDivTree dlg(p, c.worksheet, nullptr);
        std::vector<std::string> rows;
        // Copied inside the callback and compared after DoModal, as the tree's rows belong to the
        // open dialog.
        std::string focused, selection;
        Run(dlg, [&](CQrvDlgDivTree& d) {
            rows = Rows(d.m_tree);
            focused = Focused(d);
            selection = d.GetSelection();
            if (std::string(c.worksheet) == "W2") {
                // Paints what is still pending, so the picture shows the expanded tree.
                d.UpdateWindow();
                SavePng(d.m_hWnd, "dialog-510-division-tree");
            }
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(c.rows, rows);
        EXPECT_EQ(c.focused, focused);
        EXPECT_EQ(c.selection, selection);
    }
}

TEST_F(DivTreeDialog, OkOnADivisionIsRefusedAndAWorksheetRowEndsIt)
{
    CQrvDlgDivTree dlg(p, "", nullptr);
    // Starts as false, so the test also fails if the callback never runs.
    bool stayed = false;
    EXPECT_EQ(IDOK, Run(
                        dlg,
                        [&](CQrvDlgDivTree& d) {
                            d.SendMessage(WM_COMMAND, IDOK, 0); // the focus on "Openings"
                            stayed = Open(d);
                            // The order matters: "Doors" gets its row through this click, and Row
                            // would find nothing before it.
                            ClickRow(Row(d.m_tree, "Openings")); // expands
                            ClickRow(Row(d.m_tree, "Doors"));    // activates: command 1
                        },
                        true));
    EXPECT_TRUE(stayed);
    // The dialog object outlives its window, which is how a caller reads the answer after DoModal.
    EXPECT_STREQ("W1", dlg.GetSelection());
}

TEST_F(DivTreeDialog, CommandTwoCancelsAndActivatingADivisionIsNoAnswer)
{
    CQrvDlgDivTree dlg(p, "W1", nullptr);
    bool stayed = false;
    EXPECT_EQ(IDCANCEL, Run(
                            dlg,
                            [&](CQrvDlgDivTree& d) {
                                // The dialog opened with the focus on "Doors", a valid answer.
                                // Moving it to a division makes command 1 meet the case that must
                                // be refused, with the same message as OK.
                                d.m_root->SetFocusWidget(Row(d.m_tree, "Openings"), FALSE);
                                d.SendMessage(WM_RGUI_COMMAND, 1, 0); // a division row activated
                                stayed = Open(d);
                                // The expected 1 is the tree command's own result; the IDCANCEL
                                // comes out of DoModal.
                                EXPECT_EQ(1, d.SendMessage(WM_RGUI_COMMAND, 2, 0));
                            },
                            true));
    EXPECT_TRUE(stayed);
}

} // namespace
} // namespace vt::ui::test

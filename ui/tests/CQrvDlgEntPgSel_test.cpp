// CQrvDlgEntPgSel_test.cpp: the entity page selection (template 539), which has no cancel
// button: Escape, with the focus where the dialog leaves it in its widget tree, ends it with
// IDCANCEL, whether the list is empty or holds a worksheet's rows.
#include "ui/CQrvDlgEntPgSel.h"
#include "ui/tests/UiCoordFixture.h"

#include "coordination/CQrvEntPgSel.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "datastore/CQrvEntMap.h"
#include "testing/UiScript.h"
#include "widgets/CRGuiList.h"
#include "widgets/CRGuiRoot.h"

namespace vt::ui::test {
namespace {

class EntPgSelDialog : public UiCoordTest {};

TEST_F(EntPgSelDialog, EscapeEndsItCancelledWithTheFocusInItsTree)
{
    CQrvProject* p = MakeProject();
    MakeTree(p);
    CQrvEntMapWks doors;
    doors.WksID = "W1";
    CQrvEntPgSel tree;
    ASSERT_TRUE(tree.BuildNode(&doors, p));
    struct Case {
        const char* name;
        CQrvEntPgSel* tree;
        int rows;
    } cases[] = {{"no rows", nullptr, 0}, {"a worksheet's rows", &tree, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool inTree = false, open = true;
        int result = 0, rows = -1;
        vt::testing::UiScript script;
        script.dialogAs<CQrvDlgEntPgSel>(539, "Select Entity Assignment Pages", [&](CQrvDlgEntPgSel& d) {
            PumpMessages();
            inTree = ::GetFocus() == d.m_root->m_hWnd;
            rows = d.List()->GetCount();
            Key(VK_ESCAPE);
            open = ::IsWindow(d.m_hWnd) && d.ContinueModal();
            result = d.m_nModalResult;
        });
        CQrvDlgEntPgSel dlg(c.tree, p, nullptr);
        CQrvResourceGuard guard(plugin);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(inTree) << "the dialog leaves the focus in its widget tree";
        EXPECT_EQ(rows, c.rows);
        EXPECT_FALSE(open) << "Escape ended it";
        EXPECT_EQ(result, IDCANCEL);
    }
}

} // namespace
} // namespace vt::ui::test

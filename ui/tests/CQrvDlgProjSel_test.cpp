// CQrvDlgProjSel_test.cpp: the project selection dialogs on a real project database: OK only
// with a complete choice, a list pick choosing "existing", a double click ending at once,
// Escape leaving nothing chosen, and the new file's selection offering only the other
// projects of the current project's system and no "don't use".
#include "ui/CQrvDlgProjSel.h"
#include "ui/tests/UiFixture.h"

#include "coordination/CQrvProject.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDBaseProj.h"
#include "testing/UiScript.h"

#include <cstdlib>
#include <functional>

namespace vt::ui::test {
namespace {

// The starting value -9 is one that no test expects, so a field that was never filled in cannot
// pass for a real answer; -1 would, as it stands for nothing chosen.
struct Outcome {
    INT_PTR result = 0;
    int choice = -9, projectId = -9;
};

class ProjectSelection : public vt::testing::CoordFixture {
protected:
    // A template, so that both selection dialogs can be run. The caller owns the dialog object
    // because its choice and project are read after DoModal, when the window is gone but the
    // object is not. act has to end the dialog.
    template <class D> Outcome Run(D& dlg, UINT id, std::function<void(D&)> act)
    {
        ui.dialogAs<D>(id, "", [&](D& d) {
            PumpMessages();
            act(d);
        });
        CQrvResourceGuard guard(plugin);
        Outcome out;
        out.result = dlg.DoModal();
        out.choice = dlg.m_choice;
        out.projectId = dlg.m_projectId;
        return out;
    }
    Outcome RunSel(std::function<void(CQrvDlgProjSel&)> act)
    {
        CQrvDlgProjSel dlg(nullptr);
        return Run<CQrvDlgProjSel>(dlg, 521, act);
    }
    // Turns the project's text id into the integer form the dialog reports, so the two can be
    // compared.
    static int Number(CQrvProject* p) { return std::atoi(p->GetProjDBID()); }
    static std::vector<std::string> Listed(CQrvDlgProjSel& d)
    {
        std::vector<std::string> out;
        for (int i = 0; i < d.m_list.GetCount(); ++i) {
            CString t;
            d.m_list.GetText(i, t);
            out.push_back(t.str());
        }
        return out;
    }
    // SetCurSel sends no notification, so LBN_SELCHANGE is sent by hand as the list would do for a
    // user's click. A name not in the list gives -1, which clears the selection instead.
    static void Pick(CQrvDlgProjSel& d, const char* name)
    {
        d.m_list.SetCurSel(d.m_list.FindStringExact(-1, name));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5044, LBN_SELCHANGE), reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
    }
    // BM_CLICK works the real button: it changes the radio's check and then notifies the dialog. A
    // bare WM_COMMAND would leave the check as it was.
    static void Click(CWnd& d, int id) { d.SendDlgItemMessage(id, BM_CLICK); }
    // Ending a modal dialog from a handler only marks its loop to stop, and the window lives a
    // little longer. Hence both tests are needed to tell whether it is still open.
    static bool Open(CDialog& d) { return ::IsWindow(d.m_hWnd) && d.ContinueModal(); }
};

TEST_F(ProjectSelection, WithoutProjectsExistingCannotBeChosen)
{
    bool okEnabled = true;
    EXPECT_EQ(IDOK, RunSel([&](CQrvDlgProjSel& d) {
        EXPECT_FALSE(d.m_hasProjects);
        EXPECT_EQ(0, d.m_list.GetCount());
        Click(d, 5043);
        okEnabled = d.m_ok.IsWindowEnabled() != FALSE;
        // The command goes directly to the dialog, past the disabled button, so the handler itself
        // has to refuse an incomplete choice.
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(Open(d)) << "OK with nothing selected does nothing";
        Click(d, 5046);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    }).result);
    EXPECT_FALSE(okEnabled);
}

TEST_F(ProjectSelection, EachChoiceEndsWithItsAnswer)
{
    // Made in reverse alphabetical order, so the listing "Annex", "Tower" shows the list sorts.
    CQrvProject* tower = MakeProject("Tower", "T-1");
    MakeProject("Annex", "A-2");
    // Choice 0 is an existing project, 1 a new one and 2 "don't use"; the last two report project
    // -1. The tower's number is known only at run time, so the table holds -2 and the check below
    // replaces it.
    struct Case {
        const char* name;
        std::function<void(CQrvDlgProjSel&)> choose;
        int choice;
        int projectId; // -2: the tower's number
    } cases[] = {
        {"a list pick chooses existing", [](CQrvDlgProjSel& d) { Pick(d, "Tower"); }, 0, -2},
        {"existing, then the pick", [](CQrvDlgProjSel& d) { Click(d, 5043); Pick(d, "Tower"); }, 0, -2},
        {"new project", [](CQrvDlgProjSel& d) { Click(d, 5046); }, 1, -1},
        {"don't use", [](CQrvDlgProjSel& d) { Click(d, 5047); }, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool okAtOpen = true, okAfter = false, existingChecked = false;
        std::vector<std::string> listed;
        const Outcome out = RunSel([&](CQrvDlgProjSel& d) {
            okAtOpen = d.m_ok.IsWindowEnabled() != FALSE;
            listed = Listed(d);
            c.choose(d);
            okAfter = d.m_ok.IsWindowEnabled() != FALSE;
            // In the first case no one touches the radio button, so it can only be checked because
            // the pick did it.
            existingChecked = d.SendDlgItemMessage(5043, BM_GETCHECK) == BST_CHECKED;
            if (c.choice == 0) {
                PumpMessages();
                SavePng(d.m_hWnd, "dialog-521-project-selection");
            }
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ((std::vector<std::string>{"Annex", "Tower"}), listed) << "sorted";
        EXPECT_FALSE(okAtOpen);
        EXPECT_TRUE(okAfter);
        EXPECT_EQ(c.choice == 0, existingChecked);
        EXPECT_EQ(IDOK, out.result);
        EXPECT_EQ(c.choice, out.choice);
        EXPECT_EQ(c.projectId == -2 ? Number(tower) : c.projectId, out.projectId);
    }
}

TEST_F(ProjectSelection, DoubleClickEndsWithTheProjectAndEscapeChoosesNothing)
{
    CQrvProject* tower = MakeProject("Tower", "T-1");
    const Outcome picked = RunSel([](CQrvDlgProjSel& d) {
        // No item is selected yet, as when the user double clicks the empty part of the list.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5044, LBN_DBLCLK), reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
        EXPECT_TRUE(Open(d)) << "a double click beside the items does nothing";
        // Index 0 is the tower, the only project here. This double click must end the dialog
        // without an OK.
        d.m_list.SetCurSel(0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5044, LBN_DBLCLK), reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
    });
    EXPECT_EQ(IDOK, picked.result);
    EXPECT_EQ(0, picked.choice);
    EXPECT_EQ(Number(tower), picked.projectId);

    const Outcome escaped = RunSel([](CQrvDlgProjSel& d) {
        // With the focus in the list, Escape reaches a child control first and must still cancel
        // the dialog.
        d.m_list.SetFocus();
        Key(VK_ESCAPE);
    });
    EXPECT_EQ(IDCANCEL, escaped.result);
    EXPECT_EQ(-1, escaped.choice);
    EXPECT_EQ(-1, escaped.projectId);
}

TEST_F(ProjectSelection, TheNewFileOffersOnlyTheOtherProjectsOfItsSystem)
{
    // Of the three projects the tower drops out as the current one and the plant room because its
    // system is "MEP", which leaves only the annex.
    CQrvProject* current = MakeProject("Tower", "T-1", "ARCH");
    CQrvProject* annex = MakeProject("Annex", "A-2", "ARCH");
    MakeProject("Plant room", "P-3", "MEP");
    std::vector<std::string> listed;
    bool noDontUse = false;
    CQrvDlgProjSelCpy dlg(current, nullptr);
    const Outcome out = Run<CQrvDlgProjSelCpy>(dlg, 533, [&](CQrvDlgProjSelCpy& d) {
        listed = Listed(d);
        // The control must be missing from the dialog, not merely hidden or disabled.
        noDontUse = d.GetDlgItem(5047) == nullptr;
        Pick(d, "Annex");
        PumpMessages();
        SavePng(d.m_hWnd, "dialog-533-project-for-new-file");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(std::vector<std::string>{"Annex"}, listed);
    EXPECT_TRUE(noDontUse);
    EXPECT_EQ(IDOK, out.result);
    EXPECT_EQ(0, out.choice);
    EXPECT_EQ(Number(annex), out.projectId);

    CQrvDlgProjSelCpy fresh(current, nullptr);
    const Outcome created = Run<CQrvDlgProjSelCpy>(fresh, 533, [](CQrvDlgProjSelCpy& d) {
        d.m_choice = 2; // a choice this dialog does not have is refused
        d.UpdateOkButton();
        EXPECT_FALSE(d.m_ok.IsWindowEnabled());
        // A valid choice after the refused one must make OK work again.
        Click(d, 5046);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(IDOK, created.result);
    EXPECT_EQ(1, created.choice);
}

} // namespace
} // namespace vt::ui::test

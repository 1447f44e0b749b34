// CQrvDlgProjDwgs_test.cpp: the project drawings dialog on a real project database with
// drawings the host-less layer keeps: the caption and the list, Remove following the
// selection, No keeping the drawing, Yes detaching it (its id gone from the drawing, its
// record from the database) and dropping the item, a failed removal told and changing nothing, a
// project without drawings.
#include "ui/CQrvDlgProjDwgs.h"
#include "ui/tests/UiFixture.h"

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvProjInfo.h"
#include "platform/isam/sys.h"
#include "testing/DrawingStore.h"
#include "testing/UiScript.h"

#include <functional>

namespace vt::ui::test {
namespace {

const char* const kGround = "C:\\Jobs\\Harbour\\Ground floor.dwg";
const char* const kRoof = "C:\\Jobs\\Harbour\\Roof.dwg";

std::string Question(const char* file)
{
    return std::string("Are you sure you want to remove drawing \"") + file +
           "\" from the project?\nThe drawing file will NOT be deleted";
}

class ProjectDrawings : public vt::testing::CoordFixture {
protected:
    void SetUp() override
    {
        vt::testing::CoordFixture::SetUp();
        info.ProjName = "Harbour offices";
        info.ProjNum = "HO-7";
        info.ActvSys = "ARCH";
        ASSERT_TRUE(ProjDBaseGet()->ProjDBIDAlloc(info.ProjDBID));
        ASSERT_TRUE(ProjDBaseGet()->ProjPut(&info));
    }
    // A drawing of the project, recorded in the database and kept by the host-less layer
    // with its id in its named data.
    std::string AddDrawing(const char* path, int number)
    {
        CQrvDwgInfo dwg;
        dwg.DwgDBID.Format("%s-%d", info.ProjDBID.GetString(), number);
        dwg.Pathname = path;
        EXPECT_TRUE(ProjDBaseGet()->DwgPut(&dwg));
        store.Add(path, dwg.DwgDBID.str());
        return dwg.DwgDBID.str();
    }
    bool Recorded(const std::string& dwgDBID)
    {
        CQrvDwgInfo dwg;
        return ProjDBaseGet()->DwgGet(dwgDBID.c_str(), &dwg) != FALSE;
    }
    std::string StoredId(const char* path)
    {
        vt::testing::StoredDrawing* d = store.Find(path);
        if (!d)
            return "(no drawing)";
        auto it = d->named.find("QrvDwgDBID");
        return it == d->named.end() ? "" : it->second;
    }
    void Run(std::function<void(CQrvDlgProjDwgs&)> act)
    {
        ui.dialogAs<CQrvDlgProjDwgs>(524, "", [&](CQrvDlgProjDwgs& d) {
            PumpMessages();
            act(d);
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        CQrvResourceGuard guard(plugin);
        CQrvDlgProjDwgs dlg(&info, nullptr);
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
    }
    static std::vector<std::string> Listed(CQrvDlgProjDwgs& d)
    {
        std::vector<std::string> out;
        for (int i = 0; i < d.m_list.GetCount(); ++i) {
            CString t;
            d.m_list.GetText(i, t);
            out.push_back(t.str());
        }
        return out;
    }
    static void Select(CQrvDlgProjDwgs& d, int index)
    {
        d.m_list.SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5057, LBN_SELCHANGE), reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
    }
    static void Remove(CQrvDlgProjDwgs& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(5107, BN_CLICKED), 0); }

    CQrvProjInfo info;
    vt::testing::DrawingStore store;
};

TEST_F(ProjectDrawings, ListsTheProjectsDrawingsAndRemoveFollowsTheSelection)
{
    AddDrawing(kRoof, 1);
    AddDrawing(kGround, 2);
    std::string caption;
    std::vector<std::string> listed;
    BOOL removeAtOpen = TRUE, removeSelected = FALSE;
    bool closeFocused = false;
    Run([&](CQrvDlgProjDwgs& d) {
        CString t;
        d.GetWindowText(t);
        caption = t.str();
        listed = Listed(d);
        removeAtOpen = d.m_remove.IsWindowEnabled();
        closeFocused = ::GetFocus() == d.m_close.m_hWnd;
        Select(d, 1);
        removeSelected = d.m_remove.IsWindowEnabled();
        PumpMessages();
        SavePng(d.m_hWnd, "dialog-524-drawings");
    });
    EXPECT_EQ("Drawings for project \"Harbour offices\"", caption);
    EXPECT_EQ((std::vector<std::string>{kRoof, kGround}), listed) << "in the database's order, not sorted";
    EXPECT_FALSE(removeAtOpen);
    EXPECT_TRUE(closeFocused);
    EXPECT_TRUE(removeSelected);
}

TEST_F(ProjectDrawings, NoKeepsTheDrawingAndYesDetachesIt)
{
    const std::string roof = AddDrawing(kRoof, 1);
    const std::string ground = AddDrawing(kGround, 2);
    std::vector<std::string> afterNo, afterYes;
    int selectedAfter = 0;
    BOOL removeAfter = FALSE;
    Run([&](CQrvDlgProjDwgs& d) {
        Select(d, 1);
        ui.messageBox(Question("Ground floor.dwg"), IDNO);
        Remove(d);
        afterNo = Listed(d);
        ui.messageBox(Question("Ground floor.dwg"), IDYES);
        Remove(d);
        afterYes = Listed(d);
        selectedAfter = d.m_list.GetCurSel();
        removeAfter = d.m_remove.IsWindowEnabled();
        Remove(d); // nothing selected: no question
    });
    EXPECT_EQ((std::vector<std::string>{kRoof, kGround}), afterNo);
    EXPECT_EQ(std::vector<std::string>{kRoof}, afterYes);
    EXPECT_EQ(-1, selectedAfter);
    EXPECT_TRUE(removeAfter) << "Remove keeps its last state";
    EXPECT_FALSE(Recorded(ground));
    EXPECT_EQ("", StoredId(kGround)) << "the drawing no longer names the project";
    EXPECT_TRUE(Recorded(roof));
    EXPECT_EQ(roof, StoredId(kRoof));
    vt::testing::StoredDrawing* file = store.Find(kGround);
    EXPECT_NE(nullptr, file) << "the drawing file itself stays";
}

// A removal the project database does not store (its commit failing) is told to the user while
// the dialog is up, and changes nothing: the item stays listed, the record stays, and the
// drawing file keeps its id.
TEST_F(ProjectDrawings, AFailedRemovalSaysWhyAndKeepsTheDrawing)
{
    const std::string ground = AddDrawing(kGround, 2);
    std::vector<std::string> after;
    Run([&](CQrvDlgProjDwgs& d) {
        Select(d, 0);
        ui.messageBox(Question("Ground floor.dwg"), IDYES);
        ui.messageBox("The drawing \"Ground floor.dwg\" was not removed from the project: the project database did "
                      "not store the change.\nThe drawing and its data are unchanged.",
                      IDOK);
        vt::isam::sys::FailAt(1); // no page to read: the first routed call is the commit's
        Remove(d);
        EXPECT_TRUE(vt::isam::sys::Fired());
        vt::isam::sys::FailAt(0);
        after = Listed(d);
    });
    EXPECT_EQ(std::vector<std::string>{kGround}, after);
    EXPECT_TRUE(Recorded(ground));
    EXPECT_EQ(ground, StoredId(kGround)) << "the drawing still names the project";
}

TEST_F(ProjectDrawings, AProjectWithoutDrawingsShowsAnEmptyList)
{
    int count = -1;
    BOOL remove = TRUE;
    Run([&](CQrvDlgProjDwgs& d) {
        count = d.m_list.GetCount();
        remove = d.m_remove.IsWindowEnabled();
        Remove(d);
    });
    EXPECT_EQ(0, count);
    EXPECT_FALSE(remove);
}

} // namespace
} // namespace vt::ui::test

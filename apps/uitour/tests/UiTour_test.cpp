// UiTour_test.cpp: the whole user interface end to end, headless, against the loopback portal:
// the tour run on a real project database and entity-mapping file with the system's dialogs
// answered by the test's script (each one pictured before its answer), the widgets driven by
// test input and drags by a scripted path. Its pictures
// are kept in the folder VT_KEEP_PNG names (else the test's temporary folder), to be looked at.
#include "apps/uitour/UiTour.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "ui/CQrvDlgActvSys.h"
#include "ui/CQrvDlgAdv.h"
#include "ui/CQrvDlgDivTree.h"
#include "ui/CQrvDlgEntMap.h"
#include "ui/CQrvDlgProjSel.h"
#include "ui/CQrvDlgProject.h"
#include "ui/CRGuiImgStore.h"

#include "platform/win32/display.h"
#include "platform/win32/message.h"

namespace {

using namespace vt::win32::test;
using vt::uitour::Pictures;
using vt::uitour::Tour;

class UiTour : public vt::testing::CoordFixture {
protected:
    void SetUp() override
    {
        CoordFixture::SetUp();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(plugin);
        CRGuiImgStore::Release();
    }
    void TearDown() override
    {
        CRGuiImgStore::Release();
        AfxSetResourceHandle(previous);
        CoordFixture::TearDown();
    }
    static std::string PictureFolder()
    {
        const char* keep = std::getenv("VT_KEEP_PNG");
        return keep && *keep ? std::string(keep) + "/ui-tour" : ::testing::TempDir() + "/ui-tour";
    }
    // A progress dialog (527) pictured, then left to run to its end.
    void ExpectPicturedProgress(Pictures& pictures, const char* name)
    {
        ui.dialog(IDD_QRV_WEBDLG, "Retrieving information from web site",
                  [&pictures, name](const auto& r) { pictures.Take(r.window, name); });
    }
    // Characters typed into a control of a dialog, as the user types them after clicking it.
    static void TypeInto(CWnd& dialog, int id, const char* text)
    {
        ::SetFocus(dialog.GetDlgItem(id)->m_hWnd);
        for (const char* s = text; *s; ++s)
            CharInput(static_cast<unsigned char>(*s));
        PumpMessages();
    }

    HINSTANCE previous = nullptr;
};

TEST_F(UiTour, TheWholeUserInterfaceEndToEnd)
{
    // VT_UITOUR_X11 set: the windows are shown on the X display ($DISPLAY) and each picture
    // comes with one of the whole screen.
    const char* x11 = std::getenv("VT_UITOUR_X11");
    if (x11 && *x11) {
        ASSERT_TRUE(vt::win32::OpenX11Display()) << "no X display";
    }
    StartPortal({"--make-projects"});
    Pictures pictures(PictureFolder());
    std::vector<std::string> said;
    Tour tour(pictures, [&](const std::string& line) { said.push_back(line); });

    // The project list: the user check first, then the list, "New" with its dialogs, the
    // template downloaded.
    ExpectPicturedProgress(pictures, "progress-user-check");
    ui.dialogAs<CQrvDlgAdv>(516, "QRV Project List", [&](CQrvDlgAdv& list) {
        EXPECT_TRUE(list.m_modal);
        tour.ProjectList(list);
    });
    ui.dialogAs<CQrvDlgActvSys>(529, "Select Active System", [&](CQrvDlgActvSys& d) {
        const int at = d.m_list.FindStringExact(-1, WebQueGet()->FindActvSys("ARCH")->desc);
        ASSERT_GE(at, 0);
        d.m_list.SetCurSel(at);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5080, LBN_SELCHANGE), reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
        pictures.Take(d.m_hWnd, "select-active-system");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ExpectPicturedProgress(pictures, "progress-portal-projects");
    ui.dialogAs<CQrvDlgProject>(518, "Project Information", [&](CQrvDlgProject& d) {
        EXPECT_EQ(d.m_nameList.FindStringExact(-1, "Harbour offices") >= 0, true) << "the portal's projects are offered";
        TypeInto(d, 5079, "Harbour annex");
        TypeInto(d, 5038, "HA-12");
        const int type = d.m_typeList.FindStringExact(-1, "Office fit-out");
        ASSERT_GE(type, 0) << "the portal's templates are offered as types";
        d.m_typeList.SetCurSel(type);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5081, CBN_SELENDOK), reinterpret_cast<LPARAM>(d.m_typeList.m_hWnd));
        pictures.Take(d.m_hWnd, "project-information");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ExpectPicturedProgress(pictures, "progress-template");
    EXPECT_TRUE(tour.OpenProjectList());
    ASSERT_FALSE(tour.NewProjectId().IsEmpty());
    CQrvProjInfo info;
    ASSERT_TRUE(ProjDBaseGet()->ProjGet(tour.NewProjectId(), &info));
    EXPECT_EQ("Harbour annex", info.ProjName.str());
    EXPECT_EQ("HA-12", info.ProjNum.str());
    EXPECT_EQ("Office fit-out", info.ProjType.str());
    EXPECT_EQ("ARCH", info.ActvSys.str());
    ASSERT_EQ(1u, server->Uploads().size()) << "the new project registered on the portal";

    // A host-less drawing bound to the new project through its project selection.
    const int projectId = std::atoi(tour.NewProjectId().GetString());
    ui.dialogAs<CQrvDlgProjSel>(521, "Project Selection", [&](CQrvDlgProjSel& d) {
        pictures.Take(d.m_hWnd, "project-selection");
        ChooseProject(d, 0, projectId);
    });
    ExpectPicturedProgress(pictures, "progress-project-open");
    vt::testing::RecordingDrawing drawing("C:\\Tour\\Plan.dwg");
    CQrvInterfaceX iface(&drawing);
    EXPECT_FALSE(iface.OnDwgOpen(nullptr)) << "not managed yet";
    CQrvProject* project = tour.BindDrawing(iface);
    ASSERT_NE(nullptr, project);
    CQrvSheet* doors = project->GetSheet(Tour::kWorksheet);
    ASSERT_NE(nullptr, doors) << "the template's worksheet came with the download";
    const int pagesBefore = doors->PageCount();

    // The entity mapping of the drawing's door: the sample doors' mapping (worksheet N-DOORS)
    // stored as the main job's earlier steps leave it; "New" adds the tour's worksheet, chosen
    // in the division tree and downloaded, and a CAD property is dragged onto a worksheet
    // property.
    ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
    ui.messageBox("does not exist.  Do you want to create it?", IDYES);
    ASSERT_TRUE(EntMapFileGet()->IsOpen());
    {
        CQrvEntMap map;
        map.MapID = "DOOR";
        auto* wks = new CQrvEntMapWks;
        wks->WksID = Tour::kWorksheet;
        wks->Desc = "Doors";
        map.WksAdd(wks);
        ASSERT_TRUE(EntMapFileGet()->MapPut(&map));
    }
    auto door = vt::testing::MakeEntity("D-201", "DOOR", {{"MARK", "D07"}, {"FINISH", "oak"}});
    ui.dialogAs<CQrvDlgEntMap>(511, "Entity Mapping", [&](CQrvDlgEntMap& d) { tour.MappingDialog(d); });
    ui.dialogAs<CQrvDlgDivTree>(510, "Division Tree", [&](CQrvDlgDivTree& d) { tour.DivisionTree(d); });
    ExpectPicturedProgress(pictures, "progress-worksheet-properties");
    EXPECT_TRUE(tour.EntityMapping(project, *door));
    std::unique_ptr<CQrvEntMap> map(EntMapFileGet()->MapGet("DOOR"));
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(2, map->Wks.GetSize()) << "the worksheet added beside the stored one";
    const CQrvEntMapWks* added = map->WksFind(Tour::kMapWorksheet);
    ASSERT_NE(nullptr, added);
    ASSERT_NE(nullptr, added->PropFind(Tour::kMapProperty));
    EXPECT_EQ(Tour::kMapCadProperty, added->PropFind(Tour::kMapProperty)->CadID.str());

    EXPECT_TRUE(tour.Worksheets(iface));
    EXPECT_EQ(pagesBefore + 1, doors->PageCount());
    CQrvSheetPage stored;
    ASSERT_TRUE(ProjDBaseGet()->PageGet(tour.NewPageId(), &stored));
    for (const auto& value : Tour::Values())
        EXPECT_EQ(value.stored, stored.ValueGet(value.defId).str()) << value.defId;
    EXPECT_EQ(Tour::kWorksheet, stored.SheetID.str());

    for (const std::string& line : said)
        std::printf("%s\n", line.c_str());
    for (const std::string& line : ui.transcript())
        std::printf("  %s\n", line.c_str());
    EXPECT_TRUE(tour.Errors().empty()) << ::testing::PrintToString(tour.Errors());
    EXPECT_TRUE(pictures.Failures().empty()) << ::testing::PrintToString(pictures.Failures());
    EXPECT_GE(pictures.Taken().size(), 12u);
    EXPECT_TRUE(vt::uitour::BlankOrMissing(pictures.Taken()).empty())
        << ::testing::PrintToString(vt::uitour::BlankOrMissing(pictures.Taken()));
    iface.OnDwgClose();
    if (x11 && *x11) {
        ProjMgrFree();
        vt::win32::CloseDisplay();
    }
}

} // namespace

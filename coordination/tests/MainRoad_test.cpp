// MainRoad_test.cpp: the first path through the whole data manager, on the host-less CAD layer
// and a project database file: a drawing switched on, a project created through the dialogs,
// a mapped entity given a new page, the drawing saved, closed and opened again, and the
// entity still assigned; and the same path closed without saving, which stores nothing.
#include <gtest/gtest.h>

#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvEntPgSel.h"
#include "coordination/tests/CoordFixture.h"
#include "coordination/tests/CheckRowClicks.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvPropDefn.h"
#include "testing/CadFixtures.h"

namespace {

using vt::testing::CoordFixture;
using vt::testing::MakeEntity;
using vt::testing::SysTree;

class MainRoad : public CoordFixture {
protected:
    // The drawings the host has in memory; they outlive the interfaces, which go in TearDown.
    std::vector<std::unique_ptr<CFactory>> files;
    CFactory* NewDrawing(const char* path)
    {
        files.push_back(vt::testing::MakeDrawing(path, ""));
        return files.back().get();
    }

    void SetUp() override
    {
        CoordFixture::SetUp();
        UserReady();
        ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        CQrvEntMap map;
        map.MapID = "DOOR";
        auto* wks = new CQrvEntMapWks;
        wks->WksID = "W1";
        wks->ProdType = "DOOR";
        CQrvEntMapProp width;
        width.QrvID = "Width";
        width.CadIDSet("W");
        wks->PropSet(width);
        map.WksAdd(wks);
        ASSERT_TRUE(EntMapFileGet()->MapPut(&map));
    }

    // The drawing as the host opens it: a new interface on its factory, told of the opening.
    CQrvInterfaceX* OpenDrawing(CFactory* drawing)
    {
        drawings.push_back(std::make_unique<CQrvInterfaceX>(drawing));
        CQrvInterfaceX* iface = drawings.back().get();
        iface->OnDwgOpen(nullptr);
        return iface;
    }
    void CloseDrawing(CQrvInterfaceX* iface)
    {
        iface->OnDwgClose();
        for (auto it = drawings.begin(); it != drawings.end(); ++it) {
            if (it->get() == iface) {
                drawings.erase(it);
                break;
            }
        }
    }

    // Runs the road up to the save: the on button, a new project from the dialog, its menu
    // tree and worksheet, and the door given a new page. Answers the drawing id.
    CString SwitchOnAndAssign(CFactory* drawing, vt::testing::TestEntity* door)
    {
        CQrvInterfaceX* iface = OpenDrawing(drawing);
        EXPECT_EQ(nullptr, iface->GetProject()) << "a new drawing is not managed";
        ExpectNewProject([](CQrvDlgProject& d) { SubmitProject(d, "Harbour offices", "HO-7", "ARCH"); });
        CancelProgress(); // the template download; the test brings what it needs below
        iface->m_on = 1;
        iface->DoCommand(cmdOnOff);
        CQrvProject* p = iface->GetProject();
        EXPECT_NE(nullptr, p);
        if (!p)
            return CString();
        // What a template download would bring: the menu tree and the worksheet.
        CQrvMemNode* tree = SysTree();
        ProjDBaseGet()->MenuTreeStore(p->GetProjDBID(), p->GetProjDBID(), tree, 0);
        tree->DeleteDocument();
        p->LoadMenuTree();
        CQrvSheet* sheet = MakeSheet(p, "W1", "Doors");
        auto* w = new CQrvPropDefn;
        w->DefID = "w";
        w->Name = "Width";
        w->DefValue = "30";
        sheet->PropDefnAdd(w);
        ProjDBaseGet()->SheetPut(sheet);

        ui.dialogAs<CQrvDlgEntPgSel>(539, "Select Entity Assignment Pages",
                                    [](CQrvDlgEntPgSel& d) { vt::testing::SubmitPages(d, -1); });
        EXPECT_EQ(1, iface->OnEntityAdd(door, TRUE));
        EXPECT_TRUE(iface->IsEntityAssigned("D1")) << "pending";
        return iface->GetDwgDBID();
    }
};

TEST_F(MainRoad, AnEntityAssignedAndSavedIsThereWhenTheDrawingIsOpenedAgain)
{
    CFactory* drawing = NewDrawing("C:\\plans\\ground.dwg");
    auto door = MakeEntity("D1", "DOOR", {{"W", "36"}});
    const CString dwgId = SwitchOnAndAssign(drawing, door.get());
    ASSERT_FALSE(dwgId.IsEmpty());
    CQrvInterfaceX* iface = drawings.back().get();
    CQrvDBaseProj* db = ProjDBaseGet();
    EXPECT_FALSE(db->EntityAsnExists(dwgId, "D1")) << "nothing stored before the save";

    iface->OnDwgSave("C:\\plans\\ground.dwg");
    EXPECT_TRUE(iface->GetProject()->IsSaved());
    CQrvDwgInfo dwg;
    ASSERT_TRUE(db->DwgGet(dwgId, &dwg));
    EXPECT_EQ("C:\\plans\\ground.dwg", dwg.Pathname.str());
    CQrvEntityAsnArray asns;
    db->EntityAsnFind(dwgId, "D1", nullptr, asns);
    ASSERT_EQ(1, asns.GetSize());
    CQrvSheetPage page;
    ASSERT_TRUE(db->PageGet(asns[0]->PageDBID, &page));
    EXPECT_EQ("36", page.ValueGet("w").str()) << "the page took the door's width";
    EXPECT_EQ(QRV_PAGE_ENTASN, page.Create);
    EntityAsnArrayFree(asns);

    CloseDrawing(iface);
    EXPECT_EQ(0, ProjMgrGet()->Projects().GetSize()) << "the project went with its last drawing";
    CQrvInterfaceX* again = OpenDrawing(drawing);
    ASSERT_NE(nullptr, again->GetProject()) << "attached from the id kept in the drawing";
    EXPECT_EQ(dwgId, again->GetDwgDBID());
    EXPECT_TRUE(again->IsEntityAssigned("D1"));
}

TEST_F(MainRoad, ADrawingClosedWithoutSavingLeavesNothingBehind)
{
    CFactory* drawing = NewDrawing("C:\\plans\\ground.dwg");
    auto door = MakeEntity("D1", "DOOR", {{"W", "36"}});
    const CString dwgId = SwitchOnAndAssign(drawing, door.get());
    ASSERT_FALSE(dwgId.IsEmpty());
    CloseDrawing(drawings.back().get());

    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvDwgInfo dwg;
    EXPECT_FALSE(db->DwgGet(dwgId, &dwg));
    EXPECT_FALSE(db->EntityAsnExists(dwgId, "D1"));
    CQrvEntityAsnArray asns;
    db->EntityAsnListGet(dwgId, asns);
    EXPECT_EQ(0, asns.GetSize());

    // The host never saved the file: the drawing the user opens again carries no id.
    CQrvInterfaceX* again = OpenDrawing(NewDrawing("C:\\plans\\ground.dwg"));
    EXPECT_EQ(nullptr, again->GetProject());
}

} // namespace

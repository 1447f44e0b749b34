// CQrvProjectXRef_test.cpp: an external reference's drawing from another project: refused for
// the same project, a deleted project or another system; the dialog's choices; pages and
// assignments carried over by group (copied, combined by name, or made from the entity seen
// through the reference), the pending changes recorded, and the command-line report. Also
// the specification preview's refusal.
#include "coordination/CQrvProject.h"

#include <gtest/gtest.h>

#include "coordination/CQrvTrx.h"
#include "coordination/tests/CoordFixture.h"
#include "coordination/tests/EntityDrawing.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvPropDefn.h"
#include "ui/CQrvDlgXRef.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"

using namespace vt::testing;

namespace {

// Sets up two projects on the same system: "Tower", whose drawing is the host, and "50", which
// owns the referenced drawing 50-2. Tests then attach that drawing under the block name "BR" and
// look at the pages, the pending transactions and the printed report.
class XRef : public CoordFixture {
protected:
    // These are plain pointers for convenience. The drawing and its interface are kept by the
    // fixture's lists, and the project comes from MakeProject.
    CQrvProject* p = nullptr;
    CQrvSheet* w1 = nullptr;
    CQrvInterfaceX* host = nullptr;
    EntityDrawing* dwg = nullptr;

    void SetUp() override
    {
        CoordFixture::SetUp();
        p = MakeProject("Tower", "T-1", "ARCH");
        MakeTree(p);
        w1 = MakeSheet(p, "W1", "Doors");
        // The property MARK supplies the page name: a page whose MARK value is "A" is later found
        // by that name. The worksheet is stored after the property is added, so the database
        // record has it too.
        auto* d = new CQrvPropDefn;
        d->DefID = "MARK";
        d->Name = "Mark";
        d->Mutability = QRV_MU_REQD;
        w1->PropDefnAdd(d);
        ProjDBaseGet()->SheetPut(w1);

        dwg = new EntityDrawing("C:\\host.dwg");
        factories.emplace_back(dwg);
        drawings.push_back(std::make_unique<CQrvInterfaceX>(dwg));
        host = drawings.back().get();
        host->m_project = p;
        p->AddInterface(host);
        // The drawing's id is set by hand to the project's id followed by "-9". Ids are built by
        // prefix, so the part before the dash tells which project a drawing belongs to.
        host->SetDwgDBID((p->GetProjDBID() + "-9").GetString());

        // The other project "50" (same system): page 50-1-1 "A" with entities E1, E2 of the
        // referenced drawing 50-2, and E3 on page 2, whose record is gone.
        CQrvProjInfo other;
        other.ProjDBID = "50";
        other.ProjNum = "O-1";
        other.ProjName = "Annex";
        other.ActvSys = "ARCH";
        ProjDBaseGet()->ProjPut(&other);
        CQrvSheetPage old;
        old.PageDBIDSet("50-1-1");
        old.SheetID = "W1";
        old.Create = QRV_PAGE_CATALOG;
        old.PropValGetAdd("MARK", TRUE)->Value = "A";
        ProjDBaseGet()->PagePut(&old);
        // E1 and E2 share page 50-1-1, which makes one group of two. E3 refers to 50-1-2, for
        // which no page is stored, so it forms a second group that cannot be copied.
        for (const char* e : {"E1", "E2"})
            OldAsn("50-1-1", e);
        OldAsn("50-1-2", "E3");
    }
    void OldAsn(const char* pageDBID, const char* handle)
    {
        CQrvEntityAsn asn;
        asn.PageSet(pageDBID);
        asn.SheetID = "W1";
        asn.DwgDBID = "50-2";
        asn.EntInstID = handle;
        asn.EntMapID = "DOOR";
        ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));
    }
    void Dialog(int choice, BOOL combine)
    {
        // The steps are queued and run when the dialog opens, after this function has returned.
        // The lambda therefore captures choice and combine by value.
        ui.dialogAs<CQrvDlgXRef>(537, "XREF Drawing from Another Project", [=](CQrvDlgXRef& d) {
            EXPECT_EQ("Annex", d.m_project.str());
            // Button 5095 stands for carrying the pages over and 5086 for declining. The combine
            // box is set after the choice and before OK, so the values read on closing are the
            // ones asked for.
            d.SendDlgItemMessage(choice == 1 ? 5095 : 5086, BM_CLICK);
            d.CheckDlgButton(5087, combine ? BST_CHECKED : BST_UNCHECKED);
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
    }
    // The host drawing's assignments on the page, as pending transactions, in order.
    std::vector<std::string> PendingAsns()
    {
        std::vector<std::string> out;
        CQrvTrxMgr* mgr = p->GetTrxMgr();
        // The transactions of a project are of several kinds in one list. The cast picks out the
        // entity assignments and keeps their order, which the tests compare.
        for (INT_PTR i = 0; i < mgr->GetCount(); ++i) {
            if (auto* t = dynamic_cast<CQrvTrxEntityAsn*>(mgr->GetAt(i)))
                out.push_back(t->m_asn.DwgDBID.str() + " " + t->m_asn.EntInstID.str() + " " + t->m_asn.PageDBID.str());
        }
        return out;
    }
    int PendingPages()
    {
        int n = 0;
        for (INT_PTR i = 0; i < p->GetTrxMgr()->GetCount(); ++i)
            n += dynamic_cast<CQrvTrxPageAddUpd*>(p->GetTrxMgr()->GetAt(i)) ? 1 : 0;
        return n;
    }
    // Stores a mapping for "DOOR" that fills the worksheet property "Mark" from the entity
    // attribute TAG. With it, an entity with TAG "Z9" can be given a page named "Z9" when its old
    // page cannot be read.
    void OpenMaps()
    {
        ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        CQrvEntMap map;
        map.MapID = "DOOR";
        auto* wks = new CQrvEntMapWks;
        wks->WksID = "W1";
        auto* prop = new CQrvEntMapProp;
        prop->QrvID = "Mark";
        prop->CadID = "TAG";
        wks->Props.Add(prop);
        map.WksAdd(wks);
        ASSERT_TRUE(EntMapFileGet()->MapPut(&map));
    }
};

} // namespace

TEST_F(XRef, RefusedWithoutADialog)
{
    CQrvProjInfo mech;
    mech.ProjDBID = "60";
    mech.ProjNum = "M-1";
    mech.ActvSys = "MECH";
    ProjDBaseGet()->ProjPut(&mech);
    // The id ends in "-3" but starts with this project's own id, and that prefix alone makes the
    // call return 0. No message box is expected here.
    const std::string own = p->GetProjDBID().str() + "-3";
    EXPECT_EQ(0, p->OnXRefAttach(host, "BR", own.c_str())) << "the same project: silently nothing";
    ui.messageBox("The XREF drawing references a deleted project (77)", IDOK);
    EXPECT_EQ(0, p->OnXRefAttach(host, "BR", "77-1"));
    ui.messageBox("The XREF drawing references a project (60)\n with an active system (MECH) different from this "
                  "project's (ARCH)",
                  IDOK);
    // Project 60 exists, so it passes the deleted check and fails on the system instead: MECH
    // against ARCH. No dialog is expected in any of the three cases.
    EXPECT_EQ(0, p->OnXRefAttach(host, "BR", "60-1"));
    EXPECT_TRUE(p->IsSaved());
}

TEST_F(XRef, DialogDeclinedOrDismissed)
{
    Dialog(0, FALSE);
    EXPECT_EQ(0, p->OnXRefAttach(host, "BR", "50-2"));
    CString stored;
    EXPECT_TRUE(PrefsGet()->Read("XRefTransfer", stored));
    EXPECT_EQ("0", stored.str()) << "the answer is the next default";
    ui.dialogAs<CQrvDlgXRef>(537, "", [](CQrvDlgXRef& d) {
        EXPECT_EQ(BST_CHECKED, d.IsDlgButtonChecked(5086));
        // The opposite button is pressed before cancelling. The stored answer still reads "0"
        // afterwards, which proves that cancel discards the change and not merely that nothing was
        // changed.
        d.SendDlgItemMessage(5095, BM_CLICK);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(0, p->OnXRefAttach(host, "BR", "50-2"));
    EXPECT_TRUE(PrefsGet()->Read("XRefTransfer", stored));
    EXPECT_EQ("0", stored.str()) << "a cancelled dialog stores nothing";
    EXPECT_TRUE(p->IsSaved());
}

TEST_F(XRef, PagesCopiedByGroup)
{
    OpenMaps();
    // Entities seen through the reference have the block name and "|" before their handle. Handle
    // E3 of the old project is therefore looked up as "BR|E3" in the host drawing.
    dwg->Entity("BR|E3", "DOOR", {{"TAG", "Z9"}});
    Dialog(1, FALSE);
    const int before = w1->PageCount();
    // The result counts entities, not pages: two from the copied group and one from the group with
    // the new page.
    EXPECT_EQ(3, p->OnXRefAttach(host, "BR", "50-2"));

    ASSERT_EQ(before + 2, w1->PageCount()) << "a copy of page A and a page made from E3";
    CQrvSheetPage* copy = w1->PageFindByName("A", FALSE);
    ASSERT_NE(nullptr, copy);
    CQrvSheetPage* made = w1->PageFindByName("Z9", FALSE);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(QRV_PAGE_ENTASN, made->Create);
    const std::string dwgId = host->GetDwgDBID().str();
    // New assignments carry the host drawing's id and the prefixed handle, and point to pages of
    // this project. They wait as transactions next to the two page additions.
    EXPECT_EQ((std::vector<std::string>{dwgId + " BR|E1 " + copy->PageDBID.str(), dwgId + " BR|E2 " + copy->PageDBID.str(),
                                        dwgId + " BR|E3 " + made->PageDBID.str()}),
              PendingAsns());
    EXPECT_EQ(2, PendingPages());
    EXPECT_EQ(2, copy->EntityAsns.GetSize());
    EXPECT_EQ("Sheet \"Doors\", page \"A\" being copied from old project, 2 entities assigned\n"
              "Sheet \"Doors\", page 2 missing in old project, new page created, 1 entities assigned\n",
              dwg->printed);
    EXPECT_EQ(2, p->FindMenuNode("W1")->PageCnt) << "live counts";

    CQrvEntityAsnArray old;
    ProjDBaseGet()->EntityAsnListGet("50-2", old);
    EXPECT_EQ(3, old.GetSize()) << "the old project's records are not changed";
    EntityAsnArrayFree(old);
}

TEST_F(XRef, CombinedWithALivePageOfTheSameName)
{
    // A live page named "A" is made before the attach, so the group from the old page "A" has
    // something to join when combining is on.
    CQrvSheetPage* a = w1->PageNew(QRV_PAGE_MANUAL);
    a->PropValGetAdd("MARK", TRUE)->Value = "A";
    w1->PageResort(0, "");
    OpenMaps();
    Dialog(1, TRUE);
    const int before = w1->PageCount();
    // This time the host drawing holds no "BR|E3", so the mapping has no attributes to work from.
    // That group is skipped and the count is 2.
    EXPECT_EQ(2, p->OnXRefAttach(host, "BR", "50-2")) << "E3's page is gone and no mapping finds it";
    EXPECT_EQ(before, w1->PageCount()) << "no page created";
    // Joining an existing page needs no page transaction; the two assignments are all that is
    // pending, and the report says the page exists.
    EXPECT_EQ(0, PendingPages());
    const std::string dwgId = host->GetDwgDBID().str();
    EXPECT_EQ((std::vector<std::string>{dwgId + " BR|E1 " + a->PageDBID.str(), dwgId + " BR|E2 " + a->PageDBID.str()}),
              PendingAsns());
    EXPECT_EQ("Sheet \"Doors\", page \"A\" exists in new project, 2 entities assigned\n", dwg->printed);
}

TEST_F(XRef, PreviewRefusedWhenTheProjectInformationStaysIncomplete)
{
    CQrvProjInfo info = *p->GetProjInfo();
    // An empty project number makes the information incomplete. The preview then asks for it in
    // the project dialog, the test cancels that dialog, and the preview stops before opening its
    // window.
    info.ProjNum.Empty();
    p->SetProjInfo(&info);
    ui.messageBox("You must complete the project information", IDOK);
    ui.dialogAs<CQrvDlgProject>(518, "Project Information", CancelProject);
    p->PreviewSpec("W1");
    EXPECT_EQ(0, p->Windows().GetSize()) << "no window";
}

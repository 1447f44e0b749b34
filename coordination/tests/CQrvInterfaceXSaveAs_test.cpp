// CQrvInterfaceXSaveAs_test.cpp: a drawing saved under a new name with its information copied
// into both files: within the project (the previous file gets a new id and copies of the
// pages, the open drawing keeps its id and its changes are written) and into another project
// (the open drawing takes the copies under a new id there, its pending changes follow the
// copies, and a change whose page was not copied stays pending under the old id). Every copy
// is a page of its own, with a GUID of its own.
#include "coordination/CQrvInterfaceX.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "coordination/CQrvDlgAttCopy.h"
#include "coordination/CQrvDlgDwgSaveAs.h"
#include "coordination/CQrvTrx.h"
#include "coordination/tests/CoordFixture.h"
#include "coordination/tests/DwgFileStore.h"
#include "datastore/CQrvDCursor.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvPropDefn.h"
#include "foundation/SysGuid.h"

using namespace vt::testing;

namespace {

class SaveAsCopy : public CoordFixture {
protected:
    DwgFileStore store;
    CQrvProject* p = nullptr;
    CQrvSheet* w1 = nullptr;
    CQrvInterfaceX* iface = nullptr;
    CString oldId;
    CString originalGuid; // of the drawing's stored page

    // Project "Tower" with W1 (naming definition, an attachment) whose page 1 holds the
    // drawing's entity 1F, stored; the drawing C:\a.dwg saved once and carrying its id.
    void SetUp() override
    {
        CoordFixture::SetUp();
        p = MakeProject();
        w1 = MakeSheet(p, "W1", "Doors");
        auto* d = new CQrvPropDefn;
        d->DefID = "MARK";
        d->Name = "Mark";
        d->Mutability = QRV_MU_REQD;
        w1->PropDefnAdd(d);
        w1->AttachAdd("Z:\\specs\\w1.pdf");
        ProjDBaseGet()->SheetPut(w1);
        iface = Attach(p, "C:\\a.dwg");
        iface->OnDwgSave("C:\\a.dwg");
        oldId = iface->GetDwgDBID();
        store.files["C:\\a.dwg"][kQrvDwgDBIDKey] = oldId.str();

        CQrvSheetPage* page = w1->PageNew(QRV_PAGE_MANUAL);
        page->PropValGetAdd("MARK", TRUE)->Value = "A";
        CreateGuidString(page->PageGUID);
        originalGuid = page->PageGUID;
        ProjDBaseGet()->PagePut(page);
        CQrvEntityAsn asn = Asn(page->PageDBID, "1F");
        ProjDBaseGet()->EntityAsnPut(&asn);
        page->EntityAsnAdd(&asn);
    }

    CQrvEntityAsn Asn(const char* pageDBID, const char* handle)
    {
        CQrvEntityAsn asn;
        asn.PageSet(pageDBID);
        asn.SheetID = "W1";
        asn.DwgDBID = oldId;
        asn.EntInstID = handle;
        asn.EntMapID = "DOOR";
        return asn;
    }
    void Pending(const char* pageDBID, const char* handle)
    {
        CQrvEntityAsn asn = Asn(pageDBID, handle);
        p->AddTrx(new CQrvTrxEntityAsn(p, &asn));
    }
    void ChooseCopy(bool otherProject)
    {
        ui.dialogAs<CQrvDlgDwgSaveAs>(532, "Saving a drawing with a different name", [=](CQrvDlgDwgSaveAs& d) {
            d.SendDlgItemMessage(IDC_SAVEAS_COPY, BM_CLICK);
            if (otherProject)
                d.SendDlgItemMessage(IDC_SAVEAS_OTHERPROJ, BM_CLICK);
            d.SendDlgItemMessage(IDOK, BM_CLICK);
        });
    }
    std::string StoredPath(const CString& id)
    {
        CQrvDwgInfo dwg;
        return ProjDBaseGet()->DwgGet(id, &dwg) ? dwg.Pathname.str() : std::string("(none)");
    }
    // The GUID of every stored page of the projects, by page id; each GUID must belong to one
    // page only.
    std::map<std::string, std::string> StoredGuids(const std::vector<CString>& projects)
    {
        std::map<std::string, std::string> out;
        std::set<std::string> seen;
        for (const CString& project : projects) {
            CQrvDCursor* cursor = nullptr;
            while (CQrvSheetPage* page = ProjDBaseGet()->SheetPageNext(project, cursor)) {
                out[page->PageDBID.str()] = page->PageGUID.str();
                EXPECT_TRUE(seen.insert(page->PageGUID.str()).second) << page->PageDBID.str() << " repeats a GUID";
                delete page;
            }
        }
        return out;
    }
    // The drawing's stored assignments as "handle@page", in key order.
    std::vector<std::string> StoredAsns(const CString& dwgId)
    {
        CQrvEntityAsnArray asns;
        ProjDBaseGet()->EntityAsnListGet(dwgId, asns);
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < asns.GetSize(); ++i)
            out.push_back(asns[i]->EntInstID.str() + "@" + asns[i]->PageDBID.str());
        EntityAsnArrayFree(asns);
        return out;
    }
};

} // namespace

TEST_F(SaveAsCopy, WithinTheProject)
{
    const CString sheetDBID = w1->SheetDBID;
    Pending((sheetDBID + "-1").GetString(), "2B");
    ChooseCopy(false); // and no attachment dialog
    iface->OnDwgSave("C:\\b.dwg");

    CQrvProjInfo info;
    ASSERT_TRUE(ProjDBaseGet()->ProjGet(p->GetProjDBID(), &info));
    const std::string newId = p->GetProjDBID().str() + "-" + std::to_string(info.LastSubID);
    EXPECT_EQ(oldId, iface->GetDwgDBID()) << "the open drawing keeps its id";
    EXPECT_EQ(newId, store.Get("C:\\a.dwg", kQrvDwgDBIDKey)) << "the previous file gets the new one";
    EXPECT_EQ("C:\\b.dwg", StoredPath(oldId));
    EXPECT_EQ("C:\\a.dwg", StoredPath(newId.c_str()));
    EXPECT_EQ("C:\\b.dwg", iface->m_dwgPath.str());
    EXPECT_EQ(p, iface->GetProject());
    EXPECT_TRUE(p->IsSaved()) << "the drawing's changes are written under its id";
    const std::string page1 = (sheetDBID + "-1").str();
    const std::string page2 = (sheetDBID + "-2").str();
    EXPECT_EQ((std::vector<std::string>{"1F@" + page1, "2B@" + page1}), StoredAsns(oldId));
    EXPECT_EQ((std::vector<std::string>{"1F@" + page2}), StoredAsns(newId.c_str()))
        << "the copy holds the assignments as last saved";
    CQrvSheetPage copy;
    ASSERT_TRUE(ProjDBaseGet()->PageGet(page2.c_str(), &copy));
    EXPECT_EQ("2", copy.ValueGet("MARK").str()) << "named by its number";
    const auto guids = StoredGuids({p->GetProjDBID()});
    EXPECT_EQ(2u, guids.size());
    EXPECT_EQ(originalGuid.str(), guids.at(page1)) << "the original keeps its GUID";
}

TEST_F(SaveAsCopy, IntoAnotherProject)
{
    CQrvProject* target = MakeProject("Annex", "A-1");
    const CString sheetDBID = w1->SheetDBID;
    Pending((sheetDBID + "-1").GetString(), "2B"); // its page is copied
    Pending((sheetDBID + "-99").GetString(), "3C"); // its page is not in the drawing's copy
    // A page made since the last save, then an entity assigned to it.
    CQrvSheetPage* fresh = w1->PageNew(QRV_PAGE_ENTASN);
    fresh->PropValGetAdd("MARK", TRUE)->Value = "N";
    fresh->DwgAdd(oldId);
    p->AddTrx(new CQrvTrxPageAddUpd(p, fresh, oldId, 0, 1));
    Pending(fresh->PageDBID, "4D");

    ChooseCopy(true);
    ui.dialogAs<CQrvDlgProjSelCpy>(533, "", [&](CQrvDlgProjSelCpy& d) {
        EXPECT_EQ(p, d.m_current);
        ChooseProject(d, 0, std::atoi(target->GetProjDBID()));
    });
    ui.dialogAs<CQrvDlgAttCopy>(531, "Attachment Copying", [](CQrvDlgAttCopy& d) {
        d.SendDlgItemMessage(IDC_ATTCOPY_NAME, BM_CLICK);
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    iface->OnDwgSave("C:\\b.dwg");

    const CString newId = iface->GetDwgDBID();
    EXPECT_EQ(0, newId.Find(target->GetProjDBID() + "-")) << newId.str();
    CString carried;
    ASSERT_TRUE(iface->ReadDwgDBID(carried));
    EXPECT_EQ(newId, carried) << "the open drawing (the new file) carries the new id";
    EXPECT_EQ(target, iface->GetProject());
    EXPECT_EQ(iface, target->FindInterface(newId));
    EXPECT_EQ(nullptr, p->FindInterface(oldId));
    EXPECT_EQ("C:\\b.dwg", StoredPath(newId));
    EXPECT_EQ("C:\\a.dwg", StoredPath(oldId));
    EXPECT_EQ(0, store.opened.count("C:\\a.dwg")) << "the previous file keeps its id";
    CQrvProjInfo stored;
    ASSERT_TRUE(ProjDBaseGet()->ProjGet(target->GetProjDBID(), &stored));
    EXPECT_EQ(stored.LastSubID, target->GetProjInfo()->LastSubID)
        << "the open target hands out no sub-id the copy took";

    // W1 is new in the target: its pages number from 1; the copy of page 1 is page 1, the
    // fresh page the next one.
    std::unique_ptr<CQrvSheet> tw1(ProjDBaseGet()->SheetGet(target->GetProjDBID(), "W1"));
    ASSERT_TRUE(tw1);
    ASSERT_EQ(1, tw1->Attach.GetSize());
    EXPECT_EQ("Z:\\specs\\w1.pdf", tw1->Attach[0].str());
    const std::string t1 = (tw1->SheetDBID + "-1").str();
    const std::string t2 = (tw1->SheetDBID + "-2").str();
    EXPECT_EQ((std::vector<std::string>{"1F@" + t1, "2B@" + t1, "4D@" + t2}), StoredAsns(newId));
    CQrvSheetPage page;
    ASSERT_TRUE(ProjDBaseGet()->PageGet(t2.c_str(), &page)) << "the fresh page, written in the target";
    EXPECT_EQ("2", page.ValueGet("MARK").str());

    ASSERT_EQ(1, p->GetTrxMgr()->GetCount()) << "only the change whose page has no copy stays";
    auto* left = dynamic_cast<CQrvTrxEntityAsn*>(p->GetTrxMgr()->GetAt(0));
    ASSERT_NE(nullptr, left);
    EXPECT_EQ("3C", left->m_asn.EntInstID.str());
    EXPECT_EQ(oldId, left->m_asn.DwgDBID);
    EXPECT_EQ((std::vector<std::string>{"1F@" + (sheetDBID + "-1").str()}), StoredAsns(oldId));
    const auto guids = StoredGuids({p->GetProjDBID(), target->GetProjDBID()});
    EXPECT_EQ(3u, guids.size()) << "the original and two pages in the target";
    EXPECT_EQ(originalGuid.str(), guids.at((sheetDBID + "-1").str())) << "the original keeps its GUID";
}

TEST_F(SaveAsCopy, NoProjectChosenChangesNothing)
{
    ChooseCopy(true);
    ui.dialogAs<CQrvDlgProjSelCpy>(533, "", [](CQrvDlgProjSelCpy& d) { ChooseProject(d, -1); });
    iface->OnDwgSave("C:\\b.dwg");
    EXPECT_EQ(oldId, iface->GetDwgDBID());
    EXPECT_EQ(p, iface->GetProject());
    EXPECT_EQ("C:\\a.dwg", StoredPath(oldId));
}

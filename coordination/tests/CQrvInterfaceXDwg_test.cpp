// CQrvInterfaceXDwg_test.cpp: the drawing's open, close and save hooks: which drawings attach
// and which lose their id, the file-name conflict, the refresh on open, the first save of a
// new drawing, saves under another name, refused writes told once, and the upload after a save.
#include "coordination/CQrvInterfaceX.h"

#include <gtest/gtest.h>

#include "coordination/CQrvDlgDwgSaveAs.h"
#include "coordination/CQrvTrx.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "testing/DrawingStore.h"
#include "ui/CQrvDlgDwgFile.h"

namespace {

using vt::testing::CoordFixture;
using vt::testing::DrawingStore;
using vt::testing::RecordingDrawing;

// A change whose first write is refused.
class RefusedOnce : public CQrvTrx {
public:
    RefusedOnce(CQrvProject* p, const char* dwg) : CQrvTrx(p, dwg) {}
    BOOL Apply(const char* dwg) override { return m_tries++ ? CQrvTrx::Apply(dwg) : FALSE; }
    void Trace() override {}
    int m_tries = 0;
};

class Hooks : public CoordFixture {
protected:
    void SetUp() override
    {
        CoordFixture::SetUp();
        UserReady();
    }
    // A drawing opened in the host, carrying the id (when given), with an interface that has
    // not been told of the opening yet.
    CQrvInterfaceX* Opened(const char* name, const char* dwgDBID)
    {
        auto* f = new RecordingDrawing(name);
        if (dwgDBID)
            f->DataSet(kQrvDwgDBIDKey, dwgDBID);
        factories.emplace_back(f);
        drawings.push_back(std::make_unique<CQrvInterfaceX>(f));
        f->states.clear();
        return drawings.back().get();
    }
    void PutDwg(const char* id, const char* path)
    {
        CQrvDwgInfo dwg;
        dwg.DwgDBID = id;
        dwg.Pathname = path;
        ASSERT_TRUE(ProjDBaseGet()->DwgPut(&dwg));
    }
    std::string StoredPath(const char* id)
    {
        CQrvDwgInfo dwg;
        return ProjDBaseGet()->DwgGet(id, &dwg) ? dwg.Pathname.str() : std::string("(none)");
    }
    bool Carries(CQrvInterfaceX* iface)
    {
        CString id;
        return iface->ReadDwgDBID(id) != FALSE;
    }
    // A project with a drawing record "<proj>-1" at C:\a.dwg, unloaded again.
    CString StoredDrawing(const char* path = "C:\\a.dwg")
    {
        CQrvProject* p = MakeProject();
        const CString projId = p->GetProjDBID();
        const CString id = projId + "-1";
        PutDwg(id, path);
        ProjMgrGet()->UnloadProject(projId);
        return id;
    }
};

TEST_F(Hooks, ADrawingWithoutAnIdIsNotManagedAndNoPortalIsAsked)
{
    NoUser(); // a user check would show the user information dialog, which nobody expects
    CQrvInterfaceX* iface = Opened("C:\\a.dwg", nullptr);
    EXPECT_FALSE(iface->OnDwgOpen(nullptr));
    EXPECT_EQ(nullptr, iface->GetProject());
}

TEST_F(Hooks, AFailedUserCheckLeavesTheDrawingItsId)
{
    const CString id = StoredDrawing();
    NoUser();
    CancelUserDialog();
    CQrvInterfaceX* iface = Opened("C:\\a.dwg", id);
    EXPECT_FALSE(iface->OnDwgOpen(nullptr));
    EXPECT_TRUE(Carries(iface));
    EXPECT_EQ("", iface->GetDwgDBID().str());
}

TEST_F(Hooks, AMissingRecordOrProjectTakesTheIdAway)
{
    const CString id = StoredDrawing();
    PutDwg("77-1", "C:\\b.dwg"); // a drawing of a project that is gone
    struct Case {
        const char* name;
        CString id;
        const char* path;
        std::string message;
    } cases[] = {
        {"record deleted", id + "9", "C:\\a.dwg",
         "The QRV information for this drawing\n (" + (id + "9").str() + ") has been deleted."},
        {"project deleted", "77-1", "C:\\b.dwg", "The project this drawing was\nassociated has been deleted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQrvInterfaceX* iface = Opened(c.path, c.id);
        ui.messageBox(c.message, IDOK);
        EXPECT_FALSE(iface->OnDwgOpen(nullptr));
        EXPECT_FALSE(Carries(iface));
        EXPECT_EQ(nullptr, iface->GetProject());
        EXPECT_FALSE(iface->OnDwgOpen(nullptr)) << "asked once";
    }
}

TEST_F(Hooks, OpeningAttachesToTheProjectOnce)
{
    const CString id = StoredDrawing();
    CQrvInterfaceX* iface = Opened("C:\\a.dwg", id);
    EXPECT_TRUE(iface->OnDwgOpen(nullptr));
    ASSERT_NE(nullptr, iface->GetProject());
    EXPECT_EQ(id, iface->GetDwgDBID());
    EXPECT_EQ(iface, iface->GetProject()->FindInterface(id));
    EXPECT_EQ(0, iface->m_newDwg);
    EXPECT_TRUE(iface->OnDwgOpen(nullptr)) << "answers at once";
}

TEST_F(Hooks, AConflictingFileNameAsksTheUser)
{
    struct Case {
        const char* name;
        int option; // -1: dismissed (Escape, with "moved" preselected: no answer all the same)
        BOOL attached;
        bool keepsId;
        const char* recordPath;
    } cases[] = {
        {"moved", 0, TRUE, true, "C:\\new.dwg"},
        {"a copy", 1, FALSE, false, "C:\\a.dwg"},
        {"dismissed", -1, FALSE, true, "C:\\a.dwg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString id = StoredDrawing();
        CQrvInterfaceX* iface = Opened("C:\\new.dwg", id);
        ui.dialogAs<CQrvDlgDwgFile>(523, "Drawing Filename Conflict", [&](CQrvDlgDwgFile& d) {
            EXPECT_EQ("C:\\new.dwg", d.m_thisFile.str());
            EXPECT_EQ("C:\\a.dwg", d.m_otherFile.str());
            if (c.option < 0) {
                d.SendMessage(WM_COMMAND, IDCANCEL, 0);
                return;
            }
            d.SendDlgItemMessage(c.option == 0 ? 5052 : 5054, BM_CLICK);
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(c.attached, iface->OnDwgOpen(nullptr));
        EXPECT_EQ(c.keepsId, Carries(iface));
        EXPECT_EQ(c.recordPath, StoredPath(id));
        EXPECT_EQ(c.attached, iface->OnDwgOpen(nullptr)) << "a second open answers whether it is attached";
        drawings.clear();
        ProjMgrFree();
    }
}

TEST_F(Hooks, AGivenIdRenamesTheDrawingToItsRecord)
{
    const CString id = StoredDrawing("C:\\a.dwg");
    CQrvInterfaceX* iface = Opened("Drawing1", nullptr);
    EXPECT_TRUE(iface->OnDwgOpen(id));
    CString name;
    iface->m_factory->GetName(name);
    EXPECT_EQ("C:\\a.dwg", name.str());
    EXPECT_EQ("C:\\a.dwg", iface->m_dwgPath.str());
}

TEST_F(Hooks, TheRefreshOnOpenFollowsItsPreference)
{
    // The portal's project 1001 holds a door and a window page.
    WebQueFree();
    PortalDiscovered();
    for (int refresh : {0, 1}) {
        SCOPED_TRACE(refresh);
        CQrvProject* p = MakeProject("Harbour offices", "1001");
        const CString projId = p->GetProjDBID();
        const CString id = projId + "-1";
        PutDwg(id, "C:\\a.dwg");
        ProjMgrGet()->UnloadProject(projId);
        PrefsGet()->WriteBool(kPrefRefrDwgOpen, refresh);
        CQrvInterfaceX* iface = Opened("C:\\a.dwg", id);
        const size_t asked = Requests("projNumber=1001").size();
        if (refresh)
            ExpectProgress();
        EXPECT_TRUE(iface->OnDwgOpen(nullptr));
        EXPECT_EQ(refresh == 1, Requests("projNumber=1001").size() > asked);
        CQrvSheet* doors = iface->GetProject()->GetSheet("N-DOORS");
        ASSERT_EQ(refresh == 1, doors != nullptr);
        if (doors) {
            ASSERT_EQ(1, doors->PageCount());
            EXPECT_EQ("PI-1", doors->PageAt(0)->PageGUID.str());
            EXPECT_NE(nullptr, iface->GetProject()->GetSheet("N-WINDOWS"));
        }
        drawings.clear();
        ProjMgrFree();
    }
}

TEST_F(Hooks, TheFirstSaveOfANewDrawingWritesItsRecordWithTheSavedPath)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* iface = Attach(p, "Drawing1");
    const CString id = iface->GetDwgDBID();
    EXPECT_EQ("(none)", StoredPath(id)) << "nothing before the save";
    iface->OnDwgSave("C:\\plans\\ground.dwg");
    EXPECT_EQ("C:\\plans\\ground.dwg", StoredPath(id));
    EXPECT_EQ(0, iface->m_newDwg);
    EXPECT_TRUE(p->IsSaved());
}

TEST_F(Hooks, TheDrawingAttachedBeforeItsOpenIsNotAskedAgain)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* iface = Attach(p, "C:\\a.dwg");
    EXPECT_TRUE(iface->OnDwgOpen(nullptr)) << "its record waits for the save; no message";
    EXPECT_TRUE(Carries(iface));
}

TEST_F(Hooks, ClosingReleasesOnlyFinishedChanges)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* iface = Attach(p, "C:\\a.dwg");
    iface->OnDwgClose();
    EXPECT_FALSE(p->IsSaved()) << "the unsaved registration stays";
    EXPECT_EQ("(none)", StoredPath(iface->GetDwgDBID()));
}

TEST_F(Hooks, ARefusedWriteIsToldOnceAndWrittenAtTheNextSave)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* iface = Attach(p, "C:\\a.dwg");
    iface->OnDwgSave("C:\\a.dwg");
    p->AddTrx(new RefusedOnce(p, iface->GetDwgDBID()));
    p->AddTrx(new RefusedOnce(p, iface->GetDwgDBID()));
    ui.messageBox("Some changes could not be written to the project database.", IDOK);
    iface->OnDwgSave("C:\\a.dwg");
    EXPECT_EQ(2, p->GetTrxMgr()->GetCount()) << "the refused one and the one after it";
    ui.messageBox("Some changes could not be written to the project database.", IDOK);
    iface->OnDwgSave("C:\\a.dwg");
    EXPECT_EQ(1, p->GetTrxMgr()->GetCount()) << "the second one is refused in its turn";
}

TEST_F(Hooks, SaveUnderANewNameLeavingTheInformationBehind)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* iface = Attach(p, "C:\\a.dwg");
    iface->OnDwgSave("C:\\a.dwg");
    const CString id = iface->GetDwgDBID();
    ui.dialogAs<CQrvDlgDwgSaveAs>(532, "Saving a drawing with a different name", [](CQrvDlgDwgSaveAs& d) {
        CString text;
        d.GetDlgItemText(IDC_SAVEAS_OLDFILE, text);
        EXPECT_EQ("C:\\a.dwg", text.str());
        d.GetDlgItemText(IDC_SAVEAS_NEWFILE, text);
        EXPECT_EQ("C:\\b.dwg", text.str());
        d.SendDlgItemMessage(IDC_SAVEAS_LEAVE, BM_CLICK);
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    RecordingDrawing* f = FactoryOf(iface);
    f->states.clear();
    iface->OnDwgSave("C:\\b.dwg");
    EXPECT_EQ(nullptr, iface->GetProject());
    EXPECT_FALSE(Carries(iface)) << "the new file is not managed";
    EXPECT_EQ(std::vector<std::string>{"0:1:0"}, f->states);
    EXPECT_EQ("C:\\a.dwg", StoredPath(id)) << "the record stays with the old file";
    EXPECT_EQ(nullptr, p->FindInterface(id));
}

TEST_F(Hooks, SaveUnderANewNameMovingTheInformation)
{
    DrawingStore store;
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* iface = Attach(p, "C:\\a.dwg");
    iface->OnDwgSave("C:\\a.dwg");
    const CString id = iface->GetDwgDBID();
    store.Add("C:\\a.dwg", id.str());
    ui.dialogAs<CQrvDlgDwgSaveAs>(532, "Saving a drawing with a different name",
                                  [](CQrvDlgDwgSaveAs& d) {
                                      d.SendDlgItemMessage(IDC_SAVEAS_MOVE, BM_CLICK);
                                      d.SendDlgItemMessage(IDOK, BM_CLICK);
                                  });
    iface->OnDwgSave("C:\\b.dwg");
    EXPECT_EQ(p, iface->GetProject());
    EXPECT_TRUE(Carries(iface));
    EXPECT_EQ("C:\\b.dwg", StoredPath(id));
    EXPECT_EQ("C:\\b.dwg", iface->m_dwgPath.str());
    EXPECT_EQ(0u, store.Find("C:\\a.dwg")->named.count(kQrvDwgDBIDKey)) << "the old file loses its id";
    EXPECT_EQ((std::vector<std::string>{"open C:\\a.dwg", "close C:\\a.dwg"}), store.log);

    // Dismissed: nothing changes.
    ui.dialogAs<CQrvDlgDwgSaveAs>(532, "Saving a drawing with a different name",
                                  [](CQrvDlgDwgSaveAs& d) { d.EndDialog(IDCANCEL); });
    iface->OnDwgSave("C:\\c.dwg");
    EXPECT_EQ("C:\\b.dwg", StoredPath(id));
    EXPECT_EQ(p, iface->GetProject());
}

TEST_F(Hooks, UploadAfterASaveOnlyWhenAskedAndNothingIsPending)
{
    CQrvProject* p = MakeProject();
    CQrvSheet* sheet = MakeSheet(p, "W1", "Doors"); // a worksheet to upload, and no portal known
    sheet->SpecDirty = TRUE;
    ProjDBaseGet()->SheetPut(sheet);
    CQrvInterfaceX* a = Attach(p, "C:\\a.dwg");
    CQrvInterfaceX* b = Attach(p, "C:\\b.dwg");
    a->OnDwgSave("C:\\a.dwg"); // the preference is off: nothing
    PrefsGet()->WriteBool(kPrefUpldDwgSave, 1);
    a->OnDwgSave("C:\\a.dwg"); // b's registration is pending: nothing
    ui.messageBox("Upload to QRV-Online failed", IDOK);
    b->OnDwgSave("C:\\b.dwg");
    EXPECT_TRUE(p->IsSaved()) << "the changes were written before the upload";
}

TEST_F(Hooks, NothingHappensWithoutAProject)
{
    CQrvInterfaceX* iface = Opened("C:\\a.dwg", nullptr);
    iface->OnDwgSave("C:\\b.dwg");
    iface->OnDwgClose();
    // Nothing is asked (the script expects nothing) and no project comes.
    EXPECT_EQ(nullptr, iface->GetProject());
}

} // namespace

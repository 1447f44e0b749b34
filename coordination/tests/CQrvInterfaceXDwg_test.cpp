// CQrvInterfaceXDwg_test.cpp: the drawing's open, close and save hooks: which drawings attach
// and which lose their id, the file-name conflict, the refresh on open, the first save of a
// new drawing, saves under another name, refused writes told once, and the upload after a save.
#include "coordination/CQrvInterfaceX.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>

#include "coordination/CQrvDlgDwgSaveAs.h"
#include "coordination/CQrvTrx.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "platform/win32/path_map.h"
#include "platform/isam/sys.h"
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
         "The QRV information for this drawing\n" + vt::win32::PathForUser("C:\\a.dwg") + " (" + (id + "9").str() +
             ") has been deleted."},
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

// Only a database that was opened and read, and does not hold the drawing, takes its id away.
// A damaged, missing or unreadable project database leaves the drawing its id, also through a
// save, keeps the data manager off for it and says which file could not be read and why; the
// file itself is left as it was, and once it is back the drawing attaches again.
TEST_F(Hooks, AnUnreadableDatabaseLeavesTheDrawingItsId)
{
    const CString id = StoredDrawing();
    const std::string file = dir.file("projects.qrvprj");
    const std::string away = dir.windows("away") + "\\projects.qrvprj";
    ProjMgrFree();
    ProjDBaseFree();
    CQrvDBaseEngineClose();
    const std::string good = vt::testing::ReadFileBytes(file);
    ASSERT_GT(good.size(), 8192u);
    auto random = [](size_t n) {
        std::mt19937 gen(70);
        std::string bytes(n, '\0');
        for (char& c : bytes)
            c = static_cast<char>(gen());
        return bytes;
    };
    // The pages (of the size the file's header gives) that hold the text.
    auto pagesHolding = [&](const std::string& text) {
        const size_t size = (static_cast<unsigned char>(good[16]) << 8) | static_cast<unsigned char>(good[17]);
        std::vector<size_t> pages;
        for (size_t at = good.find(text); at != std::string::npos; at = good.find(text, at + 1))
            if (pages.empty() || pages.back() != at / size * size)
                pages.push_back(at / size * size);
        return std::make_pair(pages, size);
    };
    const char* const damaged = "the file is not a Vellumtide database, or it is damaged";
    const char* const converting = "from version \"0001\" to version \"0002\"";
    const char* const oldCopy = "projects0001.qrvprj!ProjAlloc";
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::vector<const char*> before; // the open's own messages, when the open already fails
        bool offered;                    // the file dialog is offered (and cancelled)
        std::string told;                // the file named in the message
    } cases[] = {
        {"cut in half", [&] { ASSERT_EQ(0, truncate(file.c_str(), static_cast<off_t>(good.size() / 2))); }, {damaged}, false,
         path},
        {"last page cut", [&] { ASSERT_EQ(0, truncate(file.c_str(), static_cast<off_t>(good.size() - 4096))); }, {damaged},
         false, path},
        {"first page zeroed", [&] { vt::testing::WriteFileBytes(file, std::string(4096, '\0') + good.substr(4096)); },
         {damaged}, false, path},
        // The version cannot be read: the file is taken for one of the first version, whose
        // conversion fails on the damage and puts the file back.
        {"later pages zeroed",
         [&] { vt::testing::WriteFileBytes(file, good.substr(0, 4096) + std::string(good.size() - 4096, '\0')); },
         {converting, oldCopy}, false, path},
        // The file opens; the search for the drawing fails.
        {"the drawing's page zeroed",
         [&] {
             auto [pages, size] = pagesHolding("a.dwg");
             ASSERT_FALSE(pages.empty());
             std::string bytes = good;
             for (size_t at : pages)
                 bytes.replace(at, size, std::string(size, '\0'));
             vt::testing::WriteFileBytes(file, bytes);
         },
         {}, false, path},
        {"random bytes", [&] { vt::testing::WriteFileBytes(file, random(good.size())); }, {damaged}, false, path},
        {"random bytes after the first page",
         [&] { vt::testing::WriteFileBytes(file, good.substr(0, 4096) + random(good.size() - 4096)); }, {converting, oldCopy},
         false, path},
        {"missing", [&] { ASSERT_EQ(0, std::remove(file.c_str())); }, {}, true, path},
        {"network folder away", [&] { PrefsGet()->Write(kPrefDBaseProject, away.c_str()); }, {}, true, away},
        {"a folder in its place",
         [&] {
             ASSERT_EQ(0, std::remove(file.c_str()));
             ASSERT_EQ(0, mkdir(file.c_str(), 0700));
         },
         {"Is a directory"}, false, path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        const std::string damagedBytes = vt::testing::ReadFileBytes(file);
        for (const char* message : c.before)
            ui.messageBox(message, IDOK);
        if (c.offered)
            ui.cancelFileDialog("Open/Create a project information file");
        ui.messageBox("could not be read: ", IDOK);
        CQrvInterfaceX* iface = Opened("C:\\a.dwg", id);
        EXPECT_FALSE(iface->OnDwgOpen(nullptr));
        EXPECT_TRUE(Carries(iface));
        EXPECT_EQ(nullptr, iface->GetProject());
        iface->OnDwgSave("C:\\a.dwg");
        EXPECT_TRUE(Carries(iface)) << "kept through the save";
        EXPECT_FALSE(iface->OnDwgOpen(nullptr)) << "told once";
        const std::vector<vt::testing::UiCall> calls = ui.calls();
        ASSERT_FALSE(calls.empty());
        const std::string told = calls.back().text;
        EXPECT_NE(std::string::npos, told.find("\n" + vt::win32::PathForUser(c.told) + "\n")) << told;
        EXPECT_NE(std::string::npos, told.find("(" + id.str() + ") is kept")) << told;
        EXPECT_EQ(damagedBytes, vt::testing::ReadFileBytes(file)) << "the file is left as it was";

        // Put back from a backup: the drawing is found again.
        drawings.clear();
        ProjMgrFree();
        ProjDBaseFree();
        CQrvDBaseEngineClose();
        rmdir(file.c_str());
        for (const char* log : {"-wal", "-shm", "-journal"})
            std::remove((file + log).c_str()); // a backup brings none of the library's logs
        ASSERT_TRUE(vt::testing::WriteFileBytes(file, good));
        PrefsGet()->Write(kPrefDBaseProject, path.c_str());
        CQrvInterfaceX* again = Opened("C:\\a.dwg", id);
        EXPECT_TRUE(again->OnDwgOpen(nullptr));
        EXPECT_EQ(id, again->GetDwgDBID());
        drawings.clear();
        ProjMgrFree();
        ProjDBaseFree();
        CQrvDBaseEngineClose();
    }
}

// The named project database is missing (its network folder is away) and the user chooses
// another file in its place: that file does not hold the drawings, yet neither the drawing
// opened nor any opened after it loses its id, and the data manager stays off for them. The
// named database stays named unless the user answers yes to using the chosen one from now on;
// once it is back (the next start), the drawings attach to it again.
TEST_F(Hooks, ADatabaseChosenInPlaceOfAMissingOneTakesNoIdAway)
{
    const CString first = StoredDrawing("C:\\a.dwg");
    const CString second = StoredDrawing("C:\\b.dwg");
    drawings.clear();
    ProjMgrFree();
    ProjDBaseFree();
    CQrvDBaseEngineClose();
    const std::string good = vt::testing::ReadFileBytes(dir.file("projects.qrvprj"));
    const std::string away = dir.windows("away") + "\\projects.qrvprj";
    struct Case {
        const char* name;
        std::string chosen;
        int answer;         // to using the chosen file from now on; 0: not asked
        std::string named;  // DBaseProject afterwards
    } cases[] = {
        {"another file, for this session", dir.windows("here.qrvprj"), IDNO, away},
        {"another file, from now on", dir.windows("there.qrvprj"), IDYES, dir.windows("there.qrvprj")},
        {"a new file under the missing name", away, 0, away},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsGet()->Write(kPrefDBaseProject, away.c_str());
        if (c.chosen == away) {
            ASSERT_EQ(0, mkdir(dir.file("away").c_str(), 0700)) << "the folder is back, the file is not";
        }
        ui.fileDialog("Open/Create a project information file", c.chosen);
        if (c.answer)
            ui.messageBox("is missing.\n\nUse\n" + vt::win32::PathForUser(c.chosen) + "\nas the project database from now on?",
                          c.answer);
        for (const CString& id : {first, second}) {
            SCOPED_TRACE(id.str());
            ui.messageBox(std::string(c.chosen == away ? "was made anew: it" : "chosen in its place") +
                              " does not hold this drawing.\nThe QRV information for this drawing (" + id.str() +
                              ") is kept",
                          IDOK);
            CQrvInterfaceX* iface = Opened(id == first ? "C:\\a.dwg" : "C:\\b.dwg", id);
            EXPECT_FALSE(iface->OnDwgOpen(nullptr));
            EXPECT_TRUE(Carries(iface));
            EXPECT_EQ(nullptr, iface->GetProject());
            iface->OnDwgSave(id == first ? "C:\\a.dwg" : "C:\\b.dwg");
            EXPECT_TRUE(Carries(iface)) << "kept through the save";
        }
        EXPECT_EQ(c.chosen, ProjDBaseGet()->DBaseGet()->PathGet().str());
        CString named;
        PrefsGet()->Read(kPrefDBaseProject, named);
        EXPECT_EQ(c.named, named.str());

        // The next start, with the missing database back where it is named.
        drawings.clear();
        ProjMgrFree();
        ProjDBaseFree();
        CQrvDBaseEngineClose();
        if (c.named == away) {
            mkdir(dir.file("away").c_str(), 0700);
            for (const char* log : {"", "-wal", "-shm", "-lock"})
                std::remove((dir.file("away/projects.qrvprj") + log).c_str());
            ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("away/projects.qrvprj"), good));
            CQrvInterfaceX* again = Opened("C:\\a.dwg", first);
            EXPECT_TRUE(again->OnDwgOpen(nullptr));
            EXPECT_EQ(first, again->GetDwgDBID());
            drawings.clear();
            ProjMgrFree();
            ProjDBaseFree();
            CQrvDBaseEngineClose();
        }
        for (const char* log : {"", "-wal", "-shm", "-lock"})
            std::remove((dir.file("away/projects.qrvprj") + log).c_str());
        rmdir(dir.file("away").c_str());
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

// What the host is told after a save: whether the drawing still has changes that are not in
// the project database, and which entities' assignments those are (each once).
TEST_F(Hooks, ChangesASaveCouldNotWriteAreReportedUntilASaveWritesThem)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* iface = Attach(p, "C:\\a.dwg");
    EXPECT_TRUE(iface->HasPendingChanges()) << "the new drawing's record";
    iface->OnDwgSave("C:\\a.dwg");
    EXPECT_FALSE(iface->HasPendingChanges());
    for (const char* handle : {"E1", "E2", "E1"}) {
        CQrvEntityAsn asn;
        asn.DwgDBID = iface->GetDwgDBID();
        asn.EntInstID = handle;
        asn.SheetID = "W1";
        asn.PageSet(iface->GetDwgDBID() + "-1");
        p->AddTrx(new CQrvTrxEntityAsn(p, &asn));
    }
    ui.messageBox("Some changes could not be written to the project database.", IDOK);
    vt::isam::sys::DiskFullSet(true);
    iface->OnDwgSave("C:\\a.dwg");
    vt::isam::sys::DiskFullSet(false);
    EXPECT_TRUE(iface->HasPendingChanges());
    CStringArray entities;
    iface->GetPendingEntities(entities);
    ASSERT_EQ(2, entities.GetSize());
    EXPECT_EQ("E1", entities[0].str());
    EXPECT_EQ("E2", entities[1].str());

    iface->OnDwgSave("C:\\a.dwg");
    EXPECT_FALSE(iface->HasPendingChanges());
    entities.RemoveAll();
    iface->GetPendingEntities(entities);
    EXPECT_EQ(0, entities.GetSize());
    EXPECT_TRUE(ProjDBaseGet()->EntityAsnExists(iface->GetDwgDBID(), "E2"));
}

// While the database is open its changes go to the engine's log beside the file first. After a
// save, a copy of the file alone (as a backup or a copy by hand takes it) holds what the session
// stored: the drawing's record, the page made for it and the assignment the save wrote.
TEST_F(Hooks, AfterASaveTheDatabaseFileAloneHoldsWhatTheSessionStored)
{
    CQrvProject* p = MakeProject();
    ASSERT_NE(nullptr, MakeSheet(p, "W1", "Doors"));
    CQrvInterfaceX* iface = Attach(p, "C:\\a.dwg");
    const CString dwgDBID = iface->GetDwgDBID();
    CString pageDBID;
    ASSERT_TRUE(ProjDBaseGet()->PageDBIDNew(p->GetProjDBID(), "W1", pageDBID));
    CQrvSheetPage page;
    page.PageDBIDSet(pageDBID);
    page.SheetID = "W1";
    page.PropValGetAdd("MARK", TRUE)->Value = "D1";
    ASSERT_TRUE(ProjDBaseGet()->PagePut(&page));
    CQrvEntityAsn asn;
    asn.DwgDBID = dwgDBID;
    asn.EntInstID = "1F";
    asn.SheetID = "W1";
    asn.PageSet(pageDBID);
    p->AddTrx(new CQrvTrxEntityAsn(p, &asn));
    iface->OnDwgSave("C:\\a.dwg");
    ASSERT_FALSE(iface->HasPendingChanges());

    const std::string copy = dir.file("copy.qrvprj");
    ASSERT_TRUE(vt::testing::WriteFileBytes(copy, vt::testing::ReadFileBytes(dir.file("projects.qrvprj"))));
    drawings.clear();
    ProjMgrFree();
    ProjDBaseFree();
    PrefsGet()->Write(kPrefDBaseProject, dir.windows("copy.qrvprj").c_str());
    ASSERT_TRUE(ProjDBaseGet()->IsOpen());
    EXPECT_EQ(dir.windows("copy.qrvprj"), ProjDBaseGet()->DBaseGet()->PathGet().str());
    CQrvDwgInfo dwg;
    EXPECT_TRUE(ProjDBaseGet()->DwgGet(dwgDBID, &dwg)) << "the drawing's record";
    EXPECT_EQ("C:\\a.dwg", dwg.Pathname.str());
    CQrvSheetPage stored;
    EXPECT_TRUE(ProjDBaseGet()->PageGet(pageDBID, &stored)) << "the page";
    EXPECT_TRUE(ProjDBaseGet()->EntityAsnExists(dwgDBID, "1F")) << "the assignment";
}

// The part of a save before the file is written: under the drawing's own name (and at the first
// save of a drawing new to the project) the pending changes are written then, and the hook after
// the write writes them no second time, so that what the file marks is what the database holds.
// Under another name nothing is written before the file; after a save that was not written the
// next save's hook writes the changes itself.
TEST_F(Hooks, ChangesAreWrittenBeforeTheFileWhenTheSaveKeepsTheDrawingsName)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* iface = Attach(p, "C:\\a.dwg");
    const CString dwg = iface->GetDwgDBID();
    auto assign = [&](const char* handle) {
        CQrvEntityAsn asn;
        asn.DwgDBID = dwg;
        asn.EntInstID = handle;
        asn.SheetID = "W1";
        asn.PageSet(dwg + "-1");
        p->AddTrx(new CQrvTrxEntityAsn(p, &asn));
    };
    auto stored = [&](const char* handle) { return ProjDBaseGet()->EntityAsnExists(dwg, handle) != FALSE; };

    assign("E1");
    EXPECT_TRUE(iface->OnDwgSaveBegin("C:\\a.dwg")) << "the first save of a drawing new to the project";
    EXPECT_TRUE(stored("E1")) << "written before the file";
    EXPECT_TRUE(iface->HasPendingChanges()) << "the drawing's record waits for the file";
    iface->OnDwgSave("C:\\a.dwg");
    EXPECT_FALSE(iface->HasPendingChanges());
    EXPECT_EQ("C:\\a.dwg", StoredPath(dwg));

    // Refused before the file: its mark went out taken back, so it is not written after the file.
    assign("E2");
    vt::isam::sys::DiskFullSet(true);
    EXPECT_TRUE(iface->OnDwgSaveBegin("C:\\a.dwg"));
    vt::isam::sys::DiskFullSet(false);
    ui.messageBox("Some changes could not be written to the project database.", IDOK);
    iface->OnDwgSave("C:\\a.dwg");
    EXPECT_FALSE(stored("E2"));
    EXPECT_TRUE(iface->HasPendingChanges());

    EXPECT_FALSE(iface->OnDwgSaveBegin("C:\\b.dwg")) << "under another name";
    EXPECT_FALSE(stored("E2"));
    iface->OnDwgSaveAbort();

    // A save begun and refused, whose file was not written either; the next save writes them.
    vt::isam::sys::DiskFullSet(true);
    EXPECT_TRUE(iface->OnDwgSaveBegin("C:\\a.dwg"));
    vt::isam::sys::DiskFullSet(false);
    iface->OnDwgSaveAbort();
    iface->OnDwgSave("C:\\a.dwg");
    EXPECT_TRUE(stored("E2"));
    EXPECT_FALSE(iface->HasPendingChanges());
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

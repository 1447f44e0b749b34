// CQrvPostWork_test.cpp: a post of many doors and the save that stores it, as the project
// database sees them: the flushes of both do not grow with the doors; the page numbers of a
// post come from one block per worksheet, whose unused numbers go back while no other program
// took numbers since; and a process killed at any moment of a post and its save leaves every
// door with its page and its assignment stored, or neither, in a whole file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "coordination/CQrvTrx.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDTbl.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/RecItems.h"
#include "platform/isam/engine.h"
#include "testing/ChildProcess.h"

namespace {

using vt::testing::CoordFixture;

class PostWork : public CoordFixture {
protected:
    // A project with worksheet W1 and the door map (each door on a new page).
    CQrvProject* DoorProject()
    {
        ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        EXPECT_TRUE(EntMapFileGet()->IsOpen());
        CQrvProject* p = MakeProject();
        MakeTree(p); // W1 "DOOR"
        EXPECT_NE(nullptr, MakeSheet(p, "W1", "Doors"));
        EXPECT_TRUE(MapDoors(QRV_PAGEASN_NEW));
        return p;
    }
    // Posts doors E<first>.. of the drawing as one command does: each on a page of its own,
    // the page numbers taken as one batch. The doors posted.
    static int Post(CQrvProject* p, CQrvInterfaceX* iface, int doors, int first = 0)
    {
        std::unique_ptr<CQrvEntMap> map(EntMapFileGet()->MapGet("DOOR"));
        if (!map)
            return 0;
        CQrvPageNumbersBatch numbers(doors);
        int posted = 0;
        for (int i = first; i < first + doors; ++i) {
            auto door = vt::testing::MakeEntity(("E" + std::to_string(i)).c_str(), "DOOR", {{"W", "36"}});
            door->owner = iface;
            CQrvSheetPageArray pages;
            posted += p->OnEntityAdd(map.get(), door.get(), pages) == 1 ? 1 : 0;
        }
        return posted;
    }
    // The stored worksheet's page counter.
    static int StoredPageLast(CQrvProject* p)
    {
        std::unique_ptr<CQrvSheet> sheet(ProjDBaseGet()->SheetGet(p->GetProjDBID(), "W1"));
        return sheet ? sheet->PageLast : -1;
    }
};

// The flushes of a post and of the save that stores it are the same for 10 doors and for 200,
// each door on a page of its own, and a few in all.
TEST_F(PostWork, FlushesOfAPostAndItsSaveDoNotGrowWithTheDoors)
{
    CQrvProject* p = DoorProject();
    struct Case {
        int doors;
        long post = 0;
        long save = 0;
    } cases[] = {{10}, {200}};
    for (Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.doors) + " doors");
        const std::string name = "C:\\doors-" + std::to_string(c.doors) + ".dwg";
        CQrvInterfaceX* iface = Attach(p, name.c_str());
        long before = vt::isam::FlushCount();
        EXPECT_EQ(c.doors, Post(p, iface, c.doors));
        c.post = vt::isam::FlushCount() - before;
        before = vt::isam::FlushCount();
        iface->OnDwgSave(name.c_str());
        c.save = vt::isam::FlushCount() - before;
        EXPECT_FALSE(iface->HasPendingChanges());
        CQrvEntityAsnArray asns;
        ProjDBaseGet()->EntityAsnListGet(iface->GetDwgDBID(), asns);
        EXPECT_EQ(c.doors, asns.GetSize()) << "every door's assignment is stored";
        std::set<std::string> pages;
        for (INT_PTR i = 0; i < asns.GetSize(); ++i) {
            CQrvSheetPage page;
            EXPECT_TRUE(ProjDBaseGet()->PageGet(asns[i]->PageDBID, &page)) << asns[i]->PageDBID.str();
            pages.insert(asns[i]->PageDBID.str());
        }
        EXPECT_EQ(size_t(c.doors), pages.size()) << "each door on a page of its own";
        EntityAsnArrayFree(asns);
        EXPECT_LE(c.post + c.save, 10);
    }
    EXPECT_EQ(cases[0].post, cases[1].post) << "the post's flushes grow with the doors";
    EXPECT_EQ(cases[0].save, cases[1].save) << "the save's flushes grow with the doors";
}

// A batch hands out consecutive numbers from its block; at its end the counter goes back to the
// last number handed out, unless another program took numbers of the worksheet meanwhile (its
// counter is then past the block and stays).
TEST_F(PostWork, ABatchGivesBackTheNumbersItDidNotHandOut)
{
    CQrvProject* p = DoorProject();
    CQrvSheet* sheet = p->GetSheet("W1");
    ASSERT_NE(nullptr, sheet);
    struct Case {
        const char* name;
        int otherTakes; // numbers another program takes while the batch is open
    } cases[] = {{"alone", 0}, {"another program took numbers", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int start = StoredPageLast(p);
        int block = 0;
        {
            CQrvPageNumbersBatch numbers(10);
            for (int i = 1; i <= 3; ++i) {
                CQrvSheetPage* page = sheet->PageNew(QRV_PAGE_ENTASN);
                ASSERT_NE(nullptr, page);
                EXPECT_EQ(start + i, page->Page) << "consecutive numbers";
            }
            block = StoredPageLast(p);
            EXPECT_EQ(start + 10, block) << "the block is stored at once";
            if (c.otherTakes > 0) {
                // Another program (its own copy of the worksheet, no batch of ours) takes
                // numbers past the block and stores its counter.
                std::unique_ptr<CQrvSheet> other(ProjDBaseGet()->SheetGet(p->GetProjDBID(), "W1"));
                ASSERT_NE(nullptr, other);
                other->PageLast = block + c.otherTakes;
                ASSERT_TRUE(ProjDBaseGet()->SheetPut(other.get()));
            }
        }
        const int after = c.otherTakes > 0 ? block + c.otherTakes : start + 3;
        EXPECT_EQ(after, StoredPageLast(p));
        CQrvSheetPage* next = sheet->PageNew(QRV_PAGE_ENTASN);
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(after + 1, next->Page) << "never a number handed out before";
    }
}

// A process posting 2,000 doors and saving them is killed at random moments of the post or of the
// save: the database file is whole, and holds every door with its page and its assignment, or
// none of them.
TEST_F(PostWork, AProcessKilledDuringAPostAndItsSaveLeavesEveryDoorWholeOrAbsent)
{
    CQrvProject* p = DoorProject();
    const std::string projId = p->GetProjDBID().str();
    const std::string sheetDBID = p->GetSheet("W1")->SheetDBID.str();
    const std::string dbPath = dir.path() + "/projects.qrvprj"; // the fixture's database file
    // Each process opens the files itself.
    ProjMgrFree();
    EntMapFileFree();
    ProjDBaseFree();
    CQrvDBaseEngineClose();

    constexpr int kDoors = 2000;
    enum Phase { kWhole, kPost, kSave };
    struct Spans {
        long post = 0, save = 0; // microseconds
    } spans;
    // One process's post and save, killed after `delay` microseconds of the phase given (or let
    // finish); its drawing's id.
    auto postInChild = [&](int round, Phase phase, long delay) {
        vt::testing::ChildProcess child(
            [&](vt::testing::ChildProcess& self) {
                CQrvProject* project = ProjMgrGet()->GetProject(projId.c_str());
                if (!project)
                    return 2;
                const std::string name = "C:\\killed-" + std::to_string(round) + ".dwg";
                CQrvInterfaceX* iface = Attach(project, name.c_str());
                self.Send(iface->GetDwgDBID().str());
                if (Post(project, iface, kDoors) != kDoors)
                    return 3;
                self.Send("saving");
                iface->OnDwgSave(name.c_str());
                return iface->HasPendingChanges() ? 4 : 0;
            },
            300);
        EXPECT_TRUE(child.started());
        std::string dwg, line;
        EXPECT_TRUE(child.ReadLine(dwg));
        auto start = std::chrono::steady_clock::now();
        auto since = [&start]() {
            return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        };
        if (phase == kPost) {
            usleep(static_cast<useconds_t>(delay));
            child.Kill();
            return dwg;
        }
        EXPECT_TRUE(child.ReadLine(line) && line == "saving") << line;
        spans.post = phase == kWhole ? since() : spans.post;
        start = std::chrono::steady_clock::now();
        if (phase == kSave) {
            usleep(static_cast<useconds_t>(delay));
            child.Kill();
            return dwg;
        }
        EXPECT_EQ(0, child.Wait());
        spans.save = since();
        return dwg;
    };
    // What the rounds left: the file whole, and each drawing's doors all stored, each with its
    // page, or none; every page stored carries one door. The doors of the last drawing stored.
    std::vector<std::string> drawings;
    auto check = [&]() {
        // Opened by the engine first, which takes back what a killed process left uncommitted.
        EXPECT_TRUE(ProjDBaseGet()->IsOpen());
        sqlite3* db = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
        sqlite3_stmt* q = nullptr;
        std::string verdict = "(none)";
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
        sqlite3_close(db);
        EXPECT_EQ("ok", verdict) << "the database file is whole";

        std::set<std::string> assignedPages;
        int stored = 0;
        for (const std::string& dwg : drawings) {
            CQrvEntityAsnArray asns;
            ProjDBaseGet()->EntityAsnListGet(dwg.c_str(), asns);
            for (INT_PTR i = 0; i < asns.GetSize(); ++i) {
                CQrvSheetPage page;
                EXPECT_TRUE(ProjDBaseGet()->PageGet(asns[i]->PageDBID, &page)) << "an assignment without its page";
                EXPECT_TRUE(assignedPages.insert(asns[i]->PageDBID.str()).second) << "two doors on one page";
            }
            stored = static_cast<int>(asns.GetSize());
            EXPECT_TRUE(stored == 0 || stored == kDoors) << dwg << ": " << stored << " doors of " << kDoors << " stored";
            EntityAsnArrayFree(asns);
        }
        CQrvDTbl* pages = ProjDBaseGet()->TblGet(CQrvDBaseProj::TBL_PAGE);
        CString prefix = CString(sheetDBID.c_str()) + "-";
        pages->KeyTrim(prefix, 0);
        pages->PayloadsEach(0, prefix, [&](const char* payload) {
            CQrvSheetPage page;
            RecReadText(page, payload);
            EXPECT_EQ(1u, assignedPages.count(page.PageDBID.str())) << page.PageDBID.str() << ": a page without its door";
            return TRUE;
        });
        ProjMgrFree();
        ProjDBaseFree();
        CQrvDBaseEngineClose();
        return stored;
    };

    // How long a whole post and save take here, to spread the kills over each.
    drawings.push_back(postInChild(0, kWhole, 0));
    ASSERT_EQ(kDoors, check());
    std::mt19937 rng(88);
    const Phase phases[] = {kPost, kSave, kPost, kSave, kSave};
    int round = 0;
    for (Phase phase : phases) {
        const long span = phase == kPost ? spans.post : spans.save;
        const long delay = static_cast<long>(rng() % static_cast<unsigned long>(span + 1));
        SCOPED_TRACE(std::string(phase == kPost ? "post" : "save") + " killed after " + std::to_string(delay) +
                     " us of " + std::to_string(span));
        drawings.push_back(postInChild(++round, phase, delay));
        check();
    }
}

} // namespace

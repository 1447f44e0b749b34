// CQrvDBase_test.cpp: creating, reopening and version-checking database files, the open
// error texts, and paths of any length.
#include "datastore/CQrvDBase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "datastore/CQrvDCvtBaseProj.h"
#include "datastore/CQrvDTbl.h"
#include "platform/isam/engine.h"
#include "platform/isam/sys.h"
#include "platform/win32/files.h"
#include "testing/TempDir.h"

namespace {

// Creates and opens database files, undisturbed and under failure, and checks their records, the
// error texts and what is left on disk. The databases come from Proj, which has the converter lay
// out the project tables for a version, from Small with just two tables for the tests that create
// files over and over, or from tables added by hand before Open. The failure tests share a
// pattern: disturb a creation, then open the same path undisturbed and look for the header record
// in the first table. Dropping the owning pointer closes a database, which comes before its file
// is deleted or compared.
std::unique_ptr<CQrvDBase> Proj(const char* version)
{
    CQrvDCvtBaseProj cvt;
    return std::unique_ptr<CQrvDBase>(cvt.DBaseMake(version));
}

TEST(DBase, NewFileIsCreatedClosedAndReopenedWithItsHeaderRecords)
{
    vt::testing::TempDir dir;
    std::string path = dir.windows("Main.qrvprj");
    std::unique_ptr<CQrvDBase> db = Proj("0002");
    CString error;
    ASSERT_TRUE(db->OpenCreate(path.c_str(), "0002", error)) << error.GetString();
    EXPECT_TRUE(db->IsOpen());
    CString version;
    db->VersionRead(version);
    EXPECT_EQ("0002", version.str());
    EXPECT_EQ("0002", db->VersionStoredGet().str()) << "read back from the reopened file";
    ASSERT_EQ(8, db->TblCount());
    const char* names[] = {"ProjAlloc", "Project", "Drawing", "MenuTree", "Sheet", "Page", "EntityAsn", "SitePref"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i]);
        int index = -1;
        CQrvDTbl* t = db->TblFind(names[i], &index);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(i, index);
        CString p;
        BOOL any = t->First(&p, 0, FALSE);
        // Only position 0, ProjAlloc, may hold a record in a new file. That record has an empty
        // payload and no successor.
        EXPECT_EQ(i == 0, any) << "only the header table holds a record";
        if (any) {
            EXPECT_EQ("", p.str());
            EXPECT_FALSE(t->Next(&p, 0, FALSE));
        }
    }
    EXPECT_EQ(nullptr, db->TblFind("projalloc")) << "names compare exactly";
    db->Close();
    db->Close();  // a second close does nothing
    EXPECT_FALSE(db->IsOpen());
}

TEST(DBase, VersionIsComparedAsText)
{
    vt::testing::TempDir dir;
    std::string path = dir.windows("v.qrvprj");
    {
        // A file without a version resource.
        CQrvDBase plain;
        // No version is set before this file is created, and the cases below show that it then
        // counts as "0001". The block ends before they run, so the file is closed by then.
        plain.TblAdd("T", FALSE, 10, FALSE, 0, FALSE);
        CString error;
        ASSERT_TRUE(plain.Open(path.c_str(), TRUE, error)) << error.GetString();
    }
    // "1" and "0001" are equal as numbers but not as text, so "1" is refused. An empty wanted
    // version turns the comparison off.
    struct Case {
        const char* wanted;
        bool opens;
    } cases[] = {{"0001", true}, {"0002", false}, {"1", false}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        CQrvDBase db;
        db.TblAdd("T", FALSE, 10, FALSE, 0, FALSE);
        db.VersionWantedSet(c.wanted);
        CString error;
        EXPECT_EQ(c.opens, db.Open(path.c_str(), FALSE, error) != FALSE);
        // The flag goes with the refusal, so a caller can tell that the version was the reason.
        EXPECT_EQ(!c.opens, db.VersionMismatchGet() != FALSE);
        if (!c.opens) {
            CString want;
            // The message names the file in the form of dir.file, although Open was given the
            // Windows path.
            want.Format("\"%s\" is version \"0001\", expected is \"%s\"", dir.file("v.qrvprj").c_str(), c.wanted);
            EXPECT_EQ(want.str(), error.str());
            EXPECT_FALSE(db.IsOpen());
        }
    }
}

TEST(DBase, OpenErrorsNameTheFileOrMemberAndLeaveNothingOpen)
{
    vt::testing::TempDir dir;
    std::string path = dir.windows("e.qrvprj");
    {
        CQrvDBase db;
        db.TblAdd("A", FALSE, 10, FALSE, 0, FALSE);
        CString error;
        ASSERT_TRUE(db.Open(path.c_str(), TRUE, error));
        ASSERT_TRUE(db.TblFind("A")->Write("k", "", "v"));
    }
    struct Case {
        const char* name;
        std::string path;
        const char* table;
        std::string head, tail;   // the error text is head, a system error number, tail
    } cases[] = {
        // The file as the user knows it, with the system's reason where the system gave one.
        {"missing file", dir.windows("none.qrvprj"), "A",
         "CTree error 12 opening \"" + dir.file("none.qrvprj") + "\": No such file or directory", ""},
        {"missing folder", dir.windows("gone\\none.qrvprj"), "A",
         "CTree error 12 opening \"" + dir.file("gone/none.qrvprj") + "\": No such file or directory", ""},
        {"missing table", path, "B", "CTree error 26 (", ") opening \"" + dir.file("e.qrvprj") + "!B\""},
        {"not a database", dir.windows("text.qrvprj"), "A", "CTree error 13 opening \"" + dir.file("text.qrvprj") +
         "\": the file is not a Vellumtide database, or it is damaged", ""},
    };
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("text.qrvprj"), "plain text, not a database file"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQrvDBase db;
        db.TblAdd("A", FALSE, 10, FALSE, 0, FALSE);
        // In the missing table case A exists and is declared ahead of B, so the failure on B must
        // not leave A or the file open.
        if (std::string(c.table) != "A")
            db.TblAdd(c.table, FALSE, 10, FALSE, 0, FALSE);
        CString error;
        EXPECT_FALSE(db.Open(c.path.c_str(), FALSE, error));
        std::string e = error.str();
        // An empty tail marks a text that is fixed in full; otherwise a number that depends on the
        // system stands between head and tail.
        if (c.tail.empty()) {
            EXPECT_EQ(c.head, e);
        } else {
            // Asking for more than head and tail together demands at least one character of
            // number, and it keeps the substr calls below in range.
            ASSERT_GT(e.size(), c.head.size() + c.tail.size()) << e;
            EXPECT_EQ(c.head, e.substr(0, c.head.size())) << e;
            EXPECT_EQ(c.tail, e.substr(e.size() - c.tail.size())) << e;
            std::string number = e.substr(c.head.size(), e.size() - c.head.size() - c.tail.size());
            EXPECT_EQ(number.find_first_not_of("-0123456789"), std::string::npos) << e;
        }
        EXPECT_FALSE(db.IsOpen());
    }
    // Nothing stayed open: the file opens again and still holds its record.
    CQrvDBase db;
    CQrvDTbl* a = db.TblAdd("A", FALSE, 10, FALSE, 0, FALSE);
    CString error, p;
    ASSERT_TRUE(db.Open(path.c_str(), FALSE, error)) << error.GetString();
    EXPECT_TRUE(a->Read("k", &p, 0, FALSE));
    EXPECT_EQ("v", p.str());
}

// A file on a network folder still in write-ahead-log mode while another program has it open
// cannot be converted: the open says so, naming the file; alone, it is converted and opens.
TEST(DBase, AFileOnANetworkFolderThatCannotBeConvertedSaysWhy)
{
    vt::testing::TempDir dir;
    const std::string path = dir.windows("n.qrvprj");
    CQrvDBase first;
    first.TblAdd("A", FALSE, 10, FALSE, 0, FALSE);
    CString error;
    ASSERT_TRUE(first.Open(path.c_str(), TRUE, error)) << error.GetString(); // local: write-ahead log
    // The probe below captures nothing, so it reaches the folder's name through a static variable.
    // The name is assigned in a separate statement because a static initialiser runs once, and a
    // repeated run of the test has a new folder.
    static std::string network;
    network = dir.path();
    // The destructor takes the probe out even when an assertion leaves the test early, so that
    // later tests do not run with it.
    struct ProbeGuard {
        ~ProbeGuard() { vt::isam::sys::FileSystemProbeSet(nullptr); }
    } guard;
    // The probe goes in after first has opened the file as a local one, so second is the first to
    // see the folder as a network folder.
    vt::isam::sys::FileSystemProbeSet([](int, const char* folder) {
        return network == folder ? vt::isam::sys::FileSystemKind::kNetwork : vt::isam::sys::FileSystemKind::kLocal;
    });
    CQrvDBase second;
    second.TblAdd("A", FALSE, 10, FALSE, 0, FALSE);
    EXPECT_FALSE(second.Open(path.c_str(), FALSE, error));
    EXPECT_EQ("CTree error 15 opening \"" + dir.file("n.qrvprj") +
                  "\": the file is on a network folder in a mode that only programs of one machine can share, and "
                  "another program has it open; close it there, then open it again here to convert it",
              error.str());
    // Once first is closed nobody else holds the file, and the same second object that was refused
    // can now convert and open it.
    first.Close();
    EXPECT_TRUE(second.Open(path.c_str(), FALSE, error)) << error.GetString();
}

TEST(DBase, PathsOfAnyLengthWork)
{
    vt::testing::TempDir dir;
    std::string folder = dir.windows("");
    // Each level adds a backslash, 100 letters and " dir", 105 characters, so four levels make
    // 420. The file name below adds 88 with its backslash, which gives 508 before the temporary
    // folder is counted, well past the classic Windows limit of 260. The levels are made one at a
    // time because CreateDirectory does not create missing parents.
    for (int i = 0; i < 4; ++i) {
        folder += '\\';
        folder.append(100, static_cast<char>('a' + i));
        folder += " dir";
        ASSERT_TRUE(CreateDirectory(folder.c_str(), nullptr)) << folder;
    }
    std::string path = folder + "\\" + std::string(80, 'p') + ".qrvprj";
    ASSERT_GT(path.size(), 500u);
    std::unique_ptr<CQrvDBase> db = Proj("0002");
    CString error;
    ASSERT_TRUE(db->OpenCreate(path.c_str(), "0002", error)) << error.GetString();
    ASSERT_TRUE(db->TblFind("Project")->Write("1", "", "far"));
    // The assignment destroys the first object and so closes the file; the record read below comes
    // from a fresh open.
    db = Proj("0002");
    ASSERT_TRUE(db->OpenCreate(path.c_str(), "0002", error)) << error.GetString();
    CString p;
    EXPECT_TRUE(db->TblFind("Project")->Read("1", &p, 0, FALSE));
    EXPECT_EQ("far", p.str());
}

// A new file whose making fails at any system call is either complete or gone, so the next
// open makes it whole.
std::unique_ptr<CQrvDBase> Small()
{
    auto db = std::make_unique<CQrvDBase>();
    // Alloc is the first table, as ProjAlloc is in the project layout, and the tests below look
    // for the header record there.
    db->TblAdd("Alloc", TRUE, 5, FALSE, 0, FALSE);
    db->TblAdd("Items", FALSE, 10, FALSE, 10, TRUE);
    return db;
}

TEST(DBase, AFailedCreateLeavesNoHalfMadeFile)
{
    vt::testing::TempDir dir;
    std::string path = dir.windows("n.qrvprj");
    int failures = 0;
    // The failure moves one system call further each round: n = 1 breaks the first call, n = 2 the
    // second. The loop ends with the first round whose creation finishes before its nth call, and
    // 400 is just an upper bound.
    for (long n = 1; n < 400; ++n) {
        SCOPED_TRACE(n);
        std::unique_ptr<CQrvDBase> db = Small();
        CString error;
        vt::isam::sys::FailAt(n);
        BOOL ok = db->OpenCreate(path.c_str(), "0002", error);
        // Whether the failure happened is noted before FailAt(0) switches it off, and it is
        // switched off before the second open, which has to succeed.
        bool fired = vt::isam::sys::Fired();
        vt::isam::sys::FailAt(0);
        if (!ok)
            ++failures;
        // The disturbed object is destroyed here, before the path is opened again, so nothing that
        // it held can get in the way.
        db = Small();
        ASSERT_TRUE(db->OpenCreate(path.c_str(), "0002", error)) << error.GetString();
        CString p;
        EXPECT_TRUE(db->TblFind("Alloc")->First(&p, 0, FALSE)) << "the header record is there";
        db.reset();
        // Deleting the file makes the next round start from nothing. The break comes after this
        // and the checks, so the final round is verified as well.
        ASSERT_TRUE(DeleteFile(path.c_str()));
        if (!fired)
            break;
    }
    // Without at least one failed creation the loop would have shown nothing about recovery.
    EXPECT_GT(failures, 0);
}

} // namespace

namespace {

// Makes the leftovers that an interrupted creation of an earlier version could leave.
void MakeLeftover(const std::string& kind, const std::string& posix, const std::string& windows)
{
    // A file of no bytes is written directly, since the engine puts its catalogue into a file that
    // it creates.
    if (kind == "no bytes") {
        ASSERT_TRUE(vt::testing::WriteFileBytes(posix, ""));
        return;
    }
    // The engine's catalogue only, or with a resource or a member in it.
    CQrvDBase keepEngine;
    const int n = vt::isam::FileNumbersReserve(2);
    ASSERT_EQ(vt::isam::kNoError, vt::isam::DataFileCreate(n, windows.c_str(), 0, 0, 0x247));
    if (kind == "a resource") {
        unsigned char rec[32] = {1, 0, 1, 0, 1, 0, 0, 0, 'X', 0};
        ASSERT_EQ(vt::isam::kNoError, vt::isam::ResourceAdd(n, rec, sizeof rec));
    }
    if (kind == "a table") {
        vt::isam::MemberDef def;
        // A table is named by the path of its file, an exclamation mark and its own name. "Other"
        // is not among the tables of Small, so the file holds something that the later open does
        // not expect.
        def.fileName = windows + "!Other";
        def.fixedLength = 4;
        vt::isam::IndexDef x;
        x.keyLength = 4;
        x.segments = {{0, 4, 0}};
        def.indexes = {x};
        ASSERT_EQ(vt::isam::kNoError, vt::isam::MemberSetCreate(def));
    }
    // The file is closed here so that the test can read its bytes and open it on its own.
    vt::isam::FileClose(n, 0);
}

} // namespace

TEST(DBase, AFileLeftEmptyByAnInterruptedCreationIsMadeAfresh)
{
    // The first two kinds hold neither a resource nor a table, so there is nothing to lose in
    // making the file again. One such item is enough for the file to be refused.
    struct Case {
        const char* kind;
        bool madeAfresh; // else the file is kept and refused as before
    } cases[] = {
        {"no bytes", true},
        {"the catalogue only", true},
        {"a resource", false},
        {"a table", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        vt::testing::TempDir dir;
        const std::string path = dir.windows("p.qrvprj");
        MakeLeftover(c.kind, dir.file("p.qrvprj"), path);
        // The bytes are taken before the first open, to be compared with those that a refused open
        // leaves.
        const std::string before = vt::testing::ReadFileBytes(dir.file("p.qrvprj"));
        // The first pass goes through OpenCreate with a version, the second through a plain Open
        // with the create flag off and no version wanted. Even the second must make an empty file
        // afresh.
        for (const char* version : {"0002", ""}) {
            SCOPED_TRACE(std::string("version wanted: '") + version + "'");
            std::unique_ptr<CQrvDBase> db = Small();
            CString error;
            const BOOL ok = *version ? db->OpenCreate(path.c_str(), version, error) : db->Open(path.c_str(), FALSE, error);
            EXPECT_EQ(c.madeAfresh, ok != FALSE) << error.GetString();
            if (c.madeAfresh) {
                EXPECT_FALSE(db->VersionMismatchGet());
                CString p;
                EXPECT_TRUE(db->TblFind("Alloc")->First(&p, 0, FALSE)) << "the header record is there";
                db.reset();
                // The pass has made the file whole, so it is cut back to no bytes for the next
                // one. The second pass thus starts from an empty file for the catalogue kind too.
                ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("p.qrvprj"), ""));
            } else {
                db.reset();
                EXPECT_EQ(before, vt::testing::ReadFileBytes(dir.file("p.qrvprj"))) << "a file with data is kept";
            }
        }
    }
}

// Processes that find no file and all create it at once: one file is made, and every one of
// them opens it (the losers open the winner's file instead of failing on it).
TEST(DBase, ProcessesCreatingOneFileAtOnceAllOpenIt)
{
    vt::testing::TempDir dir;
    const std::string path = dir.windows("race.qrvprj");
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The pipe is a starting gate: nothing is ever written to it, and the children wait in
        // read until its last write end closes.
        int go[2];
        ASSERT_EQ(0, pipe(go));
        std::vector<pid_t> children;
        for (int i = 0; i < 4; ++i) {
            pid_t child = fork();
            if (child == 0) {
                // A forked child inherits the write end as well. If one of them kept it open, read
                // would not reach the end of the pipe and the children would go on waiting.
                close(go[1]);
                char c;
                (void)!read(go[0], &c, 1); // all start when the pipe closes
                std::unique_ptr<CQrvDBase> db = Small();
                CString error;
                const BOOL ok = db->OpenCreate(path.c_str(), "0002", error);
                if (!ok)
                    fprintf(stderr, "%s\n", error.GetString());
                // _exit ends the child without running the exit handlers that it inherited from
                // the test program. The code is 0 only when the open succeeded and the header
                // record was found; the null argument asks for no payload.
                _exit(ok && db->TblFind("Alloc")->First(nullptr, 0, FALSE) ? 0 : 1);
            }
            children.push_back(child);
        }
        close(go[0]);
        // This closes the parent's write end, which lets the children go once each has closed its
        // own.
        close(go[1]);
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first; a
            // child that crashed counts as a failure.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".creating") != std::string::npos)
                left.push_back(e.path().filename().string());
        // The streamed text is evaluated only when the check fails, so front is not called on an
        // empty list.
        EXPECT_TRUE(left.empty()) << left.front();
        // The next round needs a path without a file, or its children would open an existing one
        // and not race to create it.
        ASSERT_TRUE(DeleteFile(path.c_str()));
    }
}

TEST(DBase, CreationKilledAtAnyMomentLeavesNoFileOrAWholeOne)
{
    vt::testing::TempDir dir;
    const std::string path = dir.windows("k.qrvprj");
    // Runs one creation in a forked child and returns its raw wait status. A negative delay lets
    // the child finish; otherwise SIGKILL follows after that many microseconds. waitpid comes last
    // in both cases, so the child has ended before the caller looks at the file.
    auto createInChild = [&](long delayMicros) {
        pid_t child = fork();
        if (child == 0) {
            std::unique_ptr<CQrvDBase> db = Small();
            CString error;
            _exit(db->OpenCreate(path.c_str(), "0002", error) ? 0 : 1);
        }
        if (delayMicros >= 0) {
            usleep(static_cast<useconds_t>(delayMicros));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    };
    // How long one creation takes here, to spread the kills over it.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(0, createInChild(-1));
    // The measured time includes the fork and the child's exit, so a delay near its end can find
    // the creation already done.
    const long span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(DeleteFile(path.c_str()));
    // The fixed seed repeats the same draws in each run, but the delays still vary with the
    // measured time.
    std::mt19937 rng(18);
    int killed = 0;
    for (int round = 0; round < 30; ++round) {
        // The remainder by span + 1 gives 0 to span inclusive, and the divisor cannot be zero even
        // if the measured time is.
        const long delay = static_cast<long>(rng() % static_cast<unsigned long>(span + 1));
        SCOPED_TRACE("killed after " + std::to_string(delay) + " us of " + std::to_string(span));
        const int status = createInChild(delay);
        // A child that finished before the signal counts as a normal exit and not as a kill.
        killed += WIFSIGNALED(status) ? 1 : 0;
        std::unique_ptr<CQrvDBase> db = Small();
        CString error;
        // Whatever the killed child left, this open has to succeed, either by making the file or
        // by opening a complete one.
        ASSERT_TRUE(db->OpenCreate(path.c_str(), "0002", error)) << error.GetString();
        CString p;
        EXPECT_TRUE(db->TblFind("Alloc")->First(&p, 0, FALSE)) << "the header record is there";
        EXPECT_EQ("0002", db->VersionStoredGet().str());
        db.reset();
        ASSERT_TRUE(DeleteFile(path.c_str()));
    }
    // If each child had finished ahead of its signal, the rounds would have tested plain creation
    // only.
    EXPECT_GT(killed, 0);
    // Each creation or open after a kill removed what the killed creation left beside the file.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".creating")) << entry.path();
}

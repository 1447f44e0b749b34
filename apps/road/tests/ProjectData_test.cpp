// ProjectData_test.cpp: the data manager's own data as a user meets it in the CAD host with the
// plug-in, run as the road runs it (PluginHost.h): a project database away for a session, two
// drawing files that claim one record, a drawing saved with its sheet current, a post of many
// blocks no entity mapping knows.
#include "apps/road/tests/PluginHost.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"

namespace {

using namespace road_host;

// A drawing of block references in model space, one to the block named by each entry of
// `refs` in turn (one block definition a name), each with the attributes MARK and WIDTH, and of
// `sheet` in the paper space of its layout, written in the run folder; with `sheet` given, saved
// with its layout current (as after plotting).
std::string BlockDrawing(const vt::testing::TempDir& run, const std::string& name, const std::vector<std::string>& refs,
                         const std::vector<std::string>& sheet = {})
{
    const std::string path = run.file(name);
    AcDbDatabase db(true, false);
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(db.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    if (!table)
        return path;
    std::map<std::string, AcDbObjectId> blocks;
    for (const auto* list : {&refs, &sheet}) {
        for (const std::string& block : *list) {
            if (blocks.count(block))
                continue;
            auto* rec = new AcDbBlockTableRecord();
            rec->setName(block.c_str());
            EXPECT_EQ(table->add(blocks[block], rec), Acad::eOk);
            rec->close();
        }
    }
    table->close();
    for (const auto& [space, list] : {std::pair{db.modelSpaceId(), &refs}, std::pair{db.paperSpaceId(), &sheet}}) {
        AcDbBlockTableRecord* owner = nullptr;
        EXPECT_EQ(acdbOpenObject(owner, space, AcDb::kForWrite), Acad::eOk);
        if (!owner)
            return path;
        for (size_t i = 0; i < list->size(); ++i) {
            auto* ref = new AcDbBlockReference(AcGePoint3d(static_cast<double>(i), 0, 0), blocks[(*list)[i]]);
            AcDbObjectId id;
            EXPECT_EQ(owner->appendAcDbEntity(id, ref), Acad::eOk);
            for (const auto& [tag, value] : {std::pair<const char*, const char*>{"MARK", "D"}, {"WIDTH", "36"}}) {
                auto* attr = new AcDbAttribute();
                attr->setTag(tag);
                attr->setTextString(value);
                AcDbObjectId attrId;
                EXPECT_EQ(ref->appendAttribute(attrId, attr), Acad::eOk);
                attr->close();
            }
            ref->close();
        }
        owner->close();
    }
    if (!sheet.empty())
        db.setTilemode(false);
    EXPECT_EQ(db.saveAs(path.c_str()), Acad::eOk);
    return path;
}

std::string Doors(const vt::testing::TempDir& run, const std::string& name, int doors)
{
    return BlockDrawing(run, name, std::vector<std::string>(static_cast<size_t>(doors), "DOOR"));
}

// The scenario file of the road with `rules` before its own (the first rule that matches answers).
std::string ScenarioWith(const vt::testing::TempDir& run, const std::string& rules)
{
    const std::string path = run.file("test.scenario");
    std::ofstream(path, std::ios::binary) << rules << "\n"
                                          << vt::testing::ReadFileBytes(kShare + "/road/road.scenario");
    return path;
}

// The drawing id QRVDUMP printed last in the transcript ("" when none).
std::string DumpedId(const std::string& transcript)
{
    const std::string said = "QrvDwgDBID is: ";
    const size_t at = transcript.rfind(said);
    if (at == std::string::npos)
        return "";
    const size_t from = at + said.size();
    return transcript.substr(from, transcript.find_first_of("\r\n", from) - from);
}

// A file of the data drive as the host names it to the user: its POSIX path and, in brackets,
// the Windows form.
std::string ForUser(const std::string& posix)
{
    const std::string drive = vt::win32::DriveFolder('C');
    if (posix.rfind(drive, 0) != 0)
        return posix;
    std::string windows = "C:" + posix.substr(drive.size());
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return vt::win32::PathForUser(windows);
}

std::string ProjectDatabase() { return vt::win32::DriveFolder('C') + "/Vellumtide/Projects.qrvprj"; }

// Moves the project database file (and the engine's files beside it) from one path to another.
void MoveDatabase(const std::string& from, const std::string& to)
{
    for (const char* part : {"", "-wal", "-shm"}) {
        std::error_code ec;
        if (std::filesystem::exists(from + part))
            std::filesystem::rename(from + part, to + part, ec);
        ASSERT_FALSE(ec) << from << part << ": " << ec.message();
    }
}

std::string NamedDatabase()
{
    CString named;
    PrefsGet()->Read(kPrefDBaseProject, named);
    PrefsFree(); // read again from the file the next time
    return named.str();
}

// A posted drawing copied by hand (the file manager) and the copy opened: its record names the
// other file, still there. The answer "moved or renamed" to "Drawing Filename Conflict" would
// take that file's record: the user is told which file loses it, and the default keeps it with
// that file (the copy stays off, its id untouched); Yes moves it, as asked.
TEST_F(PluginHost, AConflictSaysWhichExistingFileLosesItsRecord)
{
    const std::string original = Doors(run, "plan.dwg", 3);
    Start("OPEN " + original + "\nVTPANE 0 L\nQRVPostAll\nQSAVE\nQRVDUMP\n");
    ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
    const std::string id = DumpedId(Transcript());
    ASSERT_FALSE(id.empty()) << Transcript();
    const std::string copy = run.file("plan-copy.dwg");
    std::filesystem::copy_file(original, copy);

    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "moved all the same" : "kept with the other file (the default)");
        scenario = ScenarioWith(run, take ? "message box \"Move the QRV information to this drawing?\" -> IDYES\n" : "");
        Start("OPEN " + copy + "\nQRVDUMP\nVTPANE 0 L\nQRVPostAll\nQSAVE\n");
        ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
        const std::string t = Transcript();
        ASSERT_NE(t.find("scenario: dialog \"Drawing Filename Conflict\""), std::string::npos) << t;
        EXPECT_NE(t.find(original + " loses its pages and assignments."), std::string::npos) << t;
        EXPECT_EQ(DumpedId(t), id) << t;
        const std::string report = vt::road::ProjectReport();
        EXPECT_NE(report.find((take ? "plan-copy.dwg" : "plan.dwg") + std::string(": 3 assignment(s)")),
                  std::string::npos)
            << report;
        EXPECT_EQ(Count(report, "Drawing "), 1) << report;
        if (!take) {
            EXPECT_NE(t.find("The data manager stays off: its QRV information (" + id + ") is recorded for " +
                             vt::win32::PathForUser(vt::win32::PosixToWindowsPath(original))),
                      std::string::npos)
                << t;
            EXPECT_EQ(t.find("scenario: dialog \"Project"), std::string::npos) << "no project is chosen or made\n" << t;
        }
    }
}

// The project database is away for a session (its network folder is gone) and the user picks
// another file in its place, for this session only (the question's default) or from now on.
// The drawing keeps its id and its pages: the master pane's click leaves the data manager off
// and says why, a post posts nothing, a save writes no other id into the drawing, and nothing
// is made in the stand-in. Once the database is back, the drawing opens attached to its own
// record, with its doors' assignments, and asks nothing.
TEST_F(PluginHost, ADrawingWhoseProjectDatabaseIsAwayKeepsItsIdAndItsPages)
{
    const std::string drawing = Doors(run, "plan.dwg", 3);
    Start("OPEN " + drawing + "\nVTPANE 0 L\nQRVPostAll\nQSAVE\nQRVDUMP\n");
    ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
    const std::string id = DumpedId(Transcript());
    ASSERT_FALSE(id.empty()) << Transcript();
    ASSERT_EQ(Count(Transcript(), "QRV Worksheet item Added for DOOR/"), 3) << Transcript();
    const std::string named = NamedDatabase();
    const std::string away = run.file("away.qrvprj");

    for (const bool fromNowOn : {false, true}) {
        SCOPED_TRACE(fromNowOn ? "the stand-in from now on" : "the stand-in for this session (the default)");
        const std::string standIn = run.file(fromNowOn ? "standin-kept.qrvprj" : "standin.qrvprj");
        MoveDatabase(ProjectDatabase(), away);
        scenario = ScenarioWith(run, "file dialog \"Open/Create a project information file\" -> " + standIn + "\n" +
                                         (fromNowOn ? "message box \"as the project database from now on?\" -> IDYES\n"
                                                    : ""));
        const std::string before = vt::testing::ReadFileBytes(drawing);
        Start("OPEN " + drawing + "\nVTPANE 0 L\nQRVPostAll\nLINE 0,0 5,5 \nQSAVE\nQRVDUMP\n");
        ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
        std::string t = Transcript();
        EXPECT_NE(t.find("as the project database from now on?"), std::string::npos) << t;
        if (!fromNowOn) {
            EXPECT_NE(t.find("-> IDNO (not in the scenario: the default)"), std::string::npos) << t;
        }
        EXPECT_NE(t.find("The data manager stays off: the project database " + vt::win32::PathForUser(named) +
                         " that holds this drawing (" + id + ") is missing."),
                  std::string::npos)
            << t;
        EXPECT_EQ(t.find("scenario: dialog \"Project"), std::string::npos) << "no project is chosen or made\n" << t;
        EXPECT_EQ(Count(t, "QRV Worksheet item Added"), 0) << t;
        EXPECT_EQ(DumpedId(t), id) << t;
        EXPECT_NE(vt::testing::ReadFileBytes(drawing), before) << "the drawing itself was saved";
        EXPECT_EQ(NamedDatabase(), fromNowOn ? vt::win32::PosixToWindowsPath(standIn) : named);

        // The database is back (and named again, where the stand-in was taken from now on).
        MoveDatabase(away, ProjectDatabase());
        PrefsGet()->Write(kPrefDBaseProject, named.c_str());
        PrefsFree();
        Start("OPEN " + drawing + "\nQRVDUMP\nQRVPostAll\nQSAVE\n");
        ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
        t = Transcript();
        EXPECT_EQ(DumpedId(t), id) << t;
        EXPECT_EQ(t.find("has been deleted"), std::string::npos) << t;
        EXPECT_EQ(t.find("Drawing Filename Conflict"), std::string::npos) << t;
        EXPECT_EQ(t.find("scenario: file dialog"), std::string::npos) << t;
        const std::string report = vt::road::ProjectReport();
        EXPECT_NE(report.find("plan.dwg: 3 assignment(s)"), std::string::npos) << report;
        EXPECT_EQ(Count(report, "Drawing "), 1) << report;
    }
}

// A drawing saved with its sheet (layout) current, as after plotting, opens in paper space:
// QRVPostAll there says that it looked at the layout only and how to reach model space, where
// MODEL takes the user; the doors are posted there. LAYOUT Set brings the sheet back.
TEST_F(PluginHost, APostOnASheetSaysSoAndModelSpaceIsReached)
{
    const std::string drawing =
        BlockDrawing(run, "sheet.dwg", std::vector<std::string>(3, "DOOR"), std::vector<std::string>{"TITLEBLOCK"});
    Start("OPEN " + drawing + "\nVTPANE 0 L\nQRVPostAll\nMODEL\nQRVPostAll\nLAYOUT\nS\nLayout1\nQSAVE\n");
    ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
    const std::string t = Transcript();
    const size_t first = t.find("Command: QRVPostAll"), model = t.find("Command: MODEL");
    ASSERT_NE(first, std::string::npos) << t;
    ASSERT_NE(model, std::string::npos) << t;
    const std::string onSheet = t.substr(first, model - first), inModel = t.substr(model);
    EXPECT_NE(onSheet.find("QRVPostAll looked at the layout \"Layout1\" (paper space) only: nothing of model space "
                           "was posted. Type MODEL (or TILEMODE 1) to go to model space, then QRVPostAll again."),
              std::string::npos)
        << t;
    EXPECT_EQ(Count(onSheet, "QRV Worksheet item Added for DOOR/"), 0) << t;
    EXPECT_NE(inModel.find("Model space is current."), std::string::npos) << t;
    EXPECT_EQ(Count(inModel, "QRV Worksheet item Added for DOOR/"), 3) << t;
    EXPECT_EQ(inModel.find("looked at the layout"), std::string::npos) << t;
    EXPECT_NE(inModel.find("Layout \"Layout1\" is current (paper space)."), std::string::npos) << t;
    const std::string report = vt::road::ProjectReport();
    EXPECT_NE(report.find("sheet.dwg: 3 assignment(s)"), std::string::npos) << report;
}

// The wrapper that runs the host with the data folder on a file system of its own with `free`
// bytes left (a small file system mounted in a mount name space of the host's own, holding a
// copy of the folder); when the host has ended the folder's files are copied to `out`. Empty
// when this machine gives no such name space (no right to mount).
std::vector<std::string> SmallDataFolder(const std::string& folder, long free, const std::string& out)
{
    // A mount name space of its own, as root; else inside a user name space of its own, where
    // an unprivileged user may mount too.
    static const std::string how = [] {
        for (const char* flags : {"-m", "-rm"})
            if (vt::testing::ShellOutput(std::string("unshare ") + flags +
                                         " sh -c 'mount -t tmpfs -o size=64k tmpfs /mnt && echo yes' 2>/dev/null") ==
                "yes\n")
                return std::string(flags);
        return std::string();
    }();
    if (how.empty())
        return {};
    const char* script = R"(set -e
d="$1"; free="$2"; out="$3"; shift 3
keep=$(mktemp -d)
cp -a "$d/." "$keep/"
mount -t tmpfs -o size=8m,mode=0700 tmpfs "$d"
cp -a "$keep/." "$d/"
rm -rf "$keep"
avail=$(df --output=avail -B1 "$d" | tail -n 1)
if [ "$avail" -gt "$free" ]; then fallocate -l $((avail - free)) "$d/.filler"; fi
set +e
"$@"
rc=$?
rm -f "$d/.filler"
mkdir -p "$out"
cp -a "$d/." "$out/"
exit $rc)";
    return {"/usr/bin/unshare", how, "--", "/bin/sh", "-c", script, "sh", folder, std::to_string(free), out};
}

// The data folder with 64 KB left: the entity-mapping file cannot be opened, and the post says
// that the disk is full and how many doors it left out, not that their mapping is missing.
// With room for the post but not for the save's writes, the save says the disk is full.
TEST_F(PluginHost, AFullDataFolderIsToldAsAFullDisk)
{
    const std::string drawing = Doors(run, "doors.dwg", 1000);
    Start("OPEN " + drawing + "\nVTPANE 0 L\nQSAVE\n");
    ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
    struct Case {
        long free;
        std::vector<std::string> said;
    } cases[] = {
        {64 * 1024,
         {"Unable to open/create entity mapping file:", "No space left on device",
          "The disk holding it is full: make room there, then try again.",
          "1000 entities were not posted: the entity-mapping file could not be opened."}},
        {200 * 1024,
         {"Some changes could not be written to the project database. / " + ForUser(ProjectDatabase()) +
              ": / the disk holding it is full (No space left on device). / They are kept and written when the "
              "drawing is saved again."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        wrapper = SmallDataFolder(DataFolder(), c.free, run.file("after-" + std::to_string(c.free)));
        if (wrapper.empty())
            GTEST_SKIP() << "this machine gives the host no file system of its own (no right to mount one)";
        Start("OPEN " + drawing + "\nVTPANE 0 L\nQRVPostAll\nQSAVE\n");
        WaitForEnd();
        const std::string t = Transcript();
        const size_t post = t.find("Command: QRVPostAll");
        ASSERT_NE(post, std::string::npos) << t;
        const std::string after = t.substr(post);
        for (const std::string& text : c.said)
            EXPECT_NE(after.find(text), std::string::npos) << text << "\n" << after.substr(0, 6000);
        EXPECT_EQ(after.find("No map found"), std::string::npos) << after.substr(0, 6000);
        EXPECT_EQ(after.find("no entity mapping was found"), std::string::npos) << after.substr(0, 6000);
    }
}

// The disk fills while a save copies the changes from the database's log into the file: the
// message says the disk is full and that the file is whole only with its -wal beside it, and
// the two together hold every door's assignment.
TEST_F(PluginHost, ASaveThatFillsTheDiskTellsTheTruthAboutTheLog)
{
    const std::string drawing = Doors(run, "doors.dwg", 1000);
    Start("OPEN " + drawing + "\nVTPANE 0 L\nQSAVE\n");
    ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
    // Room for the save's log (about 490 KB for the doors' pages and assignments), not for
    // copying it into the file as well.
    const std::string out = run.file("after");
    wrapper = SmallDataFolder(DataFolder(), 700 * 1024, out);
    if (wrapper.empty())
        GTEST_SKIP() << "this machine gives the host no file system of its own (no right to mount one)";
    Start("OPEN " + drawing + "\nVTPANE 0 L\nQRVPostAll\nQSAVE\n");
    WaitForEnd();
    const std::string t = Transcript();
    const std::string file = ForUser(ProjectDatabase());
    const size_t save = t.find("Command: QSAVE");
    ASSERT_NE(save, std::string::npos) << t;
    const std::string said = t.substr(save);
    EXPECT_NE(said.find("The project database could not be written: the disk holding it is full (No space left on "
                        "device) / " +
                        file + " / The changes saved are in its log / " + file +
                        "-wal / beside it, not yet in the file itself. Until they are, the file is whole only "
                        "together with that log: copy, move or back up the two together, never the file alone"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("would lack"), std::string::npos) << said;
    ASSERT_TRUE(std::filesystem::exists(out + "/Projects.qrvprj-wal")) << "the log stays beside the file";

    // The file with its log, as a copy of the folder takes them: every door is assigned.
    std::filesystem::remove_all(DataFolder());
    std::filesystem::copy(out, DataFolder(), std::filesystem::copy_options::recursive);
    const std::string report = vt::road::ProjectReport();
    EXPECT_NE(report.find("doors.dwg: 1000 assignment(s)"), std::string::npos) << report.substr(0, 3000);
}

// The data folder is a plain file: the plug-in says so when it loads, before any drawing is
// opened, naming the files the settings keep there.
TEST_F(PluginHost, ADataFolderThatIsAFileIsToldAtTheStart)
{
    std::filesystem::remove_all(DataFolder());
    ASSERT_TRUE(vt::testing::WriteFileBytes(DataFolder(), "not a folder"));
    const std::string drawing = Doors(run, "doors.dwg", 3);
    Start("OPEN " + drawing + "\n");
    WaitForEnd();
    const std::string t = Transcript();
    const size_t told = t.find("The data folder " + DataFolder() +
                               " is a file, not a folder: the project database " + ForUser(ProjectDatabase()) + ",");
    EXPECT_NE(told, std::string::npos) << t;
    EXPECT_LT(told, t.find("Command: OPEN")) << "said at the start\n" << t;
    EXPECT_NE(t.find("the entity-mapping file " + ForUser(DataFolder() + "/Road.qrvmap")), std::string::npos) << t;
}

// A post of thousands of blocks that no entity mapping knows (windows and skylights, one after
// the other, where only doors are mapped) says so once for each block's name, with how many
// references it holds, in one message box: the user is not made to press OK once a block. The
// doors beside them are posted as ever.
TEST_F(PluginHost, UnmappedBlocksAreToldOncePerNameWithTheirCount)
{
    constexpr int kEach = 5000;
    std::vector<std::string> refs{"DOOR", "DOOR"};
    for (int i = 0; i < kEach; ++i) {
        refs.push_back("WINDOW");
        refs.push_back("SKYLIGHT");
    }
    const std::string drawing = BlockDrawing(run, "windows.dwg", refs);
    Start("OPEN " + drawing + "\nVTPANE 0 L\nQRVPostAll\nQSAVE\n");
    ASSERT_EQ(WaitForEnd(600), 0) << Errors();
    const std::string transcript = Transcript();
    const size_t post = transcript.find("Command: QRVPostAll");
    ASSERT_NE(post, std::string::npos) << transcript.substr(0, 4000);
    const std::string posting = transcript.substr(post, transcript.find("Command: QSAVE", post) - post);
    const std::string start = posting.substr(0, 4000);
    EXPECT_EQ(Count(posting, "QRV Worksheet item Added for DOOR/"), 2) << start;
    EXPECT_EQ(Count(posting, "scenario: message box "), 1) << start;
    for (const std::string name : {"WINDOW", "SKYLIGHT"}) {
        EXPECT_EQ(Count(posting, "No map found for " + name), 1) << start;
        EXPECT_NE(posting.find("No map found for " + name + ": " + std::to_string(kEach) + " entities"),
                  std::string::npos)
            << start;
        EXPECT_NE(posting.find("no map for \"" + name + "\": " + std::to_string(kEach) + " entities"),
                  std::string::npos)
            << "in the message box\n"
            << start;
    }
}

} // namespace

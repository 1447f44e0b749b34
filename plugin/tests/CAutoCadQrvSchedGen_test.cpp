// CAutoCadQrvSchedGen_test.cpp: schedules written as table entities over the CAD host run in
// the test process: the table in a new drawing (read back, and by an independent reader), the
// style made once per drawing, the caps on sizes, the viewport fit; the schedule file dialog
// (the stored file, the refusals, the overwrite question, a failed write) and the launcher that
// opens the generated drawing.
#include "plugin/CAutoCadQrvSchedGen.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "cad/DocLock.h"
#include "coordination/CCadFactory.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/tests/SchedFixtures.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/DrawingLock.h"
#include "platform/host/EndSignals.h"
#include "platform/win32/path_map.h"
#include "platform/win32/resources.h"
#include "plugin/CQrvDlgSchedGen.h"
#include "plugin/CSchedGenGuiDlg.h"
#include "plugin/tests/ShellHost.h"
#include "testing/ChildProcess.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using vt::testing::FixedTable;

// The table entities of a database's model space.
std::vector<AcDbObjectId> Tables(AcDbDatabase* db)
{
    std::vector<AcDbObjectId> out;
    AcDbBlockTableRecord* model = nullptr;
    if (acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return out;
    for (const AcDbObjectId& id : model->vtEntities()) {
        AcDbObject* obj = nullptr;
        if (acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk)
            continue;
        if (AcDbTable::cast(obj))
            out.push_back(id);
        obj->close();
    }
    model->close();
    return out;
}

std::vector<std::vector<std::string>> Cells(AcDbTable* t)
{
    std::vector<std::vector<std::string>> out(t->numRows());
    for (uint32_t r = 0; r < t->numRows(); ++r)
        for (uint32_t c = 0; c < t->numColumns(); ++c)
            out[r].push_back(t->textStringConst(static_cast<int>(r), static_cast<int>(c)));
    return out;
}

FixedTable Doors()
{
    // "Hinge" is empty in every page.
    return FixedTable("Door Schedule", {{"Mark", "Hinge", "Width"}, {"D1", "", "36"}, {"D2", "", "40"}});
}

class Schedule : public ShellHost {
protected:
    void SetUp() override
    {
        ShellHost::SetUp();
        std::string error;
        resources = vt::win32::LoadResourceModuleFile(vt::testing::SourceFile("plugin/resources/Tessaplan.rc"), &error);
        ASSERT_NE(resources, nullptr) << error;
        previousResources = AfxGetResourceHandle();
        AfxSetResourceHandle(resources);
    }
    void TearDown() override
    {
        AfxSetResourceHandle(previousResources);
        if (resources)
            FreeResourceModule(resources);
        ShellHost::TearDown();
    }
    std::string Windows(const std::string& name) { return vt::win32::PosixToWindowsPath(dir.path() + "/" + name); }
    // The current drawing's factory (its interface made on the way).
    CCadFactory* Factory() { return app->getInterface(nullptr)->m_factory; }

    vt::testing::TempDir dir;
    HINSTANCE resources = nullptr;
    HINSTANCE previousResources = nullptr;
};

// A new drawing holds one table: the title one merged cell over the kept columns, the headings
// and the rows without the column that is empty in every page, title text colour 1 and heading
// colour 2 from the style, widths and heights from the texts; the viewport fits the table.
TEST_F(Schedule, ANewDrawingHoldsTheTableWithoutTheEmptyColumn)
{
    FixedTable doors = Doors();
    const std::string path = dir.path() + "/doors.dwg";
    {
        CAutoCadQrvSchedGen writer(&doors, AcGePoint3d(0, 0, 0), path.c_str());
        writer.Generate();
        EXPECT_TRUE(writer.Save());
    }
    AcDbDatabase db(false, true);
    ASSERT_EQ(db.readDwgFile(path.c_str()), Acad::eOk);
    std::vector<AcDbObjectId> tables = Tables(&db);
    ASSERT_EQ(tables.size(), 1u);
    AcDbTable* t = nullptr;
    ASSERT_EQ(acdbOpenObject(t, tables[0], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(Cells(t), (std::vector<std::vector<std::string>>{
                            {"Door Schedule", ""}, {"Mark", "Width"}, {"D1", "36"}, {"D2", "40"}}));
    int r0, r1, c0, c1;
    ASSERT_TRUE(t->isMergedCell(0, 1, &r0, &r1, &c0, &c1));
    EXPECT_EQ((std::vector<int>{r0, r1, c0, c1}), (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(t->contentColor(AcDb::kTitleRow).colorIndex(), 1);
    EXPECT_EQ(t->contentColor(AcDb::kHeaderRow).colorIndex(), 2);
    EXPECT_EQ(t->contentColor(1, 1).colorIndex(), 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_GT(t->columnWidth(c), 0);
        EXPECT_LE(t->columnWidth(c), 240.0);
    }
    const double heading = t->textHeight(AcDb::kHeaderRow);
    for (int r = 0; r < 4; ++r)
        EXPECT_DOUBLE_EQ(t->rowHeight(r), heading * 3.0) << r;
    const double width = t->width(), height = t->height();
    AcDbObjectId styleId = t->tableStyle();
    t->close();

    AcDbTableStyle* style = nullptr;
    ASSERT_EQ(acdbOpenObject(style, styleId, AcDb::kForRead), Acad::eOk);
    const ACHAR* name = nullptr;
    style->getName(name);
    EXPECT_STREQ(name, "QRVTableStyle");
    EXPECT_EQ(style->alignment(AcDb::kDataRow), AcDb::kMiddleCenter);
    EXPECT_TRUE(style->isBackgroundColorNone(AcDb::kTitleRow));
    style->close();

    AcDbViewportTable* vports = nullptr;
    ASSERT_EQ(db.getViewportTable(vports, AcDb::kForRead), Acad::eOk);
    AcDbViewportTableRecord* active = nullptr;
    ASSERT_EQ(vports->getAt("*Active", active, AcDb::kForRead), Acad::eOk);
    vports->close();
    EXPECT_NEAR(active->centerPoint().x, width / 2, 1e-9);
    EXPECT_NEAR(active->centerPoint().y, -height / 2, 1e-9);
    EXPECT_NEAR(active->width() / active->height(), 1024.0 / 768.0, 1e-9);
    EXPECT_GE(active->width(), width);
    EXPECT_GE(active->height(), height);
    active->close();

    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::string read =
        vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("plugin/tests/table_cells.py") + "' '" + path + "'");
    EXPECT_EQ(read, "ERRORS 0\nTABLE 4 2\nCELL 0 0 Door Schedule\nCELL 0 1 \nCELL 1 0 Mark\nCELL 1 1 Width\n"
                    "CELL 2 0 D1\nCELL 2 1 36\nCELL 3 0 D2\nCELL 3 1 40\n");
}

// The second schedule of a drawing finds the style, says so, and uses it unchanged: its text
// height (here far above the caps) gives row heights of 150 and a long text a width of 240.
TEST_F(Schedule, ASecondScheduleUsesTheStyleFoundAndSizesAreCapped)
{
    FixedTable doors = Doors();
    std::string said;
    {
        host.takeTranscript();
        CAutoCadQrvSchedGen writer(&doors, AcGePoint3d(0, 0, 0), nullptr);
        writer.Generate();
        EXPECT_TRUE(writer.Save()) << "nothing to write for the working drawing";
        said = host.takeTranscript();
    }
    EXPECT_EQ(said.find("eDuplicateKey"), std::string::npos) << said;
    AcDbDictionary* styles = nullptr;
    ASSERT_EQ(Db()->getTableStyleDictionary(styles, AcDb::kForRead), Acad::eOk);
    AcDbObjectId styleId;
    ASSERT_EQ(styles->getAt("QRVTableStyle", styleId), Acad::eOk);
    styles->close();
    {
        DocLock lock(Db());
        AcDbTableStyle* style = nullptr;
        ASSERT_EQ(acdbOpenObject(style, styleId, AcDb::kForWrite), Acad::eOk);
        style->setTextHeight(80.0, AcDb::kAllRows);
        style->close();
    }

    FixedTable wide("Notes", {{"Text"}, {std::string(3000, 'W')}});
    {
        host.takeTranscript();
        CAutoCadQrvSchedGen writer(&wide, AcGePoint3d(500, 0, 0), nullptr);
        writer.Generate();
        said = host.takeTranscript();
    }
    EXPECT_NE(said.find("eDuplicateKey."), std::string::npos) << said;
    std::vector<AcDbObjectId> tables = Tables(Db());
    ASSERT_EQ(tables.size(), 2u);
    AcDbTable* t = nullptr;
    ASSERT_EQ(acdbOpenObject(t, tables[1], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(t->tableStyle(), styleId);
    EXPECT_DOUBLE_EQ(t->columnWidth(0), 240.0);
    for (int r = 0; r < 3; ++r)
        EXPECT_DOUBLE_EQ(t->rowHeight(r), 150.0) << r;
    EXPECT_DOUBLE_EQ(t->position().x, 500.0);
    t->close();
    AcDbTableStyle* style = nullptr;
    ASSERT_EQ(acdbOpenObject(style, styleId, AcDb::kForRead), Acad::eOk);
    EXPECT_DOUBLE_EQ(style->textHeight(AcDb::kDataRow), 80.0) << "the style found is left as it was";
    EXPECT_EQ(style->color(AcDb::kTitleRow).colorIndex(), 1);
    style->close();
}

// The table as the view draws it (saved into VT_KEEP_PNG when set, to be looked at).
TEST_F(Schedule, TheTableAsTheViewShowsIt)
{
    FixedTable doors("Door Schedule", {{"Mark", "Hinge", "Width", "Fire rating"},
                                       {"D101", "", "36", "20 min"},
                                       {"D102", "", "40", ""},
                                       {"D103", "", "34", "45 min"}});
    {
        CAutoCadQrvSchedGen writer(&doors, AcGePoint3d(0, 0, 0), nullptr);
        writer.Generate();
    }
    const char* keep = std::getenv("VT_KEEP_PNG");
    const std::string png = (keep && *keep ? std::string(keep) : dir.path()) + "/schedule-table.png";
    std::string said = ShellHost::Run("ZOOM E\nPNGOUT " + png + "\n");
    EXPECT_EQ(said.find("Cannot"), std::string::npos) << said;
    std::ifstream in(png, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// A schedule without a value in any row (headings only, or pages that hold no value yet) keeps
// every column, so it still shows its title over its headings, and its empty rows.
TEST_F(Schedule, HeadingsWithoutValuesKeepEveryColumn)
{
    struct Case {
        const char* id;
        FixedTable table;
        std::vector<std::vector<std::string>> cells;
    } cases[] = {
        {"headings only", FixedTable("Empty", {{"KeyID", "Description", "Note Text"}}),
         {{"Empty", "", ""}, {"KeyID", "Description", "Note Text"}}},
        {"pages without values", FixedTable("Door Schedule", {{"Mark", "Width"}, {"", ""}, {"", ""}}),
         {{"Door Schedule", ""}, {"Mark", "Width"}, {"", ""}, {"", ""}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.id);
        const size_t before = Tables(Db()).size();
        {
            CAutoCadQrvSchedGen writer(&c.table, AcGePoint3d(0, 0, 0), nullptr);
            writer.Generate();
        }
        std::vector<AcDbObjectId> tables = Tables(Db());
        ASSERT_EQ(tables.size(), before + 1);
        AcDbTable* t = nullptr;
        ASSERT_EQ(acdbOpenObject(t, tables.back(), AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(Cells(t), c.cells);
        int r0, r1, c0, c1;
        EXPECT_TRUE(t->isMergedCell(0, 0, &r0, &r1, &c0, &c1));
        EXPECT_EQ((std::vector<int>{r0, r1, c0, c1}), (std::vector<int>{0, 0, 0, static_cast<int>(c.cells[1].size()) - 1}))
            << "the title spans the headings";
        t->close();
    }
}

TEST_F(Schedule, TextIsMeasuredAtHeightElevenAndTruncated)
{
    FixedTable doors = Doors();
    CAutoCadQrvSchedGen writer(&doors, AcGePoint3d(0, 0, 0), nullptr);
    int w = -1, h = -1;
    writer.MeasureText("", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    writer.MeasureText(nullptr, w, h);
    EXPECT_EQ(w, 0);
    writer.MeasureText("ABCD", w, h);
    EXPECT_EQ(w, static_cast<int>(vt::arx::TextWidth("ABCD", 11.0)));
    EXPECT_EQ(h, 11);
}

// A new drawing that is saved without a table has no extents: its viewport stays as it was.
TEST_F(Schedule, ADrawingWithoutExtentsKeepsItsViewport)
{
    FixedTable doors = Doors();
    const std::string path = dir.path() + "/blank.dwg";
    {
        CAutoCadQrvSchedGen writer(&doors, AcGePoint3d(0, 0, 0), path.c_str());
        EXPECT_TRUE(writer.Save());
    }
    AcDbDatabase db(false, true);
    ASSERT_EQ(db.readDwgFile(path.c_str()), Acad::eOk);
    AcDbViewportTable* vports = nullptr;
    ASSERT_EQ(db.getViewportTable(vports, AcDb::kForRead), Acad::eOk);
    AcDbViewportTableRecord* active = nullptr;
    ASSERT_EQ(vports->getAt("*Active", active, AcDb::kForRead), Acad::eOk);
    vports->close();
    AcDbViewportTableRecord fresh;
    EXPECT_EQ(active->centerPoint().x, fresh.centerPoint().x);
    EXPECT_EQ(active->centerPoint().y, fresh.centerPoint().y);
    EXPECT_EQ(active->height(), fresh.height());
    active->close();
}

// ---- a stop (Ctrl-C at the program's terminal; the host ending is taken the same way) ----

// Ctrl-C's handling for the test's time: a raised SIGINT asks the command in progress to stop.
class CtrlC {
public:
    CtrlC() { EXPECT_TRUE(vt::host::InstallEndSignals(true)); }
    ~CtrlC()
    {
        vt::host::TakeInterrupt();
        vt::host::RestoreEndSignals();
    }
    CtrlC(const CtrlC&) = delete;
    CtrlC& operator=(const CtrlC&) = delete;
    static void Press() { ::raise(SIGINT); }
    // Takes the stop, as the host's command loop does before the next command: true when one
    // was pending.
    static bool Taken() { return vt::host::TakeInterrupt(); }
};

// A table source that presses Ctrl-C when its cell number `stopAt` is read (0: never).
class StoppingTable : public FixedTable {
public:
    explicit StoppingTable(int at)
        : FixedTable("Door Schedule", {{"Mark", "Hinge", "Width"}, {"D1", "", "36"}, {"D2", "", "40"}}), stopAt(at)
    {
    }
    CString GetCell(int column, int row) override
    {
        if (++reads == stopAt)
            CtrlC::Press();
        return FixedTable::GetCell(column, row);
    }
    int stopAt;
    int reads = 0;
};

bool HasScheduleStyle(AcDbDatabase* db)
{
    AcDbDictionary* styles = nullptr;
    if (db->getTableStyleDictionary(styles, AcDb::kForRead) != Acad::eOk)
        return false;
    const bool has = styles->has(kScheduleTableStyle);
    styles->close();
    return has;
}

// A stop taken while the rows are read and measured, or once they are and before the table is
// built, leaves the drawing as it was: no table, no style (the first schedule of a drawing makes
// one); the writer says so, writes no file, and the next schedule is written whole.
TEST_F(Schedule, AStopLeavesTheDrawingAsItWas)
{
    int cells = 0;
    {
        StoppingTable counting(0);
        CAutoCadQrvSchedGen measuring(&counting, AcGePoint3d(0, 0, 0), nullptr); // reads, writes nothing yet
        cells = counting.reads;
    }
    ASSERT_GT(cells, 2);
    struct Case {
        const char* id;
        int stopAt; // the cell read that presses Ctrl-C; -1: after the rows, before Generate
        bool file;  // into a new drawing file, else into the working drawing
    } cases[] = {
        {"the first cell read", 1, false},
        {"a cell halfway", cells / 2, false},
        {"the last cell read", cells, false},
        {"the rows read, before the table", -1, false},
        {"into a file, a cell halfway", cells / 2, true},
        {"into a file, before the table", -1, true},
    };
    ASSERT_FALSE(HasScheduleStyle(Db()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string path = dir.path() + "/stopped.dwg";
        host.takeTranscript();
        {
            CtrlC ctrlC;
            StoppingTable doors(c.stopAt);
            {
                CAutoCadQrvSchedGen writer(&doors, AcGePoint3d(0, 0, 0), c.file ? path.c_str() : nullptr);
                if (c.stopAt < 0)
                    CtrlC::Press();
                writer.Generate();
                EXPECT_TRUE(writer.Stopped());
                EXPECT_FALSE(writer.Save());
            }
            EXPECT_TRUE(CtrlC::Taken());
        }
        EXPECT_NE(host.takeTranscript().find("*Cancel* The schedule was not written."), std::string::npos);
        EXPECT_FALSE(fs::exists(path)) << "the new drawing is not written, neither by Save nor at the end";
        EXPECT_TRUE(Tables(Db()).empty());
        EXPECT_FALSE(HasScheduleStyle(Db()));
    }
    FixedTable doors = Doors();
    {
        CAutoCadQrvSchedGen writer(&doors, AcGePoint3d(0, 0, 0), nullptr);
        writer.Generate();
        EXPECT_FALSE(writer.Stopped());
    }
    EXPECT_EQ(Tables(Db()).size(), 1u);
    EXPECT_TRUE(HasScheduleStyle(Db()));
}

// A stop taken during the dialog's OK ends the dialog as cancelled: the file chosen is not
// written (a file there already keeps its bytes), and neither the table source (the project's
// worksheet) nor the drawing's data is given the new path.
TEST_F(Schedule, AStopDuringOkWritesNeitherTheFileNorTheProject)
{
    ASSERT_EQ(Factory()->DataSet("Sched_Door_Schedule", Windows("old.dwg").c_str()), 1);
    struct Case {
        const char* id;
        const char* name;
        bool exists;
    } cases[] = {{"a new file", "new.dwg", false}, {"a file there already", "there.dwg", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string posix = dir.path() + "/" + c.name;
        if (c.exists) {
            std::ofstream(posix) << "old";
        }
        CtrlC ctrlC;
        StoppingTable doors(0);
        ui.dialogAs<CSchedGenGuiDlg>(IDD_SCHEDGEN, "", [&](CSchedGenGuiDlg& d) {
            d.SetDlgItemText(IDC_SCHEDFILE, Windows(c.name).c_str());
            doors.stopAt = doors.reads + 2; // pressed while the writer reads the rows
            d.SendDlgItemMessage(IDOK, BM_CLICK);
        });
        if (c.exists)
            ui.messageBox("You are about to overwrite an existing file. Continue?", IDYES);
        CSchedGenGuiDlg dialog(&doors);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(CtrlC::Taken());
        EXPECT_EQ(fs::exists(posix), c.exists);
        if (c.exists) {
            EXPECT_EQ((std::stringstream() << std::ifstream(posix).rdbuf()).str(), "old");
        }
        EXPECT_EQ(doors.file, "") << "the worksheet keeps its file";
        CString kept;
        ASSERT_EQ(Factory()->DataGet("Sched_Door_Schedule", kept), 1);
        EXPECT_EQ(kept.str(), Windows("old.dwg"));
    }
}

// ---- the schedule file dialog ----

// The file kept for the schedule is offered; OK writes the table into it (a mixed-case ".DwG"
// is a drawing), keeps the path in the table source and in the current drawing.
TEST_F(Schedule, TheKeptFileIsOfferedAndOkWritesAndKeepsTheNewOne)
{
    FixedTable doors = Doors();
    ASSERT_EQ(Factory()->DataSet("Sched_Door_Schedule", Windows("old.dwg").c_str()), 1);
    const std::string chosen = Windows("New.DwG");
    std::string offered;
    ui.dialogAs<CSchedGenGuiDlg>(IDD_SCHEDGEN, "", [&](CSchedGenGuiDlg& d) {
        CString text;
        d.GetDlgItemText(IDC_SCHEDFILE, text);
        offered = text.str();
        d.SetDlgItemText(IDC_SCHEDFILE, chosen.c_str());
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    CSchedGenGuiDlg dialog(&doors);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(offered, Windows("old.dwg"));
    EXPECT_EQ(dialog.m_scheduleKey, "Sched_Door_Schedule");
    EXPECT_TRUE(fs::exists(dir.path() + "/New.DwG"));
    EXPECT_EQ(doors.file, chosen);
    CString kept;
    ASSERT_EQ(Factory()->DataGet("Sched_Door_Schedule", kept), 1);
    EXPECT_EQ(kept.str(), chosen);
}

TEST_F(Schedule, BrowseOffersDrawingsFromTheCurrentPath)
{
    FixedTable doors = Doors();
    const std::string picked = Windows("picked.dwg");
    ui.dialogAs<CSchedGenGuiDlg>(IDD_SCHEDGEN, "", [&](CSchedGenGuiDlg& d) {
        d.SetDlgItemText(IDC_SCHEDFILE, Windows("typed.dwg").c_str());
        d.SendDlgItemMessage(IDC_SCHEDBROWSE, BM_CLICK);
        CString text;
        d.GetDlgItemText(IDC_SCHEDFILE, text);
        EXPECT_EQ(text.str(), picked);
        d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
    });
    ui.fileDialog("", picked);
    CSchedGenGuiDlg dialog(&doors);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    bool seen = false;
    for (const vt::testing::UiCall& call : ui.calls()) {
        if (call.kind != "file dialog")
            continue;
        seen = true;
        for (const char* setting : {"*.dwg | *.dwg", "typed.dwg", "dwg"})
            EXPECT_NE(call.detail.find(setting), std::string::npos) << setting << " in " << call.detail;
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(fs::exists(dir.path() + "/picked.dwg")) << "Cancel writes nothing";
}

struct RefusalCase {
    const char* id;
    std::string name;    // in the test folder (a sub-folder that does not exist fails the write)
    bool exists;         // the file is there before
    int open;            // the file is open: 1 in this host, 2 in another host, 3 in this host by
                         // another name (the dialog is given a symbolic link to it)
    const char* message; // the message shown (a part of it)
    int answer;          // its answer
    bool written;        // the file was (re)written
    int result;          // the dialog's end
    bool kept;           // the path was given to the table source (before the write)
};

TEST_F(Schedule, OkRefusesOrAsksAndKeepsTheDialogOpen)
{
    const RefusalCase cases[] = {
        {"not a drawing", "doors.dxf", false, false, "The file to generate must be a .dwg (Autocad drawing) file",
         IDOK, false, IDCANCEL, false},
        {"no extension", "doors", false, false, "The file to generate must be a .dwg", IDOK, false, IDCANCEL, false},
        {"overwrite refused", "kept.dwg", true, false, "You are about to overwrite an existing file. Continue?", IDNO, false, IDCANCEL, false},
        {"overwrite accepted", "over.dwg", true, false, "You are about to overwrite an existing file. Continue?", IDYES, true, IDOK, true},
        {"a folder that is not there", "none/doors.dwg", false, false, "Error saving to ", IDOK, false, IDCANCEL, true},
        {"open in the host", "open.dwg", true, 1, "is open: close it before generating the schedule into it", IDOK,
         false, IDCANCEL, false},
        {"open in the host by another name", "alias.dwg", true, 3, "alias.dwg is open in this host: close it before "
         "generating the schedule into it", IDOK, false, IDCANCEL, false},
        {"open in another host", "theirs.dwg", true, 2, "theirs.dwg cannot be written: it is open in another host: ", IDOK,
         false, IDCANCEL, false},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.id);
        FixedTable doors = Doors();
        const std::string posix = dir.path() + "/" + c.name;
        if (c.exists && c.open != 3) {
            std::ofstream(posix) << "old";
        }
        // Another host: a process that holds the drawing's lock until the dialog is done.
        std::unique_ptr<vt::testing::ChildProcess> other;
        int release = -1;
        if (c.open == 2) {
            int done[2];
            ASSERT_EQ(::pipe(done), 0);
            other = std::make_unique<vt::testing::ChildProcess>(
                [&](vt::testing::ChildProcess& self) {
                    vt::host::DrawingLock::Result got = vt::host::DrawingLock::Take(posix);
                    self.Send(got.lock ? "taken" : "not taken");
                    char x;
                    return ::read(done[0], &x, 1) == 1 ? 0 : 1;
                },
                60);
            ::close(done[0]);
            release = done[1];
            std::string line;
            ASSERT_TRUE(other->ReadLine(line));
            ASSERT_EQ(line, "taken");
        }
        const std::string opened = c.open == 3 ? dir.path() + "/aliased.dwg" : posix;
        if (c.open == 1 || c.open == 3) {
            Record(Windows(opened.substr(dir.path().size() + 1)).c_str()); // its interface: opening asks nothing
            AcDbDatabase blank(true, true);
            ASSERT_EQ(blank.saveAs(opened.c_str()), Acad::eOk);
            Run("OPEN " + opened + "\n");
            ASSERT_NE(app->GetOpenDatabase(Windows(opened.substr(dir.path().size() + 1)).c_str()), nullptr);
        }
        if (c.open == 3) {
            ASSERT_EQ(::symlink(opened.c_str(), posix.c_str()), 0);
            ASSERT_EQ(app->GetOpenDatabase(Windows(c.name).c_str()), nullptr) << "another name of the file";
        }
        const auto before = fs::exists(posix) ? fs::last_write_time(posix) : fs::file_time_type();
        ui.dialogAs<CSchedGenGuiDlg>(IDD_SCHEDGEN, "", [&](CSchedGenGuiDlg& d) {
            d.SetDlgItemText(IDC_SCHEDFILE, Windows(c.name).c_str());
            d.SendDlgItemMessage(IDOK, BM_CLICK);
            if (c.result == IDCANCEL) {
                EXPECT_TRUE(IsWindow(d.GetSafeHwnd())) << "the dialog stays open";
                d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
            }
        });
        ui.messageBox(c.message, c.answer);
        CSchedGenGuiDlg dialog(&doors);
        EXPECT_EQ(dialog.DoModal(), c.result);
        const bool written = fs::exists(posix) && (!c.exists || fs::last_write_time(posix) != before);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(doors.file.empty(), !c.kept);
        if (c.open == 1 || c.open == 3)
            Run("CLOSE\nN\n");
        if (other) {
            EXPECT_EQ(::write(release, "x", 1), 1);
            ::close(release);
            EXPECT_EQ(other->Wait(), 0);
        }
    }
    // A question to replace a file that finds no answer (a scripted run) keeps the file.
    for (const vt::testing::UiCall& call : ui.calls())
        if (call.text.find("already exists") != std::string::npos) {
            EXPECT_EQ(call.text.rfind(dir.path() + "/", 0), 0u) << "the POSIX path: " << call.text;
            EXPECT_NE(call.detail.find("MB_YESNO"), std::string::npos) << call.detail;
            EXPECT_NE(call.detail.find("MB_DEFBUTTON2"), std::string::npos) << "No by default: " << call.detail;
        }
}

// The launcher makes the generated drawing current, opening it; Cancel opens nothing.
TEST_F(Schedule, TheLauncherOpensTheGeneratedDrawing)
{
    FixedTable doors = Doors();
    const int documents = acDocManager->documentCount();
    ui.dialogAs<CSchedGenGuiDlg>(IDD_SCHEDGEN, "", [](CSchedGenGuiDlg& d) { d.SendDlgItemMessage(IDCANCEL, BM_CLICK); });
    EXPECT_EQ(CQrvDlgSchedGen(&doors).Run(), 0);
    EXPECT_EQ(acDocManager->documentCount(), documents);

    const std::string path = Windows("launched.dwg");
    Record(path.c_str()); // the new drawing's interface, so that opening asks nothing
    ui.dialogAs<CSchedGenGuiDlg>(IDD_SCHEDGEN, "", [&](CSchedGenGuiDlg& d) {
        d.SetDlgItemText(IDC_SCHEDFILE, path.c_str());
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    EXPECT_EQ(CQrvDlgSchedGen(&doors).Run(), 0);
    EXPECT_EQ(acDocManager->documentCount(), documents + 1);
    CString current;
    EXPECT_TRUE(app->GetCurrentDrawingPath(current));
    EXPECT_EQ(current.str(), path);
    EXPECT_EQ(Tables(acDocManager->curDocument()->database()).size(), 1u);
}

} // namespace

// PostAllSave_bench.cpp: the road's heaviest steps on a drawing of door blocks, in the CAD host
// run in this process with the plug-in's application object and the real data manager:
// QRVPostAll (every door handed to the project and given a page through the entity map) and
// QSAVE (the drawing written and the pending assignments applied to the project database).
// - 5,000 doors of one block: a run of doors of one map shares one new page; timed against
//   appending the same 5,000 blocks to a drawing through the drawing database alone and saving
//   it, in the same run (that drawing is the one the host then opens). The counters give each
//   part and the ratio x_arx.
// - 1,000 and 10,000 doors of two blocks in turn, each block mapped to the worksheet on a new
//   page: every door gets a page of its own. The counters give each part's time and the
//   project database's flushes (syncs to the disk) in each part, which must not grow with the
//   doors.
// A run where a door's assignment is not stored fails.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "apps/road/DoorDrawing.h"
#include "cad/QRVNonEntDataObject.h"
#include "cad/tests/DrawingBuilder.h"
#include "cad/xqrvEditorReactor.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvSheet.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/Host.h"
#include "platform/isam/engine.h"
#include "plugin/DocumentState.h"
#include "plugin/MorvDoorLabelCmd.h"
#include "plugin/Tessaplan.h"
#include "testing/UiScript.h"

namespace {

constexpr int kDoors = 5000;
// The blocks of the doors given pages of their own, in turn.
const char* const kOwnPageBlocks[] = {"DOOR", "DOORB"};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The host opened on the drawing of the doors, the data manager switched on with a new project
// whose worksheet "Doors" takes the doors (a posting run puts a run of entities of one map on
// one new page). The test fixture's set-up is reused as it is; its checks report into the
// process's own result, read back through HasFailure.
class DoorRoad : public vt::testing::CoordFixture {
public:
    void TestBody() override {}

    // The fixture's folders and settings; false when they could not be made.
    bool Prepare()
    {
        SetUp();
        return !HasFailure();
    }
    // False (with the reason) when any step failed.
    // blocks: each is mapped to the worksheet on a new page.
    bool Start(const std::string& drawing, std::string& why, const std::vector<const char*>& blocks = {"DOOR"})
    {
        vt::host::HostOptions options;
        options.drawing = drawing;
        if (!host.start(options))
            return Fail(why, "the host did not open the drawing of the doors");
        QRVNonEntDataObject::rxInit();
        app = std::make_unique<Tessaplan>(nullptr, nullptr);
        app->SetResourceModuleHandle(plugin);
        AcApDocument* doc = acDocManager->curDocument();
        app->m_docState = new DocumentState(doc);
        app->m_docState->SelectDocument(doc);
        app->m_docState->SetupStatusBar(doc);
        AttachDbReactor(app->m_docState);
        editor = std::make_unique<xqrvEditorReactor>(true);
        commands = std::make_unique<MorvDoorLabelCmd>();
        commands->registerCommands();

        ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        for (const char* block : blocks)
            if (!MapDoors(QRV_PAGEASN_NEW, block))
                return Fail(why, "the entity map was not stored");

        UserReady();
        ExpectNewProject([](CQrvDlgProject& d) { SubmitProject(d, "Tower", "7"); });
        CancelProgress(); // the new project's template download
        Run("VTPANE 0 L\n");
        iface = app->getInterface(nullptr);
        if (!iface || !iface->GetProject())
            return Fail(why, "the master pane made no project");
        MakeTree(iface->GetProject()); // the menu the worksheets hang from
        sheet = MakeSheet(iface->GetProject(), "W1", "Doors");
        if (HasFailure() || ui.pending() != 0)
            return Fail(why, "switching the data manager on did not go as scripted");
        return true;
    }
    void Stop()
    {
        commands.reset();
        editor.reset();
        app.reset();
        TearDown();
        host.stop();
    }
    std::string Run(const std::string& input)
    {
        host.takeTranscript();
        host.feed(input);
        return host.takeTranscript();
    }
    // Doors of the drawing with an assignment stored in the project database.
    int StoredAssignments()
    {
        AcDbBlockTableRecord* model = nullptr;
        if (acdbOpenObject(model, acDocManager->curDocument()->database()->modelSpaceId(), AcDb::kForRead) !=
            Acad::eOk)
            return -1;
        std::vector<AcDbObjectId> ids = model->vtEntities();
        model->close();
        const CString dwgDBID = iface->GetDwgDBID();
        int n = 0;
        for (const AcDbObjectId& id : ids)
            n += ProjDBaseGet()->EntityAsnExists(dwgDBID, DrawingBuilder::Handle(id).c_str()) ? 1 : 0;
        return n;
    }

    bool Scripted() const { return !HasFailure() && ui.pending() == 0; }
    void PrintPrompts() const
    {
        for (const std::string& line : ui.transcript())
            std::fprintf(stderr, "  %s\n", line.c_str());
    }
    std::string Folder() const { return dir.path(); }

    static bool Fail(std::string& why, const char* what)
    {
        why = what;
        return false;
    }

    vt::host::Host host;
    std::unique_ptr<Tessaplan> app;
    std::unique_ptr<xqrvEditorReactor> editor;
    std::unique_ptr<MorvDoorLabelCmd> commands;
    CQrvInterfaceX* iface = nullptr;
    CQrvSheet* sheet = nullptr;
};

// The drawing of the doors written through the drawing database alone: its own share of the
// work, and the drawing the host then opens.
bool AppendAndSave(const std::string& path, double& append, double& save, int doors = kDoors,
                   const std::vector<const char*>& names = {"DOOR"})
{
    return vt::road::WriteDoorDrawing(path, doors, names, append, save);
}

// What one road measured.
struct RoadRun {
    double append = 0, arxSave = 0; // the drawing database's own share
    double post = 0, qsave = 0;
    long postFlushes = 0, saveFlushes = 0;
    int pages = 0;
};

// One road: the drawing of the doors (of the blocks given, in turn) made through the drawing
// database, the host opened on it with each block mapped to a new page, QRVPostAll and QSAVE
// timed and their flushes counted. False, with why, when a step failed, a door's assignment was
// not stored or a prompt came that the run did not expect.
bool RunRoad(int doors, const std::vector<const char*>& blocks, RoadRun& run, std::string& why)
{
    DoorRoad road;
    bool ok = road.Prepare();
    if (!ok)
        why = "the data manager's test set-up failed";
    const std::string drawing = road.Folder() + "/doors.dwg";
    if (ok && !(ok = AppendAndSave(drawing, run.append, run.arxSave, doors, blocks)))
        why = "the drawing database did not append and save the doors";
    ok = ok && road.Start(drawing, why, blocks);
    if (ok) {
        long flushes = vt::isam::FlushCount();
        auto start = std::chrono::steady_clock::now();
        road.Run("QRVPostAll\n");
        run.post = Seconds(start);
        run.postFlushes = vt::isam::FlushCount() - flushes;
        flushes = vt::isam::FlushCount();
        start = std::chrono::steady_clock::now();
        road.Run("QSAVE\n");
        run.qsave = Seconds(start);
        run.saveFlushes = vt::isam::FlushCount() - flushes;
        run.pages = road.sheet->PageCount();
        const int stored = road.StoredAssignments();
        if (!road.Scripted()) {
            road.PrintPrompts();
            why = "a prompt came that the run did not expect";
            ok = false;
        } else if (run.pages < 1 || stored != doors) {
            char text[128];
            std::snprintf(text, sizeof text, "%d pages and %d stored assignments for %d doors", run.pages, stored, doors);
            why = text;
            ok = false;
        }
    }
    road.Stop();
    return ok;
}

void BM_PostAllAndSaveFiveThousandDoors(benchmark::State& state)
{
    RoadRun sum;
    for (auto _ : state) {
        RoadRun run;
        std::string why;
        if (!RunRoad(kDoors, {"DOOR"}, run, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(run.post + run.qsave);
        sum.post += run.post;
        sum.qsave += run.qsave;
        sum.append += run.append;
        sum.arxSave += run.arxSave;
        state.counters["pages"] = run.pages;
    }
    const double n = static_cast<double>(state.iterations());
    if (n == 0 || sum.append + sum.arxSave <= 0)
        return;
    state.counters["doors"] = kDoors;
    state.counters["postall_ms"] = sum.post * 1e3 / n;
    state.counters["qsave_ms"] = sum.qsave * 1e3 / n;
    state.counters["arx_append_ms"] = sum.append * 1e3 / n;
    state.counters["arx_save_ms"] = sum.arxSave * 1e3 / n;
    state.counters["x_arx"] = (sum.post + sum.qsave) / (sum.append + sum.arxSave);
}

// Doors each on a page of its own: the post and the save, each timed, with the project
// database's flushes counted in each.
void BM_PostAllAndSaveDoorsOnPagesOfTheirOwn(benchmark::State& state)
{
    const int doors = static_cast<int>(state.range(0));
    const std::vector<const char*> blocks(std::begin(kOwnPageBlocks), std::end(kOwnPageBlocks));
    RoadRun sum;
    for (auto _ : state) {
        RoadRun run;
        std::string why;
        if (!RunRoad(doors, blocks, run, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        if (run.pages != doors) {
            state.SkipWithError("a door did not get a page of its own");
            return;
        }
        state.SetIterationTime(run.post + run.qsave);
        sum.post += run.post;
        sum.qsave += run.qsave;
        sum.postFlushes += run.postFlushes;
        sum.saveFlushes += run.saveFlushes;
    }
    const double n = static_cast<double>(state.iterations());
    if (n == 0)
        return;
    state.counters["doors"] = doors;
    state.counters["postall_ms"] = sum.post * 1e3 / n;
    state.counters["qsave_ms"] = sum.qsave * 1e3 / n;
    state.counters["postall_flushes"] = static_cast<double>(sum.postFlushes) / n;
    state.counters["qsave_flushes"] = static_cast<double>(sum.saveFlushes) / n;
}

} // namespace

BENCHMARK(BM_PostAllAndSaveFiveThousandDoors)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostAllAndSaveDoorsOnPagesOfTheirOwn)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The plug-in's resource scripts are read from the source tree, as in its tests.
    setenv("VT_SOURCE_DIR", VT_SOURCE_DIR_DEFAULT, 0);
    vt::testing::InstallScriptedUi();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// PostAllSave_bench.cpp: the road's heaviest steps on a drawing of 5,000 door blocks, in the
// CAD host run in this process with the plug-in's application object and the real data
// manager: QRVPostAll (every door handed to the project and given a page through the entity
// map; a run of doors of one map shares one new page) and QSAVE (the drawing written and the
// pending assignments applied to the project database), timed against appending the same
// 5,000 blocks to a drawing through the drawing database alone and saving it, in the same
// run (that drawing is the one the host then opens). The counters give each part and the
// ratio x_arx; a run where a door's assignment is not stored fails.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

#include "cad/QRVNonEntDataObject.h"
#include "cad/tests/DrawingBuilder.h"
#include "cad/xqrvEditorReactor.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvSheet.h"
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/Host.h"
#include "plugin/DocumentState.h"
#include "plugin/MorvDoorLabelCmd.h"
#include "plugin/Tessaplan.h"
#include "testing/UiScript.h"

namespace {

constexpr int kDoors = 5000;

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
    bool Start(const std::string& drawing, std::string& why)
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
        CQrvEntMap map;
        map.MapID = "DOOR";
        auto* wks = new CQrvEntMapWks;
        wks->WksID = "W1";
        wks->ProdType = "DOOR";
        wks->PageAsn = QRV_PAGEASN_NEW;
        map.WksAdd(wks);
        if (!EntMapFileGet()->MapPut(&map))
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

// The 5,000 door block references appended to a new drawing and the drawing written through the
// drawing database alone: its own share of the work, and the drawing the host then opens.
bool AppendAndSave(const std::string& path, double& append, double& save)
{
    auto start = std::chrono::steady_clock::now();
    AcDbDatabase db(true, false);
    AcDbBlockTable* table = nullptr;
    if (db.getBlockTable(table, AcDb::kForWrite) != Acad::eOk)
        return false;
    auto* rec = new AcDbBlockTableRecord();
    rec->setName("DOOR");
    AcDbObjectId block;
    Acad::ErrorStatus es = table->add(block, rec);
    rec->close();
    table->close();
    AcDbBlockTableRecord* model = nullptr;
    if (es == Acad::eOk)
        es = acdbOpenObject(model, db.modelSpaceId(), AcDb::kForWrite);
    for (int i = 0; es == Acad::eOk && i < kDoors; ++i) {
        auto* ref = new AcDbBlockReference(AcGePoint3d(i, 0, 0), block);
        AcDbObjectId id;
        if ((es = model->appendAcDbEntity(id, ref)) != Acad::eOk) {
            delete ref;
            break;
        }
        for (const auto& a : {std::pair<const char*, const char*>{"MARK", "D"}, {"WIDTH", "36"}}) {
            auto* attr = new AcDbAttribute();
            attr->setTag(a.first);
            attr->setTextString(a.second);
            AcDbObjectId attrId;
            if ((es = ref->appendAttribute(attrId, attr)) != Acad::eOk) {
                delete attr;
                break;
            }
            attr->close();
        }
        ref->close();
    }
    if (model)
        model->close();
    append = Seconds(start);
    if (es != Acad::eOk)
        return false;
    start = std::chrono::steady_clock::now();
    es = db.saveAs(path.c_str());
    save = Seconds(start);
    return es == Acad::eOk;
}

void BM_PostAllAndSaveFiveThousandDoors(benchmark::State& state)
{
    double post = 0, qsave = 0, append = 0, arxSave = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DoorRoad road;
        std::string why;
        if (!road.Prepare()) {
            state.SkipWithError("the data manager's test set-up failed");
            road.Stop();
            return;
        }
        const std::string drawing = road.Folder() + "/doors.dwg";
        double a = 0, s = 0;
        if (!AppendAndSave(drawing, a, s)) {
            state.SkipWithError("the drawing database did not append and save the doors");
            road.Stop();
            return;
        }
        append += a;
        arxSave += s;
        if (!road.Start(drawing, why)) {
            state.SkipWithError(why.c_str());
            road.Stop();
            return;
        }
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        road.Run("QRVPostAll\n");
        const double posted = Seconds(start);
        start = std::chrono::steady_clock::now();
        road.Run("QSAVE\n");
        const double saved = Seconds(start);
        state.SetIterationTime(posted + saved);
        post += posted;
        qsave += saved;
        state.PauseTiming();
        const int pages = road.sheet->PageCount();
        const int stored = road.StoredAssignments();
        const bool scripted = road.Scripted();
        road.Stop();
        state.counters["pages"] = pages;
        state.ResumeTiming();
        if (!scripted)
            road.PrintPrompts();
        if (pages < 1 || stored != kDoors) {
            char why[128];
            std::snprintf(why, sizeof why, "%d pages and %d stored assignments for %d doors", pages, stored, kDoors);
            state.SkipWithError(why);
            return;
        }
        if (!scripted) {
            state.SkipWithError("a prompt came that the run did not expect");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    if (n == 0 || append + arxSave <= 0)
        return;
    state.counters["doors"] = kDoors;
    state.counters["postall_ms"] = post * 1e3 / n;
    state.counters["qsave_ms"] = qsave * 1e3 / n;
    state.counters["arx_append_ms"] = append * 1e3 / n;
    state.counters["arx_save_ms"] = arxSave * 1e3 / n;
    state.counters["x_arx"] = (post + qsave) / (append + arxSave);
}

} // namespace

BENCHMARK(BM_PostAllAndSaveFiveThousandDoors)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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

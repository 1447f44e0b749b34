// CRGuiListDivTree_bench.cpp: the worksheets window's division tree over a worksheet of
// 20,000 pages: expanding the worksheet (its page rows, New Page and Deleted Pages inserted,
// linked, laid out and painted) and then one page row removed (it moves under Deleted Pages),
// against making and freeing the same 20,000 page rows alone in the same run. Prints the
// medians and the ratios. A tree that did not show every page, or a removal that did not take
// the row, fails the benchmark.
#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiListDivTree.h"

#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvProject.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDCvtBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "portal/CQrvMem.h"
#include "portal/CQrvMemNode.h"
#include "widgets/CRGuiRoot.h"

#include "platform/mfc/CWnd.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 20000;
constexpr int kWidth = 400, kHeight = 700;

// The node is returned unattached. The caller either hands it to Kid or ends it with
// DeleteDocument. The end flag is true for the worksheet nodes and false for the divisions above
// them.
CQrvMemNode* Node(const char* id, const char* name, bool end)
{
    auto* n = new CQrvMemNode;
    n->id = id;
    n->name = name;
    n->hasPropList = end;
    return n;
}

// The children's container is made on the first child and found again for later ones, so Doors and
// Windows share one under Openings. Returning the child lets calls nest, as in the Finishes line,
// where the inner call's result is the parent of Paint.
CQrvMemNode* Kid(CQrvMemNode* parent, CQrvMemNode* child)
{
    CQrvMemCont* kids = parent->FindCont(QRVMEM_CHILDREN);
    if (!kids) {
        kids = new CQrvMemCont(QRVMEM_CHILDREN);
        parent->AddChild(kids);
    }
    kids->AddChild(child);
    return child;
}

// The project, its stored menu tree and the window are set up once and shared by all rounds. A
// step that fails returns early with ok false, and the destructor still runs at exit.
struct Env {
    std::filesystem::path folder;
    HINSTANCE module = nullptr;
    CWnd host;
    CRGuiRoot* root = nullptr;
    CRGuiListDivTree* tree = nullptr;
    CQrvProject* project = nullptr;
    CQrvSheet* sheet = nullptr;
    bool ok = false;
    Env()
    {
        char pattern[] = "/tmp/vt-divtree-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        ProjDBaseFree();
        PrefsFree();
        setenv("VELLUMTIDE_REGISTRY", (folder / "registry").c_str(), 1);
        module = ::LoadResourceModule(VT_UI_RESOURCES);
        if (!module)
            return;
        AfxSetResourceHandle(module);
        const std::string path = (folder / "bench.qrvprj").string();
        CQrvDCvtBaseProj converter;
        delete converter.DBaseOpen(path.c_str(), kProjDBaseVersion);
        PrefsGet()->Write(kPrefDBaseProject, path.c_str());
        CQrvDBaseProj* db = ProjDBaseGet();
        if (!db->IsOpen())
            return;
        CQrvProjInfo info;
        if (!db->ProjDBIDAlloc(info.ProjDBID))
            return;
        info.ProjName = "Tower";
        info.ProjNum = "T-1";
        info.ActvSys = "ARCH";
        if (!db->ProjPut(&info))
            return;
        // The project is fetched by the ID under which its record was just put, so ProjPut has to
        // come first. It is not deleted here; the destructor calls ProjMgrFree.
        project = ProjMgrGet()->GetProject(info.ProjDBID);
        if (!project)
            return;
        // SYS > Openings (Doors, Windows), Finishes (Paint).
        CQrvMemNode* sys = Node("SYS", "System", false);
        CQrvMemNode* d1 = Kid(sys, Node("D1", "Openings", false));
        Kid(d1, Node("W1", "Doors", true));
        Kid(d1, Node("W2", "Windows", true));
        Kid(Kid(sys, Node("D2", "Finishes", false)), Node("W3", "Paint", true));
        // The tree is written to the database and the nodes built here are then deleted.
        // LoadMenuTree below has to follow the store, because it is what gives the project the
        // tree.
        db->MenuTreeStore(project->GetProjDBID(), project->GetProjDBID(), sys, 0);
        sys->DeleteDocument();
        // A node with the same ID as the stored Doors worksheet serves only to ask the project for
        // its sheet. It is deleted straight after, and only the sheet pointer is kept.
        CQrvMemNode* doors = Node("W1", "Doors", true);
        sheet = project->SheetFromNode(doors);
        doors->DeleteDocument();
        if (!sheet || !project->LoadMenuTree())
            return;
        for (int i = 0; i < kPages; ++i) {
            CQrvSheetPage* page = sheet->PageNew(QRV_PAGE_MANUAL);
            sheet->PageNameInit(page);
        }
        // The pages were added after the menu tree was loaded, so its counts are brought up to
        // date before the list is built from it.
        project->RecountMenuTree(project->MenuRoot());
        WNDCLASS wc{};
        wc.lpfnWndProc = ::DefWindowProc;
        wc.lpszClassName = "VtDivTreeBench";
        ::RegisterClass(&wc);
        host.CreateEx(0, "VtDivTreeBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
        root = new CRGuiRoot;
        RECT r = {0, 0, kWidth, kHeight};
        root->Create(&host, r, 100);
        tree = new CRGuiListDivTree(project, CRGuiListDivTree::MODE_WORKSHEETS);
        root->Add(tree);
        root->RecalcLayout();
        tree->Fill();
        // Row 0 is Openings. Expanding it adds Doors and Windows, while Finishes stays closed and
        // Paint has no row. That makes the four rows tested below: Openings, Doors, Windows,
        // Finishes.
        tree->ExpandNode(0);
        root->RecalcLayout();
        ok = root->m_hWnd != nullptr && sheet->PageCount() == kPages && tree->GetCount() == 4;
    }
    // Taken down from the outside in: the root with the tree that was given the project, the host
    // window, the projects, the database, the preferences, and at last the folder that held the
    // files.
    ~Env()
    {
        delete root;
        if (host.m_hWnd)
            host.DestroyWindow();
        ProjMgrFree();
        ProjDBaseFree();
        PrefsFree();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// The first call comes before the timed loop, so making the 20,000 pages is not measured.
Env& TheEnv()
{
    static Env env;
    return env;
}

std::vector<double> g_expand, g_remove, g_base; // milliseconds per round

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void ExpandAndRemove(benchmark::State& state)
{
    Env& env = TheEnv();
    if (!env.ok) {
        state.SkipWithError("the project or the window was not made");
        return;
    }
    CRGuiListDivTree* tree = env.tree;
    const int doors = 1; // Openings, Doors, Windows, Finishes
    // RemovePageRow is given a page number, not a row index. The page is the one at index 10,000,
    // so its row lies well inside the list, and the same page is used in each round.
    const int middle = env.sheet->PageAt(kPages / 2)->Page;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        tree->ExpandWorksheet(doors);
        env.root->Invalidate();
        // The paint is forced by pumping messages, so the expand time includes drawing and not
        // just the insertion of rows.
        vt::win32::test::PumpMessages();
        const auto b = std::chrono::steady_clock::now();
        // Four rows from the setup, 20,000 pages and one New Page row make 20,005. Deleted Pages
        // adds no row yet, as no page is deleted.
        if (tree->GetCount() != 4 + kPages + 1) {
            state.SkipWithError("the worksheet did not show every page");
            return;
        }
        tree->RemovePageRow(middle, doors);
        vt::win32::test::PumpMessages();
        const auto c = std::chrono::steady_clock::now();
        // One row fewer, the Deleted Pages group added.
        if (tree->GetCount() != 4 + kPages + 1) {
            state.SkipWithError("the page row was not removed");
            return;
        }
        // Puts the tree back to its four rows, so that the next round's expansion starts from the
        // same state and its count check holds. It lies between the removal's end and the
        // baseline's start and is in neither time.
        tree->RowAt(doors)->m_expanded = FALSE;
        tree->CollapseRow(doors);
        vt::win32::test::PumpMessages();

        // The baseline: the same page rows made and freed, nothing more.
        const auto d = std::chrono::steady_clock::now();
        std::vector<CRGuiLRowDivTree*> rows;
        // Reserving first keeps the vector's growth out of the baseline, which is meant to measure
        // the rows.
        rows.reserve(kPages);
        for (int i = 0; i < env.sheet->PageCount(); ++i)
            rows.push_back(new CRGuiLRowDivTree(env.sheet->PageAt(i), 2));
        // The vector holds plain pointers, so each row has to be deleted by hand; this is the
        // freeing half of the baseline.
        for (CRGuiLRowDivTree* row : rows)
            delete row;
        const auto e = std::chrono::steady_clock::now();
        state.counters["expand_ms"] = Ms(a, b);
        state.counters["remove_ms"] = Ms(b, c);
        // Reached only after both count checks, so a failed round leaves no sample and the three
        // vectors stay the same length.
        g_expand.push_back(Ms(a, b));
        g_remove.push_back(Ms(b, c));
        g_base.push_back(Ms(d, e));
    }
}

// The copy is sorted, not the caller's vector. Seven rounds give index 3, the fourth smallest, so
// one slow round hardly moves the result. An empty vector gives 0, which the ratio benchmark takes
// as no result.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void ExpandAndRemoveRatio(benchmark::State& state)
{
    for (auto _ : state) {
    }
    const double expand = Median(g_expand), remove = Median(g_remove), base = Median(g_base);
    // The removal's median is not tested because nothing is divided by it. The base divides both
    // ratios, so it must be above zero.
    if (expand <= 0 || base <= 0) {
        state.SkipWithError("no successful round to compare");
        return;
    }
    std::printf("\ndivision tree, worksheet of %d pages: expand + paint %.2f ms, one page row removed %.2f ms, "
                "the page rows made and freed alone %.2f ms (medians of %zu); ratios %.2f and %.3f\n",
                kPages, expand, remove, base, g_expand.size(), expand / base, remove / base);
    // With an expansion of 60 ms, a removal of 1 ms and a base of 20 ms, the ratios are 3 and
    // 0.05; the removal's is printed with a third decimal because it can be so small.
    state.counters["expand_ratio"] = expand / base;
    state.counters["remove_ratio"] = remove / base;
}

// Must stay ahead of the ratio benchmark, which finds empty vectors if it runs first.
BENCHMARK(ExpandAndRemove)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExpandAndRemoveRatio)->Iterations(1);

} // namespace

// UiJob.cpp: the main job's user-interface step (see the header).
#include "apps/UiJob.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "apps/DataManagerDialogs.h"
#include "apps/FolderLock.h"
#include "apps/PortalJob.h"
#include "apps/SampleDrawing.h"
#include "apps/uitour/UiTour.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProjMgr.h"
#include "datastore/CQrvEntMapFile.h"
#include "ui/CQrvDlgAdv.h"
#include "ui/CQrvDlgDivTree.h"
#include "ui/CQrvDlgEntMap.h"
#include "ui/CRGuiImgStore.h"

#include "platform/win32/install_layout.h"
#include "platform/win32/path_map.h"
#include "platform/win32/ui_backend.h"
#include "platform/win32/ui_scenario.h"

namespace vt::mainjob {

namespace {

// Tours the data manager's user interface in two calls: PrepareUiJob fills the single Scenario
// behind TheScenario, and RunUiJob reads it through the backend it installs, so PrepareUiJob has
// to succeed first. While the tour works the windows, modal dialogs reach
// UiJobBackend::modalDialog, which hands them to the tour, fills them from the scenario's fields
// or leaves them to the base class's rules. Failures gather in the tour and the pictures, and
// become the return code once the scoped objects are gone.
const char kDataFolder[] = "C:\\Vellumtide";
const char kDrawing[] = "C:\\Vellumtide\\Drawings\\UI tour.dwg";

struct Scenario {
    std::string path;
    std::vector<win32::ScenarioRule> rules;
    std::vector<DialogField> fields;
};

// Built on the first call and kept until the program ends, so the backend can hold a reference to
// it.
Scenario& TheScenario()
{
    static Scenario scenario;
    return scenario;
}

// The step's answers: the scenario's rules and "set" lines for the system's dialogs, each
// dialog pictured once its fields are set (before its button's click is handled); the project
// list handed to the tour; the portal's progress dialogs pictured and left to run.
class UiJobBackend : public win32::ScenarioUiBackend {
public:
    // Keeps references only: the scenario, the tour and the pictures must outlive the backend,
    // which is why RunUiJob declares them ahead of it.
    UiJobBackend(const Scenario& scenario, uitour::Tour& tour, uitour::Pictures& pictures)
        : ScenarioUiBackend(scenario.rules, std::cout), m_scenario(scenario), m_tour(tour), m_pictures(pictures)
    {
    }
    // The narrow cases are tested first and the base class's rules are the fallback. A request
    // without a window matches no case here, since the tour and the pictures need one to work on.
    win32::ModalDialogAnswer modalDialog(const win32::ModalDialogRequest& request) override
    {
        if (request.window && request.templateId == 527) {
            std::printf("dialog: \"%s\" -> runs until its request ends\n", request.caption.c_str());
            m_pictures.Take(request.window, "progress");
            return win32::ModalDialogAnswer::Scripted;
        }
        // The typeid comparison is exact, so a class derived from CQrvDlgAdv does not match, and
        // it is what makes the static_cast below valid. The caption is tested too because one
        // class can serve several dialogs; another caption falls through to the later cases.
        if (request.window && request.dialog && request.type && *request.type == typeid(CQrvDlgAdv) &&
            request.caption.find("QRV Project List") != std::string::npos) {
            std::printf("dialog: \"%s\" -> driven by the tour\n", request.caption.c_str());
            m_tour.ProjectList(*static_cast<CQrvDlgAdv*>(request.dialog));
            return win32::ModalDialogAnswer::Scripted;
        }
        if (request.window && request.dialog && request.type && *request.type == typeid(CQrvDlgEntMap)) {
            std::printf("dialog: \"%s\" -> driven by the tour\n", request.caption.c_str());
            m_tour.MappingDialog(*static_cast<CQrvDlgEntMap*>(request.dialog));
            return win32::ModalDialogAnswer::Scripted;
        }
        if (request.window && request.dialog && request.type && *request.type == typeid(CQrvDlgDivTree)) {
            std::printf("dialog: \"%s\" -> driven by the tour\n", request.caption.c_str());
            m_tour.DivisionTree(*static_cast<CQrvDlgDivTree*>(request.dialog));
            return win32::ModalDialogAnswer::Scripted;
        }
        if (request.window && IsFilledDialog(request)) {
            const win32::ModalDialogAnswer answer =
                AnswerDataManagerDialog(request, m_scenario.rules, m_scenario.fields, std::cout);
            // A dialog that got any other answer is returned without a picture.
            if (answer == win32::ModalDialogAnswer::Scripted)
                m_pictures.Take(request.window, Slug(request.caption));
            return answer;
        }
        return ScenarioUiBackend::modalDialog(request);
    }

private:
    // "Project Information" -> "project-information".
    static std::string Slug(const std::string& caption)
    {
        // Each run of other characters becomes one dash, with none at either end: "Import / Export
        // (2)" grows to "import-export-2-" and the loop at the end trims it to "import-export-2".
        std::string out;
        for (char c : caption) {
            // The cast matters where char is signed: isalnum and tolower are undefined for
            // negative values other than EOF.
            if (std::isalnum(static_cast<unsigned char>(c)))
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            else if (!out.empty() && out.back() != '-')
                out += '-';
        }
        while (!out.empty() && out.back() == '-')
            out.pop_back();
        // A caption without a letter or digit still needs a file name.
        return out.empty() ? "dialog" : out;
    }

    const Scenario& m_scenario;
    uitour::Tour& m_tour;
    uitour::Pictures& m_pictures;
};

// Makes the UI layer's backend `backend` for the lifetime of the object, then puts the earlier
// one back.
class BackendScope {
public:
    // The earlier backend is read in the initializer, before the body replaces it; read
    // afterwards, it would be `backend` itself and nothing would be restored.
    explicit BackendScope(win32::UiBackend* backend) : m_previous(&win32::CurrentUiBackend())
    {
        win32::SetUiBackend(backend);
    }
    ~BackendScope() { win32::SetUiBackend(m_previous); }

private:
    win32::UiBackend* m_previous;
};

} // namespace

bool PrepareUiJob(std::string& error)
{
    Scenario& s = TheScenario();
    s.path = win32::SharedFile("scenarios/ui-tour.scenario");
    std::ifstream in(s.path, std::ios::binary);
    if (!in) {
        error = "Cannot read the scenario " + s.path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    // The order counts: CheckDialogFields compares the fields and rules that the two calls before
    // it filled. The first failure stops the chain, and its message is put after the file's name.
    if (!TakeDialogFields(body, s.fields, error) || !win32::ParseScenario(body, s.rules, error) ||
        !CheckDialogFields(s.fields, s.rules, error)) {
        error = "The scenario " + s.path + ", " + error;
        return false;
    }
    return true;
}

int RunUiJob(const std::string& pngFolder)
{
    std::printf("UI: the data manager's windows and dialogs, driven as a user works them; answers from %s, pictures "
                "into %s\n",
                TheScenario().path.c_str(), pngFolder.c_str());
    // The loopback portal writes its address into the shared settings: the data folder is held
    // while it runs, as in the other portal steps.
    FolderLock dataLock;
    std::string why, dataFolder;
    win32::MapWindowsPath(kDataFolder, dataFolder);
    if (!dataLock.Take(dataFolder, [] { std::printf("Another run of the main job has the data folder; waiting for it.\n"); },
                       why)) {
        std::fprintf(stderr, "The data folder %s could not be locked: %s\n", dataFolder.c_str(), why.c_str());
        return 1;
    }
    int rc = 0;
    uitour::Pictures pictures(pngFolder, [](const std::string& path) { std::printf("UI picture: %s\n", path.c_str()); });
    uitour::Tour tour(pictures, [](const std::string& line) { std::printf("UI: %s\n", line.c_str()); });
    {
        // This block fixes the order of teardown. Locals go in reverse, so the interface, the
        // drawing and the portal are destroyed while this backend is still current; then the scope
        // puts the earlier one back, and only then does the backend go. The data lock, declared
        // outside, outlasts the portal.
        UiJobBackend backend(TheScenario(), tour, pictures);
        BackendScope scope(&backend);
        LoopbackPortal portal;
        // The early return frees the shared project manager and entity map file by hand, as the
        // normal path does; the scope's destructor restores the backend.
        if (!portal.Start(true)) {
            ProjMgrFree();
            EntMapFileFree();
            return 1;
        }
        CRGuiImgStore::Release();
        SampleDrawing drawing(kDrawing);
        // The drawing's door, of the sample doors' map id.
        CEntity* door = drawing.AddEntity("D-201", "DOOR");
        door->SetPropValue("MARK", "D07");
        door->SetPropValue("FINISH", "oak");
        CQrvInterfaceX iface(&drawing);
        iface.OnDwgOpen(nullptr);
        // Each step builds on the one before: the project is asked of the interface only after the
        // drawing is bound to it. A false here skips the rest but not the closing below, and does
        // not set rc; the lists read after the block decide that.
        if (tour.OpenProjectList() && tour.BindDrawing(iface)) {
            tour.EntityMapping(iface.GetProject(), *door);
            tour.Worksheets(iface);
        }
        // The drawing is closed while the project manager and the entity map file still exist;
        // they are freed after it.
        iface.OnDwgClose();
        ProjMgrFree();
        EntMapFileFree();
        CRGuiImgStore::Release();
    }
    // All three lists are printed in full before returning, so one run shows every failure rather
    // than the first.
    for (const std::string& error : tour.Errors()) {
        std::fprintf(stderr, "UI: %s\n", error.c_str());
        rc = 1;
    }
    for (const std::string& failure : pictures.Failures()) {
        std::fprintf(stderr, "UI picture: %s\n", failure.c_str());
        rc = 1;
    }
    for (const std::string& bad : uitour::BlankOrMissing(pictures.Taken())) {
        std::fprintf(stderr, "UI picture: %s\n", bad.c_str());
        rc = 1;
    }
    if (rc == 0)
        std::printf("UI: every step held; %d pictures in %s, none blank.\n", static_cast<int>(pictures.Taken().size()),
                    pngFolder.c_str());
    return rc;
}

} // namespace vt::mainjob

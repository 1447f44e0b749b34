// main.cpp: the main job's driver. It runs the furthest workflow of the system that exists
// today: the project database on the user's data drive (C:, under $VELLUMTIDE_HOME) is opened
// (created or converted as needed), a sample project is stored under a newly allocated id (on the
// first run; later runs find it again),
// taken to the loopback portal (discovery, its menu tree, its upload: PortalJob.cpp), every
// stored project is listed (name, number, active system), and the data manager's main road
// runs on the sample drawing (MainRoad.cpp): a project made for it, its doors assigned to pages,
// saved and opened again; a later run opens the drawing it kept. Last, the data manager's
// windows and dialogs are toured as a user works them (UiJob.cpp), a picture of each saved into
// a folder: "ui-pictures" beside the project database, or the one --png-dir names.
//
// It runs unattended: the system's own dialogs are answered from a scenario (the one shipped
// in share/vellumtide/scenarios, or the file --scenario names), each answer is printed, and
// standard input is never read. Every path it prints is the one really used, in the form the
// user knows.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "foundation/PathUtils.h"
#include "platform/mfc/afx.h"
#include "platform/win32/error.h"
#include "platform/win32/install_layout.h"
#include "platform/win32/path_map.h"
#include "platform/win32/registry.h"
#include "platform/win32/resources.h"
#include "platform/win32/ui_scenario.h"
#include "apps/DataManagerDialogs.h"
#include "apps/FolderLock.h"
#include "apps/MainRoad.h"
#include "apps/PortalJob.h"
#include "apps/UiJob.h"

namespace {

const char kDataFolder[] = "C:\\Vellumtide";
const char kDefaultDatabase[] = "C:\\Vellumtide\\Projects.qrvprj";

// Tells about a portal progress dialog (template 527), which the main job leaves to run to its
// own end; false for any other dialog.
bool PortalProgress(const vt::win32::ModalDialogRequest& request)
{
    if (request.templateId != 527 || !request.window)
        return false;
    std::printf("dialog: \"%s\" -> runs until its request ends\n", request.caption.c_str());
    return true;
}

// The scenario backend, remembering the name the file dialog was answered with, so that a
// failure names the file that was tried.
class MainJobUi : public vt::win32::ScenarioUiBackend {
public:
    MainJobUi(std::vector<vt::win32::ScenarioRule> rules, std::vector<vt::mainjob::DialogField> fields, std::ostream& report)
        : ScenarioUiBackend(rules, report), m_rules(std::move(rules)), m_fields(std::move(fields)), m_report(report)
    {
    }
    bool fileDialog(const vt::win32::FileDialogRequest& request, std::string& path) override
    {
        bool ok = ScenarioUiBackend::fileDialog(request, path);
        cancelled = !ok;
        tried = ok ? path : request.initialFile;
        if (ok && !request.defaultExt.empty() && path.find_last_of('.') == std::string::npos)
            tried += "." + request.defaultExt;
        return ok;
    }
    // The portal's progress dialog runs to its own end: nothing is clicked. The fields of the
    // data manager's own dialogs come from the scenario's "set" lines.
    vt::win32::ModalDialogAnswer modalDialog(const vt::win32::ModalDialogRequest& request) override
    {
        if (PortalProgress(request))
            return vt::win32::ModalDialogAnswer::Scripted;
        if ((!request.window && request.dialog) || vt::mainjob::IsFilledDialog(request))
            return vt::mainjob::AnswerDataManagerDialog(request, m_rules, m_fields, m_report);
        return ScenarioUiBackend::modalDialog(request);
    }
    std::string tried;
    bool cancelled = false; // the last file dialog was cancelled

private:
    std::vector<vt::win32::ScenarioRule> m_rules;
    std::vector<vt::mainjob::DialogField> m_fields;
    std::ostream& m_report;
};

// Reads the scenario (`path` is absolute): its rules, and the fields of the data manager's
// dialogs. Every error names the file.
bool LoadScenario(const std::string& path, std::vector<vt::win32::ScenarioRule>& rules,
                  std::vector<vt::mainjob::DialogField>& fields, std::string& error)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "Cannot read the scenario " + path + ": it is a folder, not a scenario file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Cannot read the scenario " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "Cannot read the scenario " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string body = text.str();
    if (!vt::mainjob::TakeDialogFields(body, fields, error) || !vt::win32::ParseScenario(body, rules, error) ||
        !vt::mainjob::CheckDialogFields(fields, rules, error)) {
        error = "The scenario " + path + ", " + error;
        return false;
    }
    return true;
}

int Usage(FILE* to, int rc)
{
    std::fprintf(to, "usage: vellumtide [--scenario <file>] [--png-dir <folder>]\n"
                     "  Runs the main job unattended; the system's dialogs are answered from the scenario\n"
                     "  (default: %s).\n"
                     "  The pictures of the data manager's windows go into the folder --png-dir names\n"
                     "  (default: ui-pictures beside the project database).\n",
                 vt::win32::SharedFile("scenarios/first-run.scenario").c_str());
    return rc;
}

// Where a folder set by an environment value comes from, for the user.
std::string Origin(const char* env)
{
    const char* v = std::getenv(env);
    return v && *v ? std::string("set by $") + env : std::string("the default; $") + env + " moves it";
}

// Makes the folder and checks that a file can be created in it; "" or the system's reason.
std::string WritableFolder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return ec.message();
    std::string probe = folder + "/.write-test-XXXXXX";
    int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return "";
}

// The sample project an earlier run stored: named and numbered after its own id.
bool FindSampleProject(CQrvDBaseProj* db, CQrvProjInfo& sample)
{
    CQrvProjInfoArray projects;
    db->ProjListGet(TRUE, projects);
    bool found = false;
    for (int i = 0; i < projects.GetSize() && !found; ++i) {
        const CQrvProjInfo* p = projects[i];
        CString name, number;
        name.Format("Sample project %s", p->ProjDBID.GetString());
        number.Format("S-%s", p->ProjDBID.GetString());
        if (p->ProjName.Compare(name) == 0 && p->ProjNum.Compare(number) == 0)
            found = db->ProjGet(p->ProjDBID, &sample) != FALSE;
    }
    ProjInfoArrayFree(projects);
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    // Lines reach a log or a pipe in the order they were printed, errors among them.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string scenario = vt::win32::SharedFile("scenarios/first-run.scenario");
    std::string pngDir; // empty: beside the project database
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--scenario" && i + 1 < argc)
            scenario = std::filesystem::absolute(argv[++i]).lexically_normal().string();
        else if (a == "--png-dir" && i + 1 < argc && *argv[i + 1])
            pngDir = std::filesystem::absolute(argv[++i]).lexically_normal().string();
        else if (a == "--help" || a == "-h")
            return Usage(stdout, 0);
        else
            return Usage(stderr, 2);
    }
    // The folders are fixed for the whole run: relative values are taken from the folder the
    // job was started in.
    for (const char* env : {"VELLUMTIDE_HOME", "VELLUMTIDE_REGISTRY"})
        if (std::string abs = vt::win32::EnvFolder(env); !abs.empty())
            ::setenv(env, abs.c_str(), 1);

    std::printf("Vellumtide main job: project database on the embedded default.\n");
    const std::string driveRoot = vt::win32::DriveFolder('C');
    const std::string settings = vt::win32::RegistryRoot();
    std::printf("Data drive C: is %s (%s)\n", driveRoot.c_str(), Origin("VELLUMTIDE_HOME").c_str());
    std::printf("Settings are in %s (%s)\n", settings.c_str(), Origin("VELLUMTIDE_REGISTRY").c_str());
    if (std::string why = WritableFolder(settings); !why.empty()) {
        std::fprintf(stderr, "The settings folder %s cannot be written (%s): %s\n", settings.c_str(),
                     Origin("VELLUMTIDE_REGISTRY").c_str(), why.c_str());
        return 1;
    }

    std::vector<vt::win32::ScenarioRule> rules;
    std::vector<vt::mainjob::DialogField> fields;
    std::string error;
    if (!LoadScenario(scenario, rules, fields, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!vt::mainjob::PrepareUiJob(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    MainJobUi ui(std::move(rules), std::move(fields), std::cout);
    vt::win32::SetUiBackend(&ui);
    std::printf("Answers come from the scenario %s\n", scenario.c_str());

    // The plug-in's resource module names the preference key and holds the messages.
    const std::string resourcePath = vt::win32::SharedFile("Tessaplan.rc");
    HINSTANCE resources = vt::win32::LoadResourceModuleFile(resourcePath, &error);
    if (!resources) {
        std::string reason = vt::win32::LastErrorReason();
        std::fprintf(stderr, "Cannot load the resource module %s: %s\n", error.c_str(), reason.c_str());
        return 1;
    }
    AfxSetResourceHandle(resources);

    // The data drive's own folder comes first: a new user has none yet.
    CString folderError;
    if (!CreateFolderPath(vt::win32::PosixToWindowsPath(driveRoot).c_str(), folderError) ||
        !CreateFolderPath(kDataFolder, folderError)) {
        std::fprintf(stderr, "Cannot create the data folder: %s\n", folderError.GetString());
        return 1;
    }
    CString stored;
    if (!PrefsGet()->Read(kPrefDBaseProject, stored) || stored.IsEmpty()) {
        PrefsGet()->Write(kPrefDBaseProject, kDefaultDatabase);
        if (!PrefsGet()->Read(kPrefDBaseProject, stored) || stored.Compare(kDefaultDatabase) != 0) {
            std::fprintf(stderr, "The settings in %s could not be written (%s).\n", settings.c_str(),
                         Origin("VELLUMTIDE_REGISTRY").c_str());
            return 1;
        }
    }
    ui.tried = stored.str();

    CQrvDBaseProj* db = ProjDBaseGet();
    if (db && !db->IsOpen() && ui.cancelled) {
        // The user's answer, not a failure.
        std::printf("No project database was chosen (its file dialog was cancelled): nothing was opened or made, "
                    "and the main job ends here.\n");
        ProjDBaseFree();
        return 0;
    }
    if (!db || !db->IsOpen()) {
        if (ui.tried.empty())
            std::fprintf(stderr, "No project database was named.\n");
        else
            std::fprintf(stderr, "The project database %s could not be opened.\n",
                         vt::win32::PathForUser(ui.tried).c_str());
        ProjDBaseFree();
        return 1;
    }
    std::printf("Opened %s\n", vt::win32::PathForUser(db->DBaseGet()->PathGet().str()).c_str());
    if (pngDir.empty()) {
        std::string posix;
        vt::win32::MapWindowsPath(db->DBaseGet()->PathGet().str(), posix);
        pngDir = (std::filesystem::path(posix).parent_path() / "ui-pictures").string();
    }
    if (std::string why = WritableFolder(pngDir); !why.empty()) {
        std::fprintf(stderr, "The folder for the pictures %s cannot be written: %s\n", pngDir.c_str(), why.c_str());
        ProjDBaseFree();
        return 1;
    }

    // What the main road needs is checked before anything is written.
    if (vt::mainjob::PrepareMainRoad() != 0) {
        ProjDBaseFree();
        return 1;
    }

    // The sample project is stored once; later runs find it again. The portal step that follows
    // writes the loopback portal's address into the shared settings, so the lock is held until it
    // ends: two runs at once take both steps one after the other, and neither reaches the other's
    // portal after it stopped.
    vt::mainjob::FolderLock sampleLock;
    std::string dataFolder;
    vt::win32::MapWindowsPath(kDataFolder, dataFolder);
    if (!sampleLock.Take(dataFolder, [] { std::printf("Another run of the main job has the data folder; waiting for it.\n"); },
                         error)) {
        std::fprintf(stderr, "The data folder %s could not be locked: %s\n", dataFolder.c_str(), error.c_str());
        vt::mainjob::AbandonMainRoad();
        ProjDBaseFree();
        return 1;
    }
    CQrvProjInfo sample;
    if (FindSampleProject(db, sample)) {
        std::printf("Found project %s, the sample project an earlier run stored.\n", sample.ProjDBID.GetString());
    } else {
        if (!db->ProjDBIDAlloc(sample.ProjDBID)) {
            std::fprintf(stderr, "No project id could be allocated.\n");
            ProjDBaseFree();
            return 1;
        }
        sample.ProjName.Format("Sample project %s", sample.ProjDBID.GetString());
        sample.ProjNum.Format("S-%s", sample.ProjDBID.GetString());
        sample.City = "Springfield";
        if (!db->ProjPut(&sample)) {
            std::fprintf(stderr, "The sample project could not be stored.\n");
            ProjDBaseFree();
            return 1;
        }
        std::printf("Stored project %s.\n", sample.ProjDBID.GetString());
    }
    if (vt::mainjob::RunPortalJob(sample) != 0) {
        vt::mainjob::AbandonMainRoad();
        ProjDBaseFree();
        return 1;
    }
    sampleLock.Release();

    CQrvProjInfoArray projects;
    db->ProjListGet(TRUE, projects);
    std::printf("%d project(s) in the database:\n", static_cast<int>(projects.GetSize()));
    for (int i = 0; i < projects.GetSize(); ++i) {
        const CQrvProjInfo* p = projects[i];
        std::printf("  Project %s: \"%s\", number %s, active system %s\n", p->ProjDBID.GetString(),
                    p->ProjName.GetString(), p->ProjNum.IsEmpty() ? "(none)" : p->ProjNum.GetString(),
                    p->ActvSys.IsEmpty() ? "(none)" : p->ActvSys.GetString());
    }
    ProjInfoArrayFree(projects);
    if (vt::mainjob::RunMainRoad() != 0) {
        ProjDBaseFree();
        return 1;
    }
    if (vt::mainjob::RunUiJob(pngDir) != 0) {
        ProjDBaseFree();
        return 1;
    }
    ProjDBaseFree();
    PrefsFree();
    vt::win32::SetUiBackend(nullptr);
    FreeResourceModule(resources);
    std::printf("The drawing was driven as the CAD host drives it; the plug-in's shell, which runs the same road\n"
                "inside the host, is not built yet.\n");
    return 0;
}

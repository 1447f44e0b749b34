// RoadOwnData.cpp: the folder, the scenario and the answers of the road's data-manager steps
// (see the header).
#include "apps/road/RoadOwnData.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/road/Road.h"
#include "coordination/CQrvProjMgr.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "foundation/PathUtils.h"
#include "platform/win32/path_map.h"
#include "platform/win32/registry.h"
#include "portal/CQrvWebQue.h"
#include "ui/CRGuiImgStore.h"

namespace vt::road {

namespace {

// Moves the process onto a separate home and registry for the data-manager steps, and answers the
// dialogs those steps raise. LoadOwnScenario fills an OwnScenario, OwnBackend answers from it, and
// BackendScope puts that backend in place. That has to happen before OwnData::Enter, since opening
// a project database for the first time can already ask for a file. Enter works through
// environment variables, which belong to the whole process, and the OwnData destructor puts them
// back.
const char kDataFolder[] = "C:\\Vellumtide";
const char kProjectFile[] = "C:\\Vellumtide\\Projects.qrvprj";
const char kMapFile[] = "C:\\Vellumtide\\Entity maps.qrvmap";

// What the data manager keeps open between calls, let go so that the next use reads the
// settings and data of the folders in place then.
void FreeDataManager()
{
    ProjMgrFree();
    EntMapFileFree();
    WebQueFree();
    ProjDBaseFree();
    PrefsFree();
    CRGuiImgStore::Release();
}

std::string Env(const char* name)
{
    // An unset variable and an empty one both read as "", and PutEnv unsets on "", so a variable
    // that was not set before Enter is unset again afterwards.
    const char* v = std::getenv(name);
    return v ? v : "";
}

void PutEnv(const char* name, const std::string& value)
{
    if (value.empty())
        ::unsetenv(name);
    else
        ::setenv(name, value.c_str(), 1);
}

} // namespace

std::string OwnScenarioPath(const std::string& share)
{
    return share + "/road/data-manager.scenario";
}

bool LoadOwnScenario(const std::string& path, OwnScenario& scenario, std::string& error)
{
    // Cleared first, so a failed load leaves nothing of an earlier scenario behind; the path stays
    // set even then.
    scenario = OwnScenario{};
    scenario.path = path;
    std::error_code ec;
    // On Linux a folder can be opened as a stream and fails only when read, so it is caught here
    // with a clearer message.
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read the scenario " + path + ": it is a folder, not a scenario file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the scenario " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read the scenario " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string body = text.str();
    // The order matters: the dialog fields are taken from the body before the rules are parsed
    // from it, and the final check needs both. The first step to fail stops the chain and supplies
    // the error.
    if (!mainjob::TakeDialogFields(body, scenario.fields, error) || !win32::ParseScenario(body, scenario.rules, error) ||
        !mainjob::CheckDialogFields(scenario.fields, scenario.rules, error)) {
        error = "the scenario " + path + ", " + error;
        return false;
    }
    return true;
}

// The scenario is kept by reference, so it must outlive the backend.
OwnBackend::OwnBackend(const OwnScenario& scenario)
    : ScenarioUiBackend(scenario.rules, std::cout), m_scenario(scenario)
{
}

win32::ModalDialogAnswer OwnBackend::modalDialog(const win32::ModalDialogRequest& request)
{
    // Tested first, so a progress dialog gets no scenario answer even if a later case would also
    // take it.
    if (request.window && request.templateId == 527) {
        std::printf("dialog: \"%s\" -> runs until its request ends\n", request.caption.c_str());
        Progress(request);
        return win32::ModalDialogAnswer::Scripted;
    }
    if ((!request.window && request.dialog) || mainjob::IsFilledDialog(request)) {
        const win32::ModalDialogAnswer answer =
            mainjob::AnswerDataManagerDialog(request, m_scenario.rules, m_scenario.fields, std::cout);
        // Requests without a window are answered above too, but only a window's dialog with a
        // scripted answer reaches Filled.
        if (request.window && answer == win32::ModalDialogAnswer::Scripted)
            Filled(request);
        return answer;
    }
    return ScenarioUiBackend::modalDialog(request);
}

// The earlier backend is noted before the new one replaces it. Neither is owned: both must outlive
// the scope, and nested scopes must end innermost first.
BackendScope::BackendScope(win32::UiBackend* backend) : m_previous(&win32::CurrentUiBackend())
{
    win32::SetUiBackend(backend);
}

BackendScope::~BackendScope()
{
    win32::SetUiBackend(m_previous);
}

OwnData::OwnData(const std::string& runFolder) : m_folder(runFolder + "/data-manager") {}

OwnData::~OwnData()
{
    if (!m_entered)
        return;
    // Freed while the variables still name the steps' folders, so that what is open is let go
    // before the switch. The registry cache goes last, so that later reads use the restored
    // location.
    FreeDataManager();
    PutEnv("VELLUMTIDE_HOME", m_home);
    PutEnv("VELLUMTIDE_REGISTRY", m_registry);
    win32::RegistryDropCache();
}

std::string OwnData::Enter()
{
    // Parent first, then its two subfolders; a failure here returns before anything in the process
    // has changed.
    for (const std::string& folder : {m_folder, m_folder + "/home", m_folder + "/registry"})
        if (std::string why = PrivateFolder(folder); !why.empty())
            return why;
    // Call Enter once per object: a second call would save the steps' own folders as the road's
    // values.
    m_home = Env("VELLUMTIDE_HOME");
    m_registry = Env("VELLUMTIDE_REGISTRY");
    FreeDataManager();
    // Set before the variables change, so the destructor restores them even when a later step of
    // Enter fails.
    m_entered = true;
    PutEnv("VELLUMTIDE_HOME", m_folder + "/home");
    PutEnv("VELLUMTIDE_REGISTRY", m_folder + "/registry");
    win32::RegistryDropCache();

    CString folderError;
    // The root of drive C: has to exist before the data folder on it, and both now resolve under
    // the new home.
    if (!CreateFolderPath(win32::PosixToWindowsPath(win32::DriveFolder('C')).c_str(), folderError) ||
        !CreateFolderPath(kDataFolder, folderError))
        return "cannot make the data folder of the data-manager steps: " + folderError.str();
    CString stored;
    // A project file already named by an earlier run is kept. Otherwise the default is written and
    // read back, which turns a registry that cannot be written into an error here.
    if (!PrefsGet()->Read(kPrefDBaseProject, stored) || stored.IsEmpty()) {
        PrefsGet()->Write(kPrefDBaseProject, kProjectFile);
        if (!PrefsGet()->Read(kPrefDBaseProject, stored) || stored.Compare(kProjectFile) != 0)
            return "the settings in " + m_folder + "/registry could not be written";
    }
    // The entity-mapping file is named, not chosen: its dialog (when the file is missing) offers
    // that name.
    CString maps;
    if (!PrefsGet()->Read(kPrefEntMapFile, maps) || maps.IsEmpty())
        PrefsGet()->Write(kPrefEntMapFile, kMapFile);
    // Comes after the setting is in place, because the database opened is the one that setting
    // names.
    CQrvDBaseProj* db = ProjDBaseGet();
    if (!db || !db->IsOpen())
        return "the project database " + win32::PathForUser(stored.str()) + " was not opened or made";
    std::printf("  Data-manager steps: settings in %s/registry, data drive C: in %s/home/c; opened %s\n",
                m_folder.c_str(), m_folder.c_str(), win32::PathForUser(db->DBaseGet()->PathGet().str()).c_str());
    return "";
}

} // namespace vt::road

// main.cpp: the main job's driver. It runs the furthest workflow of the system that exists
// today: the project database on the user's data drive (C:, under $VELLUMTIDE_HOME) is opened
// (created or converted as needed), a sample project is stored under a newly allocated id,
// and every stored project is listed with its record's object text.
#include <cstdio>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "foundation/CRStrmOut.h"
#include "foundation/PathUtils.h"
#include "platform/mfc/afx.h"
#include "platform/win32/path_map.h"
#include "platform/win32/resources.h"

namespace {

const char kDataFolder[] = "C:\\Vellumtide";
const char kDefaultDatabase[] = "C:\\Vellumtide\\Projects.qrvprj";

} // namespace

int main()
{
    std::printf("Vellumtide main job: project database on the embedded default.\n");

    // The plug-in's resource module names the preference key and holds the messages.
    HINSTANCE resources = LoadResourceModule(VT_PLUGIN_RESOURCES);
    if (!resources) {
        std::printf("Cannot load the resource module %s\n", VT_PLUGIN_RESOURCES);
        return 1;
    }
    AfxSetResourceHandle(resources);

    // The data drive's own folder comes first: a new user has none yet.
    CString error;
    const std::string driveRoot = vt::win32::PosixToWindowsPath(vt::win32::DriveFolder('C'));
    if (!CreateFolderPath(driveRoot.c_str(), error) || !CreateFolderPath(kDataFolder, error)) {
        std::printf("Cannot create the data folder: %s\n", error.GetString());
        return 1;
    }
    CString stored;
    if (!PrefsGet()->Read(kPrefDBaseProject, stored) || stored.IsEmpty())
        PrefsGet()->Write(kPrefDBaseProject, kDefaultDatabase);
    PrefsGet()->Read(kPrefDBaseProject, stored);

    CQrvDBaseProj* db = ProjDBaseGet();
    if (!db || !db->IsOpen()) {
        std::printf("The project database %s could not be opened.\n", stored.GetString());
        return 1;
    }
    std::printf("Opened %s\n", stored.GetString());

    CQrvProjInfo sample;
    if (!db->ProjDBIDAlloc(sample.ProjDBID)) {
        std::printf("No project id could be allocated.\n");
        return 1;
    }
    sample.ProjName.Format("Sample project %s", sample.ProjDBID.GetString());
    sample.ProjNum.Format("S-%s", sample.ProjDBID.GetString());
    sample.City = "Springfield";
    if (!db->ProjPut(&sample)) {
        std::printf("The sample project could not be stored.\n");
        return 1;
    }
    std::printf("Stored project %s.\n", sample.ProjDBID.GetString());

    CQrvProjInfoArray projects;
    db->ProjListGet(TRUE, projects);
    std::printf("%d project(s) in the database, as stored:\n", static_cast<int>(projects.GetSize()));
    for (int i = 0; i < projects.GetSize(); ++i) {
        CRStrmStrOut out;
        projects[i]->Write(out);
        std::printf("  %s\n", out.GetText() ? out.GetText() : "");
    }
    ProjInfoArrayFree(projects);
    ProjDBaseFree();
    std::printf("The CAD host and the plug-in are not built yet.\n");
    return 0;
}

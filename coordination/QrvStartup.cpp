// QrvStartup.cpp: start-up (the trace log's path from the DebugFile preference, once per
// process), the clean-up at unload in its fixed order, and the making of drawing interfaces.
#include "coordination/QrvStartup.h"

#include "coordination/CCadDwgMgr.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvUiSeam.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "foundation/CRTraceLog.h"
#include "platform/win32/path_map.h"
#include "platform/win32/ui.h"
#include "portal/CQrvWebQue.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace {
BOOL g_started = FALSE;

// The nearest folder above the POSIX path that is there as something other than a folder, or
// "" when every one that is there is a folder.
std::string NotAFolderAbove(const std::string& posix)
{
    for (std::string dir = posix; dir.size() > 1;) {
        const size_t slash = dir.find_last_of('/');
        if (slash == std::string::npos)
            break;
        dir = slash == 0 ? std::string("/") : dir.substr(0, slash);
        struct stat st {};
        if (::stat(dir.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode) ? std::string() : dir;
        if (errno != ENOENT && errno != ENOTDIR)
            return std::string();
    }
    return std::string();
}
}

CQrvInterfaceX* CQrvInterfaceCreate(CCadFactory* factory)
{
    return new CQrvInterfaceX(factory);
}

void QrvStartup()
{
    if (g_started)
        return;
    CString path;
    if (PrefsGet()->Read(kPrefDebugFile, path) && !path.IsEmpty())
        CRTraceLog::Get()->SetPath(path);
    g_started = TRUE;
}

BOOL QrvStarted()
{
    return g_started;
}

BOOL QrvTellDataFolderTrouble(void (*print)(const char* text))
{
    struct Named {
        const char* key;
        const char* what;
    } const named[] = {{kPrefDBaseProject, "the project database"}, {kPrefEntMapFile, "the entity-mapping file"}};
    std::vector<std::pair<std::string, std::string>> told; // folder, what it keeps from being made
    // The settings' key is a string of the plug-in's resource module.
    CQrvResourceGuard guard(GetResourceModule());
    for (const Named& n : named) {
        CString path;
        std::string posix;
        if (!PrefsGet()->Read(n.key, path) || path.IsEmpty())
            continue;
        if (!vt::win32::MapWindowsPath(path.str(), posix)) {
            // The system's mapping looks each component up, which a file in a folder's place
            // stops: the drive's folder and the rest as written.
            const std::string w = path.str();
            const std::string drive = w.size() > 2 && w[1] == ':' ? vt::win32::DriveFolder(w[0]) : std::string();
            if (drive.empty())
                continue;
            posix = drive + w.substr(2);
            std::replace(posix.begin(), posix.end(), '\\', '/');
        }
        const std::string folder = NotAFolderAbove(posix);
        if (folder.empty())
            continue;
        const std::string item = std::string(n.what) + " " + vt::win32::PathForUser(path.str());
        bool same = false;
        for (auto& [f, items] : told)
            if (f == folder) {
                items += ",\n" + item;
                same = true;
            }
        if (!same)
            told.emplace_back(folder, item);
    }
    for (const auto& [folder, items] : told) {
        CString text;
        text.Format("The data folder\n%s\nis a file, not a folder: %s\ncannot be opened or made there. Move that file "
                    "away (a folder of that name is needed), or choose other files in the settings.",
                    vt::win32::PathForUser(folder).c_str(), items.c_str());
        CRTraceLog::Get()->Printf("%s\n", text.GetString());
        if (print) {
            CString line(text);
            line.Replace("\n", " ");
            print(("\n" + line.str()).c_str());
        }
        AfxMessageBox(text, MB_OK);
    }
    return told.empty() ? TRUE : FALSE;
}

void QrvShutdown()
{
    // The portal queue's worker reads the project database (the portal account) and the
    // preferences while it serves a request: it ends before they go.
    if (CQrvWebQue* que = WebQuePeek())
        que->StopWorker();
    QrvUi()->Release();
    EntMapFileFree();
    ProjMgrFree();
    ProjDBaseFree();
    PrefsFree();
    WebQueFree();
    CQrvDBaseEngineClose();
    CRTraceLog::Release();
}

CQrvInterfaceX* CCadDwgMgr::GetInterface(const char* name)
{
    CCadDwg* dwg = Find(name);
    if (!dwg) {
        CCadFactory* factory = CreateFactory(name);
        dwg = new CCadDwg(name, CQrvInterfaceCreate(factory), factory);
        drawings.Add(dwg);
    }
    return dynamic_cast<CQrvInterfaceX*>(dwg->qrvInterface);
}

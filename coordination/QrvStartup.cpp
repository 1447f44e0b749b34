// QrvStartup.cpp: start-up (the trace log's path from the DebugFile preference, once per
// process), the clean-up at unload in its fixed order, and the making of drawing interfaces.
#include "coordination/QrvStartup.h"

#include "coordination/CCadDwgMgr.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvUiSeam.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "foundation/CRTraceLog.h"
#include "portal/CQrvWebQue.h"

namespace {
BOOL g_started = FALSE;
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

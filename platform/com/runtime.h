// runtime.h: the COM run time of the stand-in: initialisation per thread, ProgIDs, object
// creation through the process's class table and in-process servers, unloading of servers,
// and OleRun.
//
// Creation (CoGetClassObject, CoCreateInstance) looks in the process's class table first
// (CoRegisterClassObject), then in HKEY_CLASSES_ROOT "CLSID\{...}\InprocServer32": that
// library is loaded once (LoadLibrary) and its "DllGetClassObject" asked. A class registered
// only as a local server is created only from the class table: there is no COM between
// processes. CoFreeUnusedLibraries unloads every loaded server whose "DllCanUnloadNow"
// answers S_OK.
//
// Error contract: REGDB_E_CLASSNOTREG for a class neither in the table nor registered in
// process; CO_E_SERVER_EXEC_FAILURE for a class registered only as a local server;
// HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) when the server library cannot be loaded;
// CO_E_ERRORINDLL when it has no "DllGetClassObject"; the server's own answer otherwise
// (CLASS_E_NOAGGREGATION for an outer unknown, E_NOINTERFACE ...). CLSIDFromProgID answers
// CO_E_CLASSSTRING for an unknown ProgID. Out-pointers are null on failure.
//
// The class table and the loaded servers are per process and safe for several threads.
#pragma once

#include "platform/com/interfaces.h"

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_MULTITHREADED 0x0

#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1
#define REGCLS_MULTI_SEPARATE 2

// S_OK for the first call on a thread, S_FALSE for each further one; every call is matched
// by one CoUninitialize.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
// The same for OLE: each OleInitialize also initialises COM once, each OleUninitialize ends it.
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();
// How many CoInitialize calls of this thread are not yet matched.
namespace vt::com {
int ThreadInitCount();
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID out);
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* out);

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID iid, LPVOID* out);
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out);

// Puts a class object in the process's class table (one reference kept until revoked).
// A class registered with REGCLS_SINGLEUSE serves one creation and is then passed over.
HRESULT CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN object, DWORD context, DWORD flags, LPDWORD cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

void CoFreeUnusedLibraries();

// Objects of in-process servers run once created: S_OK for any object, E_POINTER for null.
HRESULT OleRun(LPUNKNOWN object);

namespace vt::com {

// How many server libraries this process holds loaded (for tests).
int LoadedServerCount();
// True while the server library at `path` (as registered) is loaded.
bool IsServerLoaded(const std::string& path);

} // namespace vt::com

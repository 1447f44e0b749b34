// modules.h: shared libraries loaded at run time (LoadLibrary, GetProcAddress, FreeLibrary
// over dlopen), and the version record that a library's "DllGetVersion" export fills.
//
// A library is attached when its first LoadLibrary returns and detached when its last
// FreeLibrary is called (before it is unloaded); a layer above (the MFC stand-in's module
// states) may watch both through SetModuleHooks, and its attach hook may refuse the library
// (LoadLibrary then unloads it again and answers null with ERROR_DLL_INIT_FAILED).
//
// Error contract: LoadLibrary answers null with ERROR_MOD_NOT_FOUND, GetProcAddress null with
// ERROR_PROC_NOT_FOUND (or ERROR_INVALID_HANDLE for a null module); FreeLibrary answers FALSE
// with ERROR_INVALID_HANDLE for a null module. A Windows-form path goes through the
// Windows-path mapping; a bare name is looked up on the system's library path.
#pragma once

#include "platform/win32/error.h"
#include "platform/win32/types.h"

#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126L
#endif
#ifndef ERROR_PROC_NOT_FOUND
#define ERROR_PROC_NOT_FOUND 127L
#endif

#ifndef ERROR_DLL_INIT_FAILED
#define ERROR_DLL_INIT_FAILED 1114L
#endif

typedef void (*FARPROC)();

HMODULE LoadLibrary(LPCSTR path);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
#define LoadLibraryA LoadLibrary

namespace vt::win32 {
// Called with the library's handle and its file name as the loader knows it. `attached`
// answers false to refuse the library. Null hooks are allowed.
typedef bool (*ModuleAttachHook)(HMODULE module, const char* fileName);
typedef void (*ModuleDetachHook)(HMODULE module, const char* fileName);
void SetModuleHooks(ModuleAttachHook attached, ModuleDetachHook detaching);
} // namespace vt::win32

// The record of "DllGetVersion" (cbSize 20).
struct DLLVERSIONINFO {
    DWORD cbSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformID = 0;
};
typedef HRESULT (*DLLGETVERSIONPROC)(DLLVERSIONINFO*);

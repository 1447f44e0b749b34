// modules.h: shared libraries loaded at run time (LoadLibrary, GetProcAddress, FreeLibrary
// over dlopen), and the version record that a library's "DllGetVersion" export fills.
//
// A library is attached when its first LoadLibrary returns and detached when its last
// FreeLibrary is called (before it is unloaded); a layer above (the MFC stand-in's module
// states) may watch both through SetModuleHooks, and its attach hook may refuse the library
// (LoadLibrary then unloads it again and answers null with ERROR_DLL_INIT_FAILED).
//
// A library that exports "DllMain" (the DllMainProc signature) is told DLL_PROCESS_ATTACH
// after the attach hook when its first LoadLibrary returns, and a FALSE answer refuses it as the
// hook's does; it is told DLL_PROCESS_DETACH before the detach hook when its last FreeLibrary
// runs, before the library is closed. GetModuleHandle finds a library loaded by LoadLibrary by
// its file name, without case: "lib<name>.so" answers to "lib<name>.so", "<name>", "<name>.arx"
// and "<name>.dll" (a folder in the name is ignored); a null name is the program itself.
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

#ifndef DLL_PROCESS_ATTACH
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#endif
#ifndef WINAPI
#define WINAPI
#endif
typedef BOOL (*DllMainProc)(HINSTANCE instance, DWORD reason, LPVOID reserved);

HMODULE LoadLibrary(LPCSTR path);
// LOAD_LIBRARY_AS_DATAFILE: a resource-only module (a language module), which on this platform
// is a resource script read as LoadResourceModule reads it; the handle serves the resource
// calls and FreeLibrary frees it. Other flags load the library as LoadLibrary does. Null with
// ERROR_MOD_NOT_FOUND when the file cannot be read.
#ifndef LOAD_LIBRARY_AS_DATAFILE
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#endif
HMODULE LoadLibraryEx(LPCSTR path, HANDLE file, DWORD flags);
#define LoadLibraryExA LoadLibraryEx
// The Windows-form path of a library loaded by LoadLibrary (null: the program), cut to
// size - 1 bytes and ended with a zero; answers the length copied, 0 (ERROR_MOD_NOT_FOUND) for
// a handle the loader does not know.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
#define GetModuleFileNameA GetModuleFileName
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// Null with ERROR_MOD_NOT_FOUND when no loaded library answers to the name.
HMODULE GetModuleHandle(LPCSTR name);
#define GetModuleHandleA GetModuleHandle
#define LoadLibraryA LoadLibrary

namespace vt::win32 {
// Called with the library's handle and its file name as the loader knows it. `attached`
// answers false to refuse the library. Null hooks are allowed.
typedef bool (*ModuleAttachHook)(HMODULE module, const char* fileName);
typedef void (*ModuleDetachHook)(HMODULE module, const char* fileName);
void SetModuleHooks(ModuleAttachHook attached, ModuleDetachHook detaching);

// The addresses [begin, end) that the loaded program or library holding `address` occupies
// (from its first to the end of its last loaded segment); false, out-parameters untouched,
// for an address in no loaded object.
struct ModuleSpan {
    const void* begin = nullptr;
    const void* end = nullptr;
    bool Holds(const void* address) const { return address >= begin && address < end; }
};
bool ModuleSpanOf(const void* address, ModuleSpan& span);
// Whether the window layer can still call code in `span`: a registered window class whose
// procedure lies there, a live window whose procedure (its class's, or what GWLP_WNDPROC set)
// lies there, or a timer of the calling thread whose TIMERPROC lies there. A library asks this
// before it answers that it may be unloaded (window.cpp).
bool WindowCallbacksInto(const ModuleSpan& span);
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

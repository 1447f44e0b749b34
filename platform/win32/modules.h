// modules.h: shared libraries loaded at run time (LoadLibrary, GetProcAddress, FreeLibrary
// over dlopen), and the version record that a library's "DllGetVersion" export fills.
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

typedef void (*FARPROC)();

HMODULE LoadLibrary(LPCSTR path);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
#define LoadLibraryA LoadLibrary

// The record of "DllGetVersion" (cbSize 20).
struct DLLVERSIONINFO {
    DWORD cbSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformID = 0;
};
typedef HRESULT (*DLLGETVERSIONPROC)(DLLVERSIONINFO*);

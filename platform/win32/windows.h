// windows.h: the Win32 stand-in in one include: base types, last error, files, time, GUIDs,
// the registry, windows, messages and drawing, and whichever of the resource and UI layers are present.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/time.h"
#include "platform/win32/guid.h"
#include "platform/win32/registry.h"
#include "platform/win32/windowplacement.h"
#include "platform/win32/message.h"
#include "platform/win32/window.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icon.h"
#include "platform/win32/display.h"
#include "platform/win32/controls.h"
#if __has_include("platform/win32/resources.h")
#include "platform/win32/resources.h"
#endif
#if __has_include("platform/win32/ui.h")
#include "platform/win32/ui.h"
#endif

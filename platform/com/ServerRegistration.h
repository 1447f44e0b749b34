// ServerRegistration.h: registering an in-process server library by running its
// "DllRegisterServer" (or "DllUnregisterServer") export, as the registration tool does.
//
// Error contract: the export's HRESULT; HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) when the
// library cannot be loaded, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) when it lacks the export.
#pragma once

#include <string>

#include "platform/com/interfaces.h"

namespace vt::com {

// Loads `library` (a POSIX or Windows-form path), runs the export and unloads it again.
HRESULT RunServerRegistration(const std::string& library, bool unregister);

} // namespace vt::com

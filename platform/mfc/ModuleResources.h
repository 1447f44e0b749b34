// ModuleResources.h: the resource module of a library that carries its resource script
// compiled in (a server's application object loads it when the library is attached).
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace vt::mfc {

// Loads `script` (text) as the resource module `name`; the files it names are looked for in
// `folder` (POSIX), or beside the library that holds the script's text when `folder` is "".
// Null with the reason in `error` when the script cannot be read.
HINSTANCE LoadLibraryResourceScript(const char* script, const char* name, const std::string& folder,
                                    std::string& error);

} // namespace vt::mfc

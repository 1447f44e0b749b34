// ModuleResources.cpp: a library's compiled-in resource script, with its files found beside
// the library.
#include "platform/mfc/ModuleResources.h"

#include "platform/com/RegistryScript.h"
#include "platform/win32/path_map.h"
#include "platform/win32/resources.h"

namespace vt::mfc {

HINSTANCE LoadLibraryResourceScript(const char* script, const char* name, const std::string& folder,
                                    std::string& error)
{
    std::string files = folder;
    if (files.empty() && vt::win32::MapWindowsPath(vt::com::ModulePathOf(script), files)) {
        size_t slash = files.rfind('/');
        files.erase(slash == std::string::npos ? 0 : slash);
    }
    return vt::win32::LoadResourceModuleFromText(script, name, files, &error);
}

} // namespace vt::mfc

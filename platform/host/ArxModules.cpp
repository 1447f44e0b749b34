// ArxModules.cpp: loading and unloading applications (--load, ARX, APPLOAD, acedArxLoad),
// their entry messages and locks, and what an unloaded application left registered.
//
// A name without a folder is looked for in the folders of the registry value ArxPath
// (HKLM\Software\Vellumtide\Host, folders separated by ';'; default: the program's folder), as
// "lib<name>.so" or "<name>.so" without case; a trailing ".arx" or ".dll" is dropped first.
// After kUnloadAppMsg the host removes every command, context menu and reactor whose code lies
// in the application, names each in the transcript (and the objects of its classes that open
// drawings still hold), and keeps the library in memory instead of unloading code that the host
// might still call.
#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>

#include <algorithm>

#include "platform/host/AcEdUIContext.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"
#include "platform/win32/install_layout.h"
#include "platform/win32/message.h"
#include "platform/win32/path_map.h"
#include "platform/win32/registry.h"

namespace vt::host {

namespace {

std::string lowered(std::string s)
{
    // Folds ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 names,
    // pass unchanged.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The application's name: its file name without folder, "lib" and ".so".
std::string stemOf(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    std::string s = slash == std::string::npos ? path : path.substr(slash + 1);
    // Folder, prefix and last extension go in turn: "/opt/libWall.so" becomes "libWall.so", then
    // "Wall.so", then "Wall", and "Wall.arx" gives "Wall" too. Both loading and lookup rely on
    // this common form.
    if (s.size() > 3 && s.compare(0, 3, "lib") == 0) s = s.substr(3);
    size_t dot = s.rfind('.');
    if (dot != std::string::npos) s = s.substr(0, dot);
    return s;
}

std::vector<std::string> arxFolders()
{
    std::vector<std::string> out;
    std::string value;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Vellumtide\\Host", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD type = 0, size = 0;
        // The first query asks only for the size, the second fills a buffer of that size. Taking
        // the result through c_str drops the stored terminator, which would otherwise end up in
        // the last folder's name.
        if (RegQueryValueEx(key, "ArxPath", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0) {
            std::string buf(size, '\0');
            if (RegQueryValueEx(key, "ArxPath", nullptr, &type, reinterpret_cast<LPBYTE>(&buf[0]), &size) ==
                ERROR_SUCCESS)
                value = buf.c_str();
        }
        RegCloseKey(key);
    }
    // A missing, unreadable or empty value falls back to the program's folder.
    if (value.empty()) {
        out.push_back(vt::win32::ProgramFolder());
        return out;
    }
    size_t start = 0;
    // "/opt/a;;D:\arx" gives "/opt/a" and the mapped form of "D:\arx"; empty parts and paths that
    // do not map are dropped. The bound includes size() so that a trailing ';' ends in one last
    // empty part.
    while (start <= value.size()) {
        size_t semi = value.find(';', start);
        std::string f = value.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        if (!f.empty()) {
            std::string posix;
            if (f[0] == '/')
                out.push_back(f);
            else if (vt::win32::MapWindowsPath(f, posix))
                out.push_back(posix);
        }
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return out;
}

// Whether the code at address lies in the library whose base address is base.
bool inModule(const void* address, const void* base)
{
    Dl_info info;
    // dladdr answers 0 for an address in no loaded library, which counts as not in the module.
    return address && dladdr(address, &info) && info.dli_fbase == base;
}

const void* vtableOf(const void* object)
{
    // Reads the object's first word, where the platform's C++ ABI keeps the vtable pointer of a
    // polymorphic class. The vtable normally lies in the library that defines the class, so its
    // address tells whose object it is. The object must be alive and have its vtable pointer at
    // the start.
    return object ? *static_cast<const void* const*>(object) : nullptr;
}

LoadedApp* findLoaded(std::vector<std::unique_ptr<LoadedApp>>& apps, const std::string& name)
{
    // Both sides are reduced to the lowered stem, so "wall", "libWall.so" and "WALL.ARX" find the
    // same application.
    std::string wanted = lowered(stemOf(name));
    for (auto& a : apps)
        if (lowered(a->name) == wanted) return a.get();
    return nullptr;
}

} // namespace

std::string Host::Impl::findApp(const std::string& name) const
{
    // A name with a folder skips the search. An absolute POSIX path is returned without testing
    // that the file exists; loading it shows that.
    if (name.find_first_of("\\/") != std::string::npos) {
        if (name[0] == '/') return name;
        std::string posix;
        return vt::win32::MapWindowsPath(name, posix) ? posix : "";
    }
    std::string wanted = lowered(stemOf(name));
    for (const std::string& folder : arxFolders()) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) continue;
        std::string found;
        // The folder is listed rather than probed, since file names here differ by case and the
        // comparison must not. The name is returned as it is spelled on disk, and the first folder
        // with a match wins.
        while (dirent* e = readdir(dir)) {
            std::string file = e->d_name;
            std::string low = lowered(file);
            if (low == "lib" + wanted + ".so" || low == wanted + ".so") {
                found = folder + "/" + file;
                break;
            }
        }
        closedir(dir);
        if (!found.empty()) return found;
    }
    return "";
}

bool Host::Impl::loadApp(const std::string& name, bool quiet)
{
    std::string path = findApp(name);
    if (path.empty()) {
        if (!quiet) print("\nUnable to find " + name + ".\n");
        return false;
    }
    // Compared by stem and not by path, so a library of the same name in another folder also
    // counts as loaded. Testing before LoadLibrary keeps the entry point from being started twice.
    if (findLoaded(apps, stemOf(path))) {
        if (!quiet) {
            std::string message = "\n";
            message += stemOf(path);
            message += " is already loaded.\n";
            print(message);
        }
        return false;
    }
    HMODULE module = LoadLibrary(path.c_str());
    if (!module) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* err = dlerror();
        if (!quiet) print("\nUnable to load " + name + (err ? std::string(": ") + err : std::string()) + ".\n");
        return false;
    }
    auto entry = reinterpret_cast<AcrxEntryPointFn>(GetProcAddress(module, "acrxEntryPoint"));
    if (!entry) {
        if (!quiet) print("\n" + name + " has no entry point acrxEntryPoint.\n");
        // The module is not yet in apps, so it is released directly.
        FreeLibrary(module);
        return false;
    }
    auto app = std::make_unique<LoadedApp>();
    app->name = stemOf(path);
    app->path = path;
    app->module = module;
    app->entry = entry;
    // The record's address stays the same after the move into apps. It is the id passed to the
    // entry point, and the one acrxUnlockApplication and acrxRegisterAppMDIAware look for.
    LoadedApp* a = app.get();
    // Recorded before kInitAppMsg, because the application may call those two functions while it
    // handles that message and they search apps.
    apps.push_back(std::move(app));
    if (entry(AcRx::kInitAppMsg, a) != AcRx::kRetOK) {
        if (!quiet) print("\n" + a->name + " refused to start.\n");
        // The application may have registered commands or reactors before refusing. This call also
        // destroys the record, so a must not be used after it.
        removeRegistrationsOf(*a);
        return false;
    }
    // kLoadDwgMsg for each open document, the current one last, with it current meanwhile.
    AcApDocument* current = cur();
    // With documents A, B and C open and B current, the order is A, C, B.
    std::vector<AcApDocument*> order;
    for (const auto& d : docs->vtDocuments())
        if (d.get() != current) order.push_back(d.get());
    if (current) order.push_back(current);
    for (AcApDocument* d : order) {
        // The current document and the working database are switched together, so the application
        // sees a matching pair during its message.
        docs->vtSetCurrent(d);
        acdbHostApplicationServices()->setWorkingDatabase(d->database());
        if (a->entry) a->entry(AcRx::kLoadDwgMsg, d);
    }
    // Restores the pair even if the application switched documents while handling a message.
    if (current) {
        docs->vtSetCurrent(current);
        acdbHostApplicationServices()->setWorkingDatabase(current->database());
    }
    if (!quiet) print("\n" + a->name + " loaded.\n");
    // What the application posted to its own windows while it started (WM_USER and above) is
    // handled now, as a host idle after the load would; system messages stay queued.
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_USER, 0x7FFF, PM_REMOVE)) DispatchMessage(&msg);
    return true;
}

void Host::Impl::removeRegistrationsOf(LoadedApp& app)
{
    Dl_info info;
    // The entry point's address identifies the library; without a base address the searches below
    // are skipped.
    const void* base = dladdr(reinterpret_cast<const void*>(app.entry), &info) ? info.dli_fbase : nullptr;
    std::vector<std::string> left;
    if (base && cmds) {
        // Names are gathered first and removed afterwards, so removeCmd does not run while the
        // commands are being walked.
        std::vector<std::pair<std::string, std::string>> gone;
        for (AcEdCommand* c : cmds->vtCommands())
            if (inModule(reinterpret_cast<const void*>(c->functionAddr()), base)) gone.push_back({c->m_group, c->m_global});
        for (auto& g : gone) {
            cmds->removeCmd(g.first.c_str(), g.second.c_str());
            left.push_back("command " + g.first + " " + g.second);
        }
    }
    if (base) {
        for (auto it = contextMenus.begin(); it != contextMenus.end();) {
            // A menu has no function address to test, so its class's vtable decides. erase returns
            // the next position, hence no increment in this branch.
            if (inModule(vtableOf(it->menu), base)) {
                left.push_back("context menu");
                it = contextMenus.erase(it);
            } else {
                ++it;
            }
        }
        if (editor)
            for (AcEditorReactor* r : editor->vtReactors())
                if (inModule(vtableOf(r), base)) {
                    editor->removeReactor(r);
                    left.push_back("editor reactor");
                }
        if (docs) {
            // Objects of the application's classes still in open drawings.
            for (const auto& d : docs->vtDocuments()) {
                // These objects are only counted, not removed. One is enough to keep the library
                // in memory, since their virtual functions lie in it.
                int count = 0;
                for (const auto& entry : d->database()->vtStubs())
                    if (entry.second->obj && inModule(vtableOf(entry.second->obj), base)) ++count;
                if (count > 0) left.push_back(std::to_string(count) + " objects of its classes in " + d->docTitle());
            }
        }
        if (docs)
            for (AcApDocManagerReactor* r : docs->vtReactors())
                if (inModule(vtableOf(r), base)) {
                    docs->removeReactor(r);
                    left.push_back("document reactor");
                }
    }
    // Copied out because the erase below destroys the record; app is a dangling reference from
    // there on.
    HMODULE module = app.module;
    std::string name = app.name;
    apps.erase(std::remove_if(apps.begin(), apps.end(), [&](const std::unique_ptr<LoadedApp>& p) { return p.get() == &app; }),
               apps.end());
    // Any entry in the list puts the module among the pinned ones; only an application that left
    // nothing has its library released.
    if (!left.empty()) {
        std::string text = "\n" + name + " left registrations behind, removed and kept in memory:";
        for (const std::string& l : left) text += "\n  " + l;
        print(text + "\n");
        pinned.push_back(module);
    } else {
        FreeLibrary(module);
    }
}

bool Host::Impl::unloadApp(const std::string& name, bool quiet)
{
    LoadedApp* a = findLoaded(apps, name);
    if (!a) {
        if (!quiet) print("\n" + name + " is not loaded.\n");
        return false;
    }
    // Refused before the entry point hears of it, so a locked application goes on undisturbed
    // until acrxUnlockApplication.
    if (a->locked) {
        if (!quiet) print("\n" + a->name + " is locked and cannot be unloaded.\n");
        return false;
    }
    // Sent while the record and the library are still in place, and the answer is not consulted:
    // the unload goes ahead. What the application removes itself now is not reported as left
    // behind.
    a->entry(AcRx::kUnloadAppMsg, a);
    // removeRegistrationsOf destroys the record, and the last message still needs the name.
    std::string n = a->name;
    removeRegistrationsOf(*a);
    if (!quiet) print("\n" + n + " unloaded.\n");
    return true;
}

} // namespace vt::host

using namespace vt::host;

int acedArxLoad(const ACHAR* app)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !app) return RTERROR;
    // Not quiet, so the reason for a failure appears in the transcript; the caller gets only
    // RTERROR.
    return h->loadApp(app, false) ? RTNORM : RTERROR;
}

int acedArxUnload(const ACHAR* app)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !app) return RTERROR;
    return h->unloadApp(app, false) ? RTNORM : RTERROR;
}

bool acrxUnlockApplication(void* appId)
{
    Host::Impl* h = CurrentImpl();
    if (!h) return false;
    for (auto& a : h->apps)
        if (a.get() == appId) {
            a->locked = false;
            return true;
        }
    return false;
}

bool acrxApplicationIsLocked(const ACHAR* modulename)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !modulename) return false;
    LoadedApp* a = findLoaded(h->apps, modulename);
    // False means either unlocked or not loaded; the two are not told apart.
    return a && a->locked;
}

bool acrxRegisterAppMDIAware(void* appId)
{
    Host::Impl* h = CurrentImpl();
    if (!h) return false;
    for (auto& a : h->apps)
        if (a.get() == appId) {
            a->mdiAware = true;
            return true;
        }
    return false;
}

int acrxGetApiVersion()
{
    return VT_ACRX_API_VERSION;
}

const ACHAR* acedGetAppName()
{
    return "vellumtide-cad";
}

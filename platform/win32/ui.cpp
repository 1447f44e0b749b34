// ui.cpp: the user-interface calls of the system, over whichever backend the process runs.
//
// What every backend shares lives here: the buttons of a message box type, the default
// extension and the overwrite / must-exist checks of file dialogs, menus as handles, the
// counted wait cursor, and the mapping of Windows-form paths before a shell open or launch.
#include "platform/win32/ui.h"

#include "platform/win32/error.h"
#include "platform/win32/handles.h"
#include "platform/win32/message.h"
#include "platform/win32/path_map.h"
#include "platform/win32/resources.h"
#include "platform/win32/ui_backend.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace {

// Completes and checks requests before CurrentUiBackend carries them out, and checks the dialog
// and menu answers before the caller sees them. Menus are heap objects listed in g_menus; a handle
// is the object's address, accepted only while it is listed. TrackPopupMenu lets the owner update
// a menu, flattens it into rows and hands these to the backend through ChooseFromMenu. g_mutex
// guards the application name, the wait count and the menus; it is not recursive, so it is
// released before a backend call or a message to a window.
std::mutex g_mutex;
std::string g_appName;
// Number of BeginWaitCursor calls not yet ended; it never drops below zero.
int g_waitCount = 0;

struct Menu;
struct MenuEntry {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    // Set for an entry that opens another menu, null for a command or separator. Destroying the
    // menu that holds the entry destroys the pop-up as well.
    Menu* popup = nullptr;
};
struct Menu {
    std::vector<MenuEntry> entries;
};
// The live menus, pop-ups included. Creating a menu adds it here and DestroyMenuTree takes it out.
std::set<Menu*> g_menus;

// The caller holds the lock, and keeps it for as long as it uses the result. The handle is only
// compared with the set, so a made-up or destroyed one gives null without being dereferenced.
Menu* MenuOf(HMENU h)
{
    auto* m = reinterpret_cast<Menu*>(h);
    return g_menus.count(m) ? m : nullptr;
}

// Finds an item by position or by command (searching pop-ups too).
MenuEntry* FindEntry(Menu* m, UINT item, UINT flags)
{
    // A position counts only the entries of this menu. The search by command below goes depth
    // first and returns the first match; an entry that opens a pop-up is searched through but
    // never matched by its own id.
    if (flags & MF_BYPOSITION)
        return item < m->entries.size() ? &m->entries[item] : nullptr;
    for (MenuEntry& e : m->entries) {
        if (e.popup) {
            if (MenuEntry* inner = FindEntry(e.popup, item, flags))
                return inner;
        } else if (!(e.flags & MF_SEPARATOR) && e.id == item) {
            return &e;
        }
    }
    return nullptr;
}

// Turns the tree into one list of rows, with the path in the text: an entry "Copy" in the pop-up
// "Edit" becomes "Edit > Copy". The pop-up gets no row of its own while the depth limit of 16 is
// not reached. The caller holds the lock.
void Flatten(const Menu* m, const std::string& prefix, std::vector<vt::win32::MenuItem>& out, int depth)
{
    for (const MenuEntry& e : m->entries) {
        if (e.popup && depth < 16) {
            Flatten(e.popup, prefix + e.text + " > ", out, depth + 1);
            continue;
        }
        vt::win32::MenuItem item;
        item.id = e.id;
        item.text = prefix + e.text;
        item.separator = (e.flags & MF_SEPARATOR) != 0;
        item.checked = (e.flags & MF_CHECKED) != 0;
        // Either flag makes the row unavailable, and ChooseFromMenu refuses such a row.
        item.greyed = (e.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        out.push_back(std::move(item));
    }
}

// Whether `target` is `m` or is reached through m's pop-ups; the caller holds the lock.
bool Opens(const Menu* m, const Menu* target, int depth)
{
    if (m == target)
        return true;
    if (depth > 64)
        return true; // deeper than any menu the system builds: taken as a loop
    for (const MenuEntry& e : m->entries)
        if (e.popup && Opens(e.popup, target, depth + 1))
            return true;
    return false;
}

// The caller holds the lock. Taking the menu out of the set comes first and doubles as the test
// for work still to do: a pop-up held by two entries is found missing the second time and is not
// deleted twice.
void DestroyMenuTree(Menu* m, int depth)
{
    if (!g_menus.erase(m))
        return;
    for (MenuEntry& e : m->entries)
        if (e.popup && depth < 16)
            DestroyMenuTree(e.popup, depth + 1);
    delete m;
}

bool HasScheme(const std::string& s)
{
    // "http://..." or "mailto:..."; a single letter before ':' is a drive.
    size_t colon = s.find(':');
    // A colon at index 0 or 1 is rejected, so "C:\plan.txt" is treated as a path; "mailto:x" has
    // its colon at 6 and goes on to the character check.
    if (colon == std::string::npos || colon < 2)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = s[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' ||
                                                                                 c == '-' || c == '.'));
        if (!ok)
            return false;
    }
    return true;
}

// A drive is recognised by its colon alone, so "C:plan.txt" also counts as absolute and gets no
// folder put in front of it.
bool IsAbsoluteWindowsOrPosix(const std::string& p)
{
    return (!p.empty() && (p[0] == '/' || p[0] == '\\')) || (p.size() >= 2 && p[1] == ':');
}

// A path that cannot be mapped counts as not existing. stat also succeeds for a directory, so true
// does not mean a regular file.
bool FileExists(const std::string& windowsPath)
{
    std::string posix;
    struct stat st {};
    return vt::win32::MapWindowsPath(windowsPath, posix) && ::stat(posix.c_str(), &st) == 0;
}

// Both separators count, so this works on Windows and POSIX forms alike; a path ending in a
// separator gives an empty name.
std::string NamePart(const std::string& path)
{
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Codes without an entry here become SE_ERR_NOASSOC, so ShellExecute still answers with a value of
// 32 or less, which its callers read as failure.
int ShellErrorCode(DWORD e)
{
    switch (e) {
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND: return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return SE_ERR_OOM;
    default: return SE_ERR_NOASSOC;
    }
}

} // namespace

namespace vt::win32 {

void SetAppName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_appName = name;
}

// Falls back to the C library's name of the running program until a non-empty name has been set.
// The name is returned as a copy, made while the lock is held.
std::string AppName()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_appName.empty())
            return g_appName;
    }
    return program_invocation_short_name;
}

// The order is that of the buttons on screen, and MessageBoxDefault relies on it to turn a button
// number into an id.
std::vector<int> MessageBoxButtons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int MessageBoxDefault(UINT type)
{
    std::vector<int> buttons = MessageBoxButtons(type);
    // The default-button bits start at bit 8: MB_DEFBUTTON2 is 0x100 and gives index 1, which is
    // IDNO for MB_YESNO. An index past the last button falls back to the first.
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons[0];
}

const char* CommandPromptKindName(CommandPromptKind kind)
{
    switch (kind) {
    case CommandPromptKind::Point: return "point";
    case CommandPromptKind::String: return "string";
    case CommandPromptKind::Number: return "number";
    case CommandPromptKind::Entity: return "entity";
    case CommandPromptKind::Selection: return "selection";
    case CommandPromptKind::Keyword: return "keyword";
    case CommandPromptKind::Event: return "event";
    }
    return "?";
}

const char* ButtonName(int id)
{
    switch (id) {
    case IDOK: return "IDOK";
    case IDCANCEL: return "IDCANCEL";
    case IDABORT: return "IDABORT";
    case IDRETRY: return "IDRETRY";
    case IDIGNORE: return "IDIGNORE";
    case IDYES: return "IDYES";
    case IDNO: return "IDNO";
    default: return "ID?";
    }
}

// Splits at each '|' and pairs the parts as description and pattern: "Text|*.txt|All|*.*||" gives
// (Text, *.txt) and (All, *.*). A last part without a partner is dropped.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break; // the closing "||"
        pairs.emplace_back(parts[i], parts[i + 1]);
    }
    return pairs;
}

bool FileDialog(const FileDialogRequest& request, std::string& path)
{
    FileDialogRequest r = request;
    if (r.title.empty())
        r.title = r.save ? "Save As" : "Open";
    // A refused choice shows the dialog again. The limit ends the loop for a backend that keeps
    // giving the same refused path; after 100 rounds the call returns false, as for a cancel.
    for (int round = 0; round < 100; ++round) {
        std::string chosen;
        if (!CurrentUiBackend().fileDialog(r, chosen) || chosen.empty())
            return false;
        // From here on the path is in Windows form. A bare name is put under the initial folder,
        // so "plan.txt" with "C:\Work" becomes "C:\Work\plan.txt".
        if (!chosen.empty() && chosen[0] == '/')
            chosen = PosixToWindowsPath(chosen);
        else if (!IsAbsoluteWindowsOrPosix(chosen) && !r.initialFolder.empty()) {
            std::string folder = r.initialFolder[0] == '/' ? PosixToWindowsPath(r.initialFolder) : r.initialFolder;
            chosen = folder + (folder.back() == '\\' ? "" : "\\") + chosen;
        }
        // Only the last path part is searched for a dot, so one in a folder name does not count.
        // With "txt" as the extension "plan" becomes "plan.txt", while "plan.v2" stays as it is.
        // This has to come before the checks below, which must test the final name.
        if (!r.defaultExt.empty() && NamePart(chosen).find('.') == std::string::npos)
            chosen += "." + r.defaultExt;
        if (r.save && (r.flags & OFN_OVERWRITEPROMPT) && FileExists(chosen)) {
            // The second button, No, is the default, so a plain confirmation does not replace the
            // file.
            MessageBoxRequest ask{NamePart(chosen) + " already exists.\nDo you want to replace it?", r.title,
                                  MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2};
            if (CurrentUiBackend().messageBox(ask) != IDYES)
                continue;
        }
        if (!r.save && (r.flags & OFN_FILEMUSTEXIST) && !FileExists(chosen)) {
            MessageBoxRequest tell{PathForUser(chosen) + "\nFile not found.\nCheck the file name and try again.", r.title,
                                   MB_OK | MB_ICONWARNING};
            CurrentUiBackend().messageBox(tell);
            continue;
        }
        // The caller's string is written only on success; a cancel leaves it as it was.
        path = chosen;
        return true;
    }
    return false;
}

bool FolderDialog(const FileDialogRequest& request, std::string& folder)
{
    FileDialogRequest r = request;
    r.folder = true;
    r.save = false;
    std::string chosen;
    if (!CurrentUiBackend().fileDialog(r, chosen) || chosen.empty())
        return false;
    if (chosen[0] == '/')
        chosen = PosixToWindowsPath(chosen);
    else if (!IsAbsoluteWindowsOrPosix(chosen) && !r.initialFolder.empty()) {
        std::string base = r.initialFolder[0] == '/' ? PosixToWindowsPath(r.initialFolder) : r.initialFolder;
        chosen = base + (base.back() == '\\' ? "" : "\\") + chosen;
    }
    // Trailing separators are cut, but three characters are kept so that a drive root survives:
    // "C:\Work\" becomes "C:\Work" and "C:\" stays.
    while (chosen.size() > 3 && (chosen.back() == '\\' || chosen.back() == '/'))
        chosen.pop_back();
    folder = chosen;
    return true;
}

UINT ChooseFromMenu(const std::vector<MenuItem>& items)
{
    // Zero is the answer for nothing chosen, so an item with id 0 cannot be told apart from a
    // cancel.
    UINT id = CurrentUiBackend().popupMenu(items);
    if (id == 0)
        return 0;
    for (const MenuItem& item : items)
        if (item.id == id && !item.separator && !item.greyed)
            return id;
    return 0; // a backend may not choose what cannot be chosen
}

void BeginWaitCursor()
{
    bool show;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Only the step from 0 to 1 reaches the backend; nested calls just count. The call is made
        // after the lock is released, so a backend that asks WaitCursorShown does not deadlock.
        show = ++g_waitCount == 1;
    }
    if (show)
        CurrentUiBackend().waitCursor(true);
}

void EndWaitCursor()
{
    bool hide;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // An end without a begin changes nothing, because the count is tested before it is
        // lowered. With two begins, only the second end hides the cursor.
        hide = g_waitCount > 0 && --g_waitCount == 0;
    }
    if (hide)
        CurrentUiBackend().waitCursor(false);
}

// Shows the cursor again when a wait is still running, for use after something else has changed
// it. The count stays as it is, so this needs no matching EndWaitCursor.
void RestoreWaitCursor()
{
    bool show;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        show = g_waitCount > 0;
    }
    if (show)
        CurrentUiBackend().waitCursor(true);
}

bool WaitCursorShown()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_waitCount > 0;
}

DWORD LaunchProcess(const LaunchRequest& request, DWORD* exitCode)
{
    if (request.argv.empty() || request.argv[0].empty())
        return ERROR_INVALID_PARAMETER;
    // Works on a copy so that the mapping reads the caller's folder and writes to another string.
    // Only the folder is mapped here; the arguments go to the backend as given.
    LaunchRequest r = request;
    if (!r.folder.empty() && !MapWindowsPath(request.folder, r.folder))
        return ERROR_PATH_NOT_FOUND;
    return CurrentUiBackend().launchProcess(r, exitCode);
}

} // namespace vt::win32

int MessageBox(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    vt::win32::MessageBoxRequest r{text ? text : "", caption ? caption : "Error", type};
    int answer = vt::win32::CurrentUiBackend().messageBox(r);
    // The backend may answer with a button this type does not have, for instance IDCANCEL for a
    // closed MB_YESNO box. The default button's id then stands in, so callers only see ids that
    // were offered.
    std::vector<int> offered = vt::win32::MessageBoxButtons(type);
    if (std::find(offered.begin(), offered.end(), answer) == offered.end())
        answer = vt::win32::MessageBoxDefault(type);
    return answer;
}

int AfxMessageBox(LPCSTR text, UINT type, UINT)
{
    // The temporary string from AppName lives until the end of this statement, so its c_str()
    // stays valid throughout the MessageBox call.
    return MessageBox(nullptr, text, vt::win32::AppName().c_str(), type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT)
{
    std::string text;
    vt::win32::FindResourceString(nullptr, promptId, text);
    return MessageBox(nullptr, text.c_str(), vt::win32::AppName().c_str(), type);
}

HMENU CreatePopupMenu()
{
    auto* m = new Menu;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_menus.insert(m);
    return reinterpret_cast<HMENU>(m);
}

// Menu bars and pop-ups are the same kind of object here, so either can be attached to another
// menu.
HMENU CreateMenu()
{
    return CreatePopupMenu();
}

namespace {

// Builds a menu's entries from its template; the caller holds the lock.
void FillMenu(Menu* m, const std::vector<vt::win32::MenuItemTemplate>& items)
{
    for (const vt::win32::MenuItemTemplate& t : items) {
        MenuEntry e;
        e.flags = t.flags;
        e.text = t.text;
        e.id = static_cast<UINT>(t.id);
        if (t.flags & MF_POPUP) {
            e.popup = new Menu;
            // Each pop-up is registered like a top-level menu; without this, MenuOf would reject
            // the handle that GetSubMenu returns and DestroyMenuTree would skip the pop-up.
            g_menus.insert(e.popup);
            FillMenu(e.popup, t.items);
        }
        m->entries.push_back(std::move(e));
    }
}

} // namespace

HMENU LoadMenu(HINSTANCE module, LPCSTR name)
{
    UINT id = 0;
    // The name may be a number packed into the pointer. It must be recognised before anything
    // reads it as text; a real string is looked up as a resource symbol to get its number.
    if (IS_INTRESOURCE(name)) {
        id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    } else {
        long value = 0;
        if (!vt::win32::FindResourceSymbol(module ? module : AfxGetResourceHandle(), name, value)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        id = static_cast<UINT>(value);
    }
    vt::win32::MenuTemplate t;
    if (!vt::win32::FindMenuTemplate(module, id, t))
        return nullptr;
    auto* m = new Menu;
    // The template lookups are finished before the lock is taken; it covers only the registration
    // and filling of the menu.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_menus.insert(m);
    FillMenu(m, t.items);
    return reinterpret_cast<HMENU>(m);
}

// Null also means that the entry opens no pop-up. The handle returned still belongs to the parent
// menu's tree and stops being valid when that menu is destroyed.
HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Menu* m = MenuOf(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->entries.size())
        return nullptr;
    return reinterpret_cast<HMENU>(m->entries[static_cast<size_t>(position)].popup);
}

// Gives -1 for a bad handle, a bad position or an entry that opens a pop-up, and 0 for a
// separator.
UINT GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Menu* m = MenuOf(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->entries.size())
        return static_cast<UINT>(-1);
    const MenuEntry& e = m->entries[static_cast<size_t>(position)];
    if (e.popup)
        return static_cast<UINT>(-1);
    return (e.flags & MF_SEPARATOR) ? 0 : e.id;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int bufferMax, UINT flags)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Menu* m = MenuOf(menu);
    const MenuEntry* e = m ? FindEntry(m, item, flags) : nullptr;
    if (!e || !buffer || bufferMax < 1)
        return 0;
    // One byte is kept for the terminator: "Open" into a buffer of 3 stores "Op" and returns 2.
    // The result counts the bytes copied, not the full length of the text.
    const size_t n = std::min(e->text.size(), static_cast<size_t>(bufferMax - 1));
    e->text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// The answer -1 means no such item. With MF_BYCOMMAND an entry that opens a pop-up is never found,
// so MF_POPUP can only appear in a lookup by position.
UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Menu* m = MenuOf(menu);
    const MenuEntry* e = m ? FindEntry(m, item, flags) : nullptr;
    if (!e)
        return static_cast<UINT>(-1);
    return e->flags | (e->popup ? MF_POPUP : 0);
}

// The entry is built completely and added last, so a refused call leaves the menu unchanged.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Menu* m = MenuOf(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    MenuEntry e;
    e.flags = flags;
    e.text = (flags & MF_SEPARATOR) || !text ? "" : text;
    if (flags & MF_POPUP) {
        e.popup = MenuOf(reinterpret_cast<HMENU>(idOrPopup));
        // A menu inside itself, directly or through one of its own pop-ups, would make every
        // walk over it (a lookup by command, showing it, destroying it) go round forever.
        if (!e.popup) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Asks whether the menu being extended can already be reached from the new pop-up: with B
        // inside A, adding A to B is refused. FindEntry has no depth limit of its own and depends
        // on this check.
        if (Opens(e.popup, m, 0)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    } else {
        e.id = static_cast<UINT>(idOrPopup);
    }
    m->entries.push_back(std::move(e));
    return TRUE;
}

// `flags` carries both the way to look the item up and the new check state. The result is the
// previous state, MF_CHECKED or 0, and -1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Menu* m = MenuOf(menu);
    MenuEntry* e = m ? FindEntry(m, item, flags) : nullptr;
    if (!e)
        return static_cast<DWORD>(-1);
    DWORD before = e->flags & MF_CHECKED;
    e->flags = (e->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return before;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Menu* m = MenuOf(menu);
    MenuEntry* e = m ? FindEntry(m, item, flags) : nullptr;
    if (!e)
        return -1;
    BOOL before = static_cast<BOOL>(e->flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together, so MF_ENABLED, which is 0, clears grey and disabled at
    // once. Other flags such as the check mark are kept.
    e->flags = (e->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return before;
}

int GetMenuItemCount(HMENU menu)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Menu* m = MenuOf(menu);
    return m ? static_cast<int>(m->entries.size()) : -1;
}

// Destroys the pop-ups below the menu as well, so their handles stop working too.
BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Menu* m = MenuOf(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DestroyMenuTree(m, 0);
    return TRUE;
}

namespace {

// The pop-ups a menu opens, itself first, each with its position in the menu that holds it
// (the pop-up itself at 0); the caller holds the lock.
void CollectPopups(Menu* m, UINT position, std::vector<std::pair<HMENU, UINT>>& out, int depth)
{
    out.emplace_back(reinterpret_cast<HMENU>(m), position);
    for (size_t i = 0; i < m->entries.size(); ++i)
        if (m->entries[i].popup && depth < 16)
            CollectPopups(m->entries[i].popup, static_cast<UINT>(i), out, depth + 1);
}

} // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND owner, LPCRECT)
{
    // Without an owner, or with TPM_NONOTIFY, no message is sent before the menu shows and none
    // after the choice.
    const bool notify = owner && !(flags & TPM_NONOTIFY);
    std::vector<std::pair<HMENU, UINT>> popups;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Menu* m = MenuOf(menu);
        if (!m) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        if (notify)
            CollectPopups(m, 0, popups, 0);
    }
    // The owner sets the items' states (WM_INITMENUPOPUP) before any of them shows; the menu
    // lock is not held, as the owner changes the items.
    for (const auto& [popup, position] : popups)
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, FALSE));
    std::vector<vt::win32::MenuItem> items;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The handle is looked up again because the owner ran code while the lock was free; the
        // earlier pointer may no longer be valid. Flattening only now also picks up the states the
        // owner has just set.
        Menu* m = MenuOf(menu);
        if (!m) {
            SetLastError(ERROR_INVALID_HANDLE); // the owner destroyed it
            return 0;
        }
        Flatten(m, "", items, 0);
    }
    const UINT chosen = vt::win32::ChooseFromMenu(items);
    // With TPM_RETURNCMD the caller handles the choice from the return value, so posting the
    // command too would run it twice.
    if (chosen && notify && !(flags & TPM_RETURNCMD))
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(chosen), 0), 0);
    return static_cast<BOOL>(chosen);
}

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, int)
{
    auto code = [](int c) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(c)); };
    std::string v = verb ? verb : "open";
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only "open" is supported, in whatever case it is written; a null verb means the same.
    if (v != "open")
        return code(SE_ERR_NOASSOC);
    if (!file || !*file)
        return code(SE_ERR_FNF);
    vt::win32::ShellOpenRequest r;
    r.verb = v;
    r.parameters = parameters ? parameters : "";
    r.folder = folder ? folder : "";
    // An address with a scheme goes to the backend unchanged. Anything else is a file path, which
    // is mapped and must exist before the backend is asked.
    if (HasScheme(file)) {
        r.target = file;
    } else {
        if (!vt::win32::MapWindowsPath(file, r.target))
            return code(SE_ERR_PNF);
        struct stat st {};
        if (::stat(r.target.c_str(), &st) != 0)
            return code(errno == ENOENT ? SE_ERR_FNF : SE_ERR_PNF);
    }
    if (r.target.empty())
        return code(SE_ERR_FNF);
    if (r.target[0] == '-')
        r.target = "./" + r.target; // the opener never reads it as an option
    DWORD e = vt::win32::CurrentUiBackend().shellOpen(r);
    // Values above 32 mean success by the Win32 convention, so 33 is returned as a plain success
    // and not as a real instance handle.
    return code(e == ERROR_SUCCESS ? 33 : ShellErrorCode(e));
}

// Wraps ShellExecute and turns its result code back into a last-error value. hInstApp is filled on
// failure too, while hProcess stays null since no process handle is available.
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info)
{
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    info->hInstApp = ShellExecute(info->hwnd, info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory,
                                  info->nShow);
    auto result = reinterpret_cast<intptr_t>(info->hInstApp);
    if (result > 32)
        return TRUE;
    // Roughly the reverse of ShellErrorCode, but not exactly: ERROR_OUTOFMEMORY comes back as
    // ERROR_NOT_ENOUGH_MEMORY, and codes that function does not list end up as
    // ERROR_NO_ASSOCIATION.
    switch (result) {
    case SE_ERR_FNF: SetLastError(ERROR_FILE_NOT_FOUND); break;
    case SE_ERR_PNF: SetLastError(ERROR_PATH_NOT_FOUND); break;
    case SE_ERR_ACCESSDENIED: SetLastError(ERROR_ACCESS_DENIED); break;
    case SE_ERR_OOM: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
    default: SetLastError(ERROR_NO_ASSOCIATION); break;
    }
    return FALSE;
}

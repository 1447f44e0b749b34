// ui.h: the headless user-interface layer: message boxes, open and save file dialogs, pop-up
// menus, the wait cursor, shell open and process launch.
//
// Every call goes to one backend (ui_backend.h), chosen once at start-up: in tests a script
// that answers and records each call and fails the test on anything it did not expect;
// otherwise a terminal backend that asks on stderr/stdin and, when stdin is not a terminal,
// answers with the default button or cancels. Callers never ask which backend runs.
//
// Error contract: MessageBox answers one of the ID* button codes it offered (IDOK, IDCANCEL,
// IDYES, IDNO ...). The file dialog answers false for cancel (path untouched). Menus answer
// the chosen command id, or 0 for none. ShellExecute answers a value above 32 on success and
// SE_ERR_* codes (<= 32) on failure; LaunchProcess answers ERROR_SUCCESS or a Win32 error
// code. Nothing here runs a shell: programs start from an argument vector.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

#include <string>
#include <vector>

// Message box types, icons, default buttons and answers.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONMASK 0x000000F0u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#endif

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
#define MessageBoxA MessageBox
// The application's message box: its caption is the application's name (vt::win32::AppName).
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
// The same with the text of string `promptId` of the current resource module.
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));

// File dialog flags (the ones with an effect here are noted).
#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u // save: asks before replacing an existing file
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_NOVALIDATE 0x00000100u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_EXTENSIONDIFFERENT 0x00000400u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u // open: refuses a name that does not exist, and asks again
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_EXPLORER 0x00080000u
#define OFN_ENABLESIZING 0x00800000u

// Pop-up menus.
struct HMENU__;
typedef HMENU__* HMENU;
#define MF_STRING 0x00000000u
#define MF_ENABLED 0x00000000u
#define MF_UNCHECKED 0x00000000u
#define MF_BYCOMMAND 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_CHECKED 0x00000008u
#define MF_POPUP 0x00000010u
#define MF_MENUBARBREAK 0x00000020u
#define MF_MENUBREAK 0x00000040u
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u
#define MF_HELP 0x00004000u
#define TPM_LEFTALIGN 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

HMENU CreatePopupMenu();
// A menu bar: a menu like a pop-up whose entries are usually pop-ups.
HMENU CreateMenu();
// The MENU template `name` of a module's resource script (MAKEINTRESOURCE(id) or a symbol
// #define'd in the script; `module` null is the current resource module) as a menu bar with
// its pop-ups; null with ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_INVALID_HANDLE. DestroyMenu
// frees it with its pop-ups.
HMENU LoadMenu(HINSTANCE module, LPCSTR name);
#define LoadMenuA LoadMenu
// The pop-up at `position`, owned by its menu; null for an item that is no pop-up.
HMENU GetSubMenu(HMENU menu, int position);
// The command id of the item at `position`: 0 for a separator, (UINT)-1 for a pop-up or no item.
UINT GetMenuItemID(HMENU menu, int position);
// Copies an item's text (MF_BYCOMMAND or MF_BYPOSITION) as LoadString does; the length
// copied, 0 when there is no such item.
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int bufferMax, UINT flags);
#define GetMenuStringA GetMenuString
// An item's MF_ bits (MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED, ...), (UINT)-1 when there
// is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// MF_STRING (text) or MF_SEPARATOR, with MF_CHECKED / MF_GRAYED / MF_DISABLED; MF_POPUP
// appends the menu given as `idOrPopup`, whose items are shown as "text > item". A pop-up that
// is `menu` itself or holds it among its own pop-ups is refused (FALSE, ERROR_INVALID_PARAMETER):
// the menu would contain itself.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
#define AppendMenuA AppendMenu
// Both return the previous state (MF_CHECKED / MF_GRAYED bits), or (DWORD)-1 / -1 when the
// item does not exist.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
BOOL DestroyMenu(HMENU menu);
// Shows the menu and answers the chosen command id, or 0 (also for a bad menu handle, with
// ERROR_INVALID_HANDLE). Unless TPM_NONOTIFY is given, `owner` first gets WM_INITMENUPOPUP
// (wParam the pop-up, LOWORD(lParam) its position) for the menu and each pop-up inside it,
// and may change the items' states then; without TPM_RETURNCMD the choice is also posted to
// it as WM_COMMAND (HIWORD(wParam) 0, lParam 0).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT rect);

// Shell open.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif
#define SEE_MASK_DEFAULT 0x00000000u
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_FLAG_NO_UI 0x00000400u

// Opens a document or URL with the desktop's handler ("open" is the only verb; null means
// "open"). A Windows-form path is mapped to POSIX first. Answers (HINSTANCE)33 on success.
HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, int show);
#define ShellExecuteA ShellExecute

struct SHELLEXECUTEINFO {
    DWORD cbSize = sizeof(SHELLEXECUTEINFO);
    ULONG fMask = 0;
    HWND hwnd = nullptr;
    LPCSTR lpVerb = nullptr;
    LPCSTR lpFile = nullptr;
    LPCSTR lpParameters = nullptr;
    LPCSTR lpDirectory = nullptr;
    int nShow = SW_SHOWNORMAL;
    HINSTANCE hInstApp = nullptr; // the ShellExecute answer
    HANDLE hProcess = nullptr;    // not kept: always null
};
typedef SHELLEXECUTEINFO SHELLEXECUTEINFOA;
typedef SHELLEXECUTEINFO* LPSHELLEXECUTEINFO;
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);
#define ShellExecuteExA ShellExecuteEx

namespace vt::win32 {

// The name used as the caption of AfxMessageBox ("" gives the program's own name).
void SetAppName(const std::string& name);
std::string AppName();

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    UINT type = MB_OK; // MB_* buttons, icon, default button
};

// The buttons a message box type offers, in order, and the one chosen by default.
std::vector<int> MessageBoxButtons(UINT type);
int MessageBoxDefault(UINT type);
// "IDOK", "IDYES" ...; "ID?" for anything else.
const char* ButtonName(int id);

struct FileDialogRequest {
    bool save = false;          // save dialog (else open)
    std::string title;          // "" gives "Open" or "Save As"
    std::string filter;         // "Drawings (*.dwg)|*.dwg|All files (*.*)|*.*||"
    int filterIndex = 1;        // 1-based
    std::string defaultExt;     // without the dot; appended to a name without an extension
    std::string initialFile;    // may be a pattern such as "*.MDB"
    std::string initialFolder;
    DWORD flags = 0;            // OFN_*
    bool folder = false;        // a folder choice (FolderDialog): the answer is a folder
    std::string okText;         // the OK button's text when not the default ("Select")
};

// The "desc|pattern" pairs of a filter ("a|b|c|d||" -> {a,b},{c,d}).
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter);

// Shows an open or save dialog. On OK `path` is the chosen file (with the default
// extension added when its name has none) and true is answered; on cancel false.
bool FileDialog(const FileDialogRequest& request, std::string& path);

// Shows the file dialog as a folder choice (the request's `folder` is set; `title`,
// `initialFolder` and `okText` are shown). On OK `folder` is the chosen folder in Windows form
// without a trailing separator (a drive's root keeps its "\"), a relative answer taken from
// the initial folder; on cancel false and `folder` untouched.
bool FolderDialog(const FileDialogRequest& request, std::string& folder);

struct MenuItem {
    UINT id = 0;
    std::string text; // with its '&' accelerators
    bool checked = false;
    bool greyed = false;
    bool separator = false;
};

// Shows a pop-up menu; answers the chosen item's id, or 0. Greyed items and separators
// cannot be chosen.
UINT ChooseFromMenu(const std::vector<MenuItem>& items);

// The wait cursor, counted: Begin shows it, End takes one Begin back, Restore shows it again
// when Begins are outstanding (after a message box took it away).
void BeginWaitCursor();
void EndWaitCursor();
void RestoreWaitCursor();
bool WaitCursorShown();

class WaitCursor {
public:
    WaitCursor() { BeginWaitCursor(); }
    ~WaitCursor() { EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

struct LaunchRequest {
    std::vector<std::string> argv; // argv[0] is the program, looked up on PATH when it has no '/'
    std::string folder;            // working folder ("" keeps the caller's); Windows form or POSIX
    bool wait = false;             // wait for the end and report the exit code
};

// Starts a program from an argument vector, never through a shell. `exitCode` (when waiting)
// receives its exit status (128 + signal number when a signal ended it).
DWORD LaunchProcess(const LaunchRequest& request, DWORD* exitCode = nullptr);

} // namespace vt::win32

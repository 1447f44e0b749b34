// dialog.h: the dialog manager: dialogs made from resource templates, the dialog window class
// and its default procedure, modal dialogs and their loops, keyboard navigation
// (IsDialogMessage), the default push button, and the dialog item helpers.
//
// A dialog is a window of the class "#32770" (or of the template's CLASS, which must be
// registered with DLGWINDOWEXTRA extra bytes and pass what it does not handle to DefDlgProc).
// CreateDialogIndirectParam makes it hidden, makes its controls in template order (ids, styles,
// texts, rectangles from dialog units through the template font), gives every control and the
// dialog the template font with WM_SETFONT, sends WM_INITDIALOG (wParam: the first WS_TABSTOP
// control; a TRUE answer gives it the focus, FALSE leaves the focus where the handler put it)
// and shows the dialog when the template has WS_VISIBLE. A top-level dialog gets the template's
// MENU as its menu bar.
//
// A dialog procedure (DLGPROC) answers TRUE for a message it handled and puts the message's
// answer into DWLP_MSGRESULT; WM_INITDIALOG, WM_CTLCOLORxxx and WM_QUERYDRAGICON answer
// directly. What it leaves (FALSE) gets the default handling: Escape and the close box
// (WM_CLOSE, SC_CLOSE) send WM_COMMAND IDCANCEL, DM_GETDEFID/DM_SETDEFID keep the default
// push button, WM_NEXTDLGCTL moves the focus, WM_ERASEBKGND paints with the brush that
// WM_CTLCOLORDLG answers.
//
// Modal dialogs (DialogBoxParam, DialogBoxIndirectParam) disable their owner, offer themselves
// to the UI backend (ModalDialogRequest) and run a message loop that passes each message
// through IsDialogMessage, until EndDialog. EndDialog may be called from any thread.
//
// Error contract: CreateDialog* answer null and leave no window when the template is missing
// (ERROR_RESOURCE_NAME_NOT_FOUND), a control's class does not exist
// (ERROR_CANNOT_FIND_WND_CLASS) or WM_NCCREATE/WM_CREATE of the dialog refused; DialogBox*
// answer -1 then. The item helpers answer FALSE / 0 for a missing item.
#pragma once

#include "platform/win32/message.h"
#include "platform/win32/resource_script.h"
#include "platform/win32/types.h"
#include "platform/win32/window.h"

#include <functional>
#include <typeinfo>

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

// Dialog styles.
#ifndef DS_ABSALIGN
#define DS_ABSALIGN 0x0001u
#define DS_SYSMODAL 0x0002u
#define DS_3DLOOK 0x0004u
#define DS_FIXEDSYS 0x0008u
#define DS_NOFAILCREATE 0x0010u
#define DS_LOCALEDIT 0x0020u
#define DS_SETFONT 0x0040u
#define DS_MODALFRAME 0x0080u
#define DS_NOIDLEMSG 0x0100u
#define DS_SETFOREGROUND 0x0200u
#define DS_CONTROL 0x0400u
#define DS_CENTER 0x0800u
#define DS_CENTERMOUSE 0x1000u
#define DS_CONTEXTHELP 0x2000u
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)
#endif

// Dialog window longs (byte offsets into the extra bytes).
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_DLGPROC DWLP_DLGPROC
#define DWL_USER DWLP_USER
#define DLGWINDOWEXTRA 30

// Dialog messages.
#define WM_NEXTDLGCTL 0x0028
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

// System commands (WM_SYSCOMMAND).
#ifndef SC_CLOSE
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120
#endif

// The class name of dialogs made without a CLASS in their template.
#define WC_DIALOG "#32770"

// Creation from a template.
HWND CreateDialogIndirectParam(HINSTANCE module, const vt::win32::DialogTemplate* tmpl, HWND parent, DLGPROC proc,
                               LPARAM initParam);
#define CreateDialogIndirectParamA CreateDialogIndirectParam
// `templateName` is MAKEINTRESOURCE(id) or the name of a symbol #define'd in the module's
// script; `module` null is the current resource module.
HWND CreateDialogParam(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam);
#define CreateDialogParamA CreateDialogParam
inline HWND CreateDialog(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc)
{
    return CreateDialogParam(module, templateName, parent, proc, 0);
}

// Modal dialogs: answer EndDialog's result, or -1 when the dialog could not be made.
INT_PTR DialogBoxIndirectParam(HINSTANCE module, const vt::win32::DialogTemplate* tmpl, HWND parent, DLGPROC proc,
                               LPARAM initParam);
#define DialogBoxIndirectParamA DialogBoxIndirectParam
INT_PTR DialogBoxParam(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam);
#define DialogBoxParamA DialogBoxParam
inline INT_PTR DialogBox(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc)
{
    return DialogBoxParam(module, templateName, parent, proc, 0);
}

// Ends a dialog's modal loop with `result` (any thread). FALSE for a window that is not a
// dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
#define DefDlgProcA DefDlgProc
// Handles `msg` when it is for `dialog` or one of its controls: the dialog keys (Tab,
// Shift+Tab, arrows in a group, Enter, Escape, mnemonics) unless the focused control wants them
// (WM_GETDLGCODE), and dispatches everything else. FALSE when the message is not the dialog's.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
#define IsDialogMessageA IsDialogMessage

// Dialog units of the dialog's font to pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The base units of the default dialog font: MAKELONG(x, y).
LONG GetDialogBaseUnits();

// The next (or previous) visible, enabled WS_TABSTOP control after `control` (null: from the
// start), wrapping around; `control` itself when there is no other.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled control of `control`'s group (from its WS_GROUP
// control to the next one), wrapping around.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Button items (BM_SETCHECK / BM_GETCHECK).
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears every other button with an id from first to last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// The item's text as a decimal number: spaces before it are skipped, a sign only when signed;
// *translated FALSE (and 0) for text that is not a number in range.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);

// Messages registered by name: the same number for the same name (without case) in the
// process, from 0xC000 on; 0 for an empty name.
UINT RegisterWindowMessage(LPCSTR name);
#define RegisterWindowMessageA RegisterWindowMessage

namespace vt::win32 {

// How a modal loop waits when the queue is empty.
enum class ModalLoopMode {
    Blocking, // wait for the next message, however long (real input)
    Scripted, // a test script drove the dialog: wait for posts from other threads as long as
              // the dialog works on something of its own, else only a short while, then give up
};

// Runs the calling thread's messages until `ended` answers true. Each message goes first to
// `preTranslate` (which answers true when it handled the message) and is dispatched otherwise.
// Answers false when WM_QUIT came (posted again for the outer loop) or a scripted loop went
// idle (3 s of real time without a message while `working`, when given, answers false); true
// when `ended`.
bool RunModalMessageLoop(const std::function<bool()>& ended, const std::function<bool(MSG&)>& preTranslate,
                         ModalLoopMode mode, const std::function<bool()>& working = {});

// A request from outside the dialogs to leave them (the program must end, or the command is
// cancelled): while `requested` answers true every modal loop ends at once, its dialog as
// cancelled (IDCANCEL), and a loop waiting for messages looks at it at least every 100 ms.
// Empty: none (the default).
void SetModalBreak(std::function<bool()> requested);
// Whether the break is requested now. A modal dialog asked for while it is (a command that
// goes on after its last dialog was cancelled by the break) is not made at all: it ends at
// once as cancelled, before it could start work of its own or be answered by a scenario.
bool ModalBreakRequested();

// Marks a dialog as working on something of its own that will end it or post to it (a
// request under way on another thread, bounded by that work's own time-outs): a scripted
// modal loop waits for a working dialog however long the work takes, and ends a dialog left
// open only once it is idle and no longer working. Nothing for a window that is not a dialog.
void SetDialogWorking(HWND dialog, bool working);
bool DialogWorking(HWND dialog);

// Whether EndDialog was called for `dialog`, and with what result.
bool DialogEnded(HWND dialog, INT_PTR* result = nullptr);

// Offers a modal dialog that has been initialised to the UI backend and runs its loop as the
// answer says, passing messages to `preTranslate`; ends it with IDCANCEL when the backend
// refused it, when WM_QUIT came or when a scripted dialog was left open. `ended` says whether
// the dialog's own code ended it; `end` ends it with a result.
void RunModalDialog(HWND dialog, UINT templateId, void* object, const std::type_info* type,
                    const std::function<bool()>& ended, const std::function<void(INT_PTR)>& end,
                    const std::function<bool(MSG&)>& preTranslate);

} // namespace vt::win32

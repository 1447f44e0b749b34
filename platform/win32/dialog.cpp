// dialog.cpp: the dialog manager: creation from templates, DefDlgProc, modal loops,
// IsDialogMessage, the default push button and the dialog item helpers.
#include "platform/win32/dialog.h"

#include "platform/win32/controlsite.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mnemonic.h"
#include "platform/win32/resources.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui_backend.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Button and edit messages the dialog manager sends (the controls define them for callers).
constexpr UINT kBmGetCheck = 0x00F0;
constexpr UINT kBmSetCheck = 0x00F1;
constexpr UINT kBmSetStyle = 0x00F4;
constexpr UINT kBmClick = 0x00F5;
constexpr UINT kEmSetSel = 0x00B1;
// The button kind is a number in the low four bits, not a set of flags, so a style is masked
// before it is compared: 0x9 also has the bit of 0x1 set.
constexpr DWORD kBsTypeMask = 0x000F;
constexpr DWORD kBsPushButton = 0x0;
constexpr DWORD kBsDefPushButton = 0x1;
constexpr DWORD kBsAutoRadioButton = 0x9;
constexpr WORD kBnClicked = 0;

// How long a scripted modal loop waits, in real time, for a message before it gives up.
constexpr auto kScriptedIdleLimit = std::chrono::seconds(3);

// One record per dialog window. CreateDialogIndirectParam adds it once the window exists and
// WM_NCDESTROY erases it, so messages sent while CreateWindowEx runs find no record and callers
// fall back on their defaults.
struct DialogState {
    HFONT font = nullptr;
    // Tells WM_NCDESTROY whether to delete the font: true for one made from the template, false
    // for the stock font.
    bool ownsFont = false;
    // Pixel size of the font's average character, kept so that MapDialogRect converts with the
    // figures the template's controls were placed with.
    int baseX = 0;
    int baseY = 0;
    // Set by EndDialog, which leaves the window in place; code that runs after a handler therefore
    // checks this flag as well as IsWindow.
    bool ended = false;
    INT_PTR result = 0;
    // 0 means that the dialog has no default push button.
    UINT defId = 0;
    // The control that had the focus when the dialog was deactivated. It may be destroyed before
    // the dialog is active again, so RestoreFocus checks it before use.
    HWND lastFocus = nullptr;
    bool working = false;
};

// Guards the map from States(). It is not recursive, so a callback given to WithState just copies
// values in or out; sending a message or calling another state function from inside one could lock
// it twice.
std::mutex g_stateLock;

// Built on first use, so it does not depend on the order of static initialisation. The caller must
// hold g_stateLock while it uses the map or a record in it.
std::map<HWND, DialogState>& States()
{
    static std::map<HWND, DialogState> states;
    return states;
}

// Runs `f` on the dialog's state under the lock; false when `hwnd` is not a dialog.
template <class F> bool WithState(HWND hwnd, F f)
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    auto it = States().find(hwnd);
    if (it == States().end())
        return false;
    f(it->second);
    return true;
}

void RegisterDialogClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc;
        wc.style = CS_DBLCLKS | CS_SAVEBITS;
        wc.lpfnWndProc = DefDlgProc;
        // Reserves the bytes behind DWLP_DLGPROC and DWLP_MSGRESULT, which DefDlgProc reads and
        // writes for each message.
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = WC_DIALOG;
        RegisterClass(&wc);
    });
}

// Average character width and height of a font, as dialog units count them.
void BaseUnits(HFONT font, int& baseX, int& baseY)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32(dc, letters, 52, &size);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The font has to leave the DC before the DC goes, because a font that is still selected
    // cannot be deleted properly later.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The text has 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds it: 350 pixels give 13, then 14 / 2 = 7. The lower limit of 1 keeps a
    // failed measurement from making every size zero.
    baseX = std::max<int>(1, (size.cx / 26 + 1) / 2);
    baseY = std::max<int>(1, tm.tmHeight);
}

// Makes the font the template names, or falls back on the stock GUI font when no face or size is
// given or creation fails. When `owned` comes back true the caller has to see that the font is
// deleted.
HFONT TemplateFont(const vt::win32::DialogTemplate& t, bool& owned)
{
    owned = false;
    if (t.fontFace.empty() || t.fontPoints <= 0)
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONT lf;
    HDC dc = GetDC(nullptr);
    // A negative height asks for the character height without internal leading, which is what a
    // point size means: 8 points at 96 dots per inch give 8 * 96 / 72, rounded to 11, so -11.
    lf.lfHeight = -MulDiv(t.fontPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(nullptr, dc);
    lf.lfWeight = t.fontWeight > 0 ? t.fontWeight : FW_NORMAL;
    lf.lfItalic = t.fontItalic ? 1 : 0;
    std::strncpy(lf.lfFaceName, t.fontFace.c_str(), sizeof lf.lfFaceName - 1);
    HFONT f = CreateFontIndirect(&lf);
    if (!f)
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    owned = true;
    return f;
}

// With `msg` the control can answer for that one key, as an edit may want Enter but not Tab;
// without it the answer describes the control in general.
UINT DlgCode(HWND control, const MSG* msg = nullptr)
{
    return static_cast<UINT>(SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

// A push button reports one of these two codes depending on whether it shows the default border at
// the moment, so both count.
bool IsPushButton(HWND control) { return (DlgCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

// A control that can take the focus: its own style shows it and leaves it enabled (the dialog
// itself may still be hidden).
bool Usable(HWND w)
{
    // IsWindowVisible would also look at the parents and fail here, since the first focus is
    // chosen before the dialog is shown.
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(w, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The dialog's controls in their order (the order they were made in).
std::vector<HWND> Controls(HWND dialog)
{
    // The handles are copied first, so callers can send messages that reorder or destroy controls
    // without upsetting their walk through the list.
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

DWORD StyleOf(HWND w) { return static_cast<DWORD>(GetWindowLongPtr(w, GWL_STYLE)); }

// The control of `dialog` that holds `w` (w itself when it is a direct child).
HWND DirectChild(HWND dialog, HWND w)
{
    // The climb ends at null when `w` lies outside the dialog. The edit inside a combo box, for
    // example, leads to the combo box.
    while (w && GetParent(w) != dialog)
        w = GetParent(w);
    return w;
}

// Shows which push button Enter would press: the focused push button, else the dialog's
// default one.
void UpdateDefaultButton(HWND dialog, HWND focus)
{
    UINT defId = 0;
    // The id is copied out and the lock released before any message is sent below, as a button's
    // handler may come back into the dialog state.
    WithState(dialog, [&](DialogState& s) { defId = s.defId; });
    HWND target = nullptr;
    if (focus && IsPushButton(focus))
        target = focus;
    else if (defId)
        target = GetDlgItem(dialog, static_cast<int>(defId));
    // One pass takes the border from the old button and gives it to the new one. Buttons that
    // already look right get no message, and a target that is not a push button gets no border.
    for (HWND c : Controls(dialog)) {
        const UINT code = DlgCode(c);
        if (c != target && (code & DLGC_DEFPUSHBUTTON))
            SendMessage(c, kBmSetStyle, kBsPushButton, TRUE);
        else if (c == target && (code & DLGC_UNDEFPUSHBUTTON))
            SendMessage(c, kBmSetStyle, kBsDefPushButton, TRUE);
    }
}

// Gives a control the focus as the dialog manager does: an edit gets all its text selected,
// and the default push button follows.
void DialogSetFocus(HWND dialog, HWND control)
{
    if (!control)
        return;
    // Selecting the text before the focus moves lets typing replace the old content at once.
    if (DlgCode(control) & DLGC_HASSETSEL)
        SendMessage(control, kEmSetSel, 0, -1);
    SetFocus(control);
    // Done after each focus change: leaving a push button for an edit hands the default border
    // back to the button that `defId` names.
    UpdateDefaultButton(dialog, control);
}

// The button that `mnemonic` chooses in `dialog`: the control whose text holds "&c" (a static
// passes it to the next tab stop after it); null when none.
HWND FindMnemonic(HWND dialog, char ch)
{
    const char want = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::vector<HWND> all = Controls(dialog);
    for (size_t i = 0; i < all.size(); ++i) {
        char text[256];
        GetWindowText(all[i], text, sizeof text);
        const char mnemonic = vt::win32::MnemonicChar(text);
        // The first control with the letter decides the result. If it is disabled or hidden the
        // search still ends, and a later control with the same letter is not tried.
        if (!mnemonic || std::tolower(static_cast<unsigned char>(mnemonic)) != want)
            continue;
        // A label cannot take the focus itself: "&Name:" followed by an edit makes N lead to the
        // edit. Controls after the label that are not usable tab stops are passed over.
        if (DlgCode(all[i]) & DLGC_STATIC) {
            for (size_t j = i + 1; j < all.size(); ++j)
                if ((StyleOf(all[j]) & WS_TABSTOP) && Usable(all[j]))
                    return all[j];
            return nullptr;
        }
        return Usable(all[i]) ? all[i] : nullptr;
    }
    return nullptr;
}

void SendCommand(HWND dialog, int id)
{
    // The handle may be null. The command is sent all the same, so Escape produces IDCANCEL in a
    // dialog without a Cancel button.
    HWND control = GetDlgItem(dialog, id);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, kBnClicked), reinterpret_cast<LPARAM>(control));
}

} // namespace

// ---- creation ----

namespace {

// The window class a template control is made with: a control site for a class id.
const char* ItemClass(const vt::win32::DialogItem& item)
{
    // Used both for the check before creation and for the creation itself, so that both look at
    // the same class.
    return vt::win32::IsControlSiteClass(item.className) ? vt::win32::kControlSiteClass : item.className.c_str();
}

} // namespace

// Builds the window hidden, then its state, procedure and controls, sends WM_INITDIALOG, and last
// sets the focus and shows the dialog. Handlers run during several of these steps and may destroy
// or end the dialog, hence the repeated checks. Returns null on failure or when the window is
// gone.
HWND CreateDialogIndirectParam(HINSTANCE module, const vt::win32::DialogTemplate* tmpl, HWND parent, DLGPROC proc,
                               LPARAM initParam)
{
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RegisterDialogClass();
    const char* className = tmpl->className.empty() ? WC_DIALOG : tmpl->className.c_str();
    WNDCLASS wc;
    if (!GetClassInfo(module, className, &wc)) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // Every control class must be there before anything is made, so that a missing one
    // leaves nothing behind.
    for (const vt::win32::DialogItem& item : tmpl->items) {
        WNDCLASS ic;
        if (!GetClassInfo(module, ItemClass(item), &ic)) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
    }

    bool ownsFont = false;
    // The font comes before all geometry, because the template's positions and sizes are in units
    // derived from its character size.
    HFONT font = TemplateFont(*tmpl, ownsFont);
    int baseX = 0, baseY = 0;
    BaseUnits(font, baseX, baseY);

    DWORD style = tmpl->style;
    DWORD exStyle = tmpl->exStyle;
    // Both style adjustments have to come before AdjustWindowRectEx, which computes the frame from
    // the final styles.
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) {
        // A DS_CONTROL dialog is a page inside another window: it loses its caption and popup
        // style, becomes a child, and lets Tab navigation reach its controls.
        style = (style & ~(WS_CAPTION | WS_SYSMENU | WS_POPUP)) | WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    const bool child = (style & WS_CHILD) != 0;
    RECT client{tmpl->x, tmpl->y, tmpl->x + tmpl->cx, tmpl->y + tmpl->cy};
    vt::win32::DialogUnitsToPixels(baseX, baseY, client);
    // The template gives the client area, so the frame is added around it. With a border of 3 and
    // a caption of 19, a 200 by 100 client becomes (-3, -22, 203, 103): the window is 206 by 125
    // and starts 3 left of and 22 above the template's point.
    RECT frame{0, 0, client.right - client.left, client.bottom - client.top};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int x = client.left + frame.left, y = client.top + frame.top;
    const int cx = frame.right - frame.left, cy = frame.bottom - frame.top;
    if (!child) {
        // Centring ignores the template's position: in a work area from 0 to 1040 a height of 240
        // gives y = 400.
        if (style & DS_CENTER) {
            RECT work;
            SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
            x = work.left + (work.right - work.left - cx) / 2;
            y = work.top + (work.bottom - work.top - cy) / 2;
        } else if (parent && !(style & DS_ABSALIGN)) {
            // Without DS_ABSALIGN the template's position counts from the parent's client area,
            // while a top-level window is placed in screen coordinates.
            POINT origin{0, 0};
            ClientToScreen(parent, &origin);
            x += origin.x;
            y += origin.y;
        }
    }

    // A top-level dialog's MENU becomes its menu bar (a template naming a menu the module lacks
    // gets none), which the window frees when it goes.
    HMENU menu = nullptr;
    if (!child && !tmpl->menu.empty()) {
        const std::string& name = tmpl->menu;
        // A name made of digits alone is a resource id: "128" loads menu 128, while "MAINMENU" is
        // looked up by name.
        const bool number = std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); });
        menu = number ? LoadMenu(module, MAKEINTRESOURCE(std::stoul(name) & 0xFFFF)) : LoadMenu(module, name.c_str());
    }
    // The window is made without WS_VISIBLE so that the user does not see controls appear one by
    // one; the template's own flag is applied at the end.
    HWND dialog = CreateWindowEx(exStyle, className, tmpl->caption.c_str(), style & ~WS_VISIBLE, x, y, cx, cy, parent,
                                 menu, module, reinterpret_cast<LPVOID>(initParam));
    if (!dialog) {
        // No window took over the menu or the font, so both are released here.
        if (menu)
            DestroyMenu(menu);
        if (ownsFont)
            DeleteObject(font);
        return nullptr;
    }
    {
        // From here the font belongs to the dialog's state and WM_NCDESTROY frees it, so the later
        // failure paths just destroy the window. The record is reset in case the map still holds
        // one under the same handle value.
        std::lock_guard<std::mutex> lock(g_stateLock);
        DialogState& s = States()[dialog];
        s = DialogState{};
        s.font = font;
        s.ownsFont = ownsFont;
        s.baseX = baseX;
        s.baseY = baseY;
    }
    // Until this slot is filled, DefDlgProc passes messages straight to the default handling, so
    // the procedure does not see those sent during CreateWindowEx.
    SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (style & DS_SETFONT)
        SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    UINT defId = 0;
    for (const vt::win32::DialogItem& item : tmpl->items) {
        RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
        vt::win32::DialogUnitsToPixels(baseX, baseY, r);
        const UINT_PTR id = static_cast<WORD>(item.id); // template ids are 16-bit: IDC_STATIC is 0xFFFF
        // An ActiveX control is made as a control site, which gets its class id to make the object.
        const bool site = vt::win32::IsControlSiteClass(item.className);
        // WS_EX_NOPARENTNOTIFY keeps the dialog from getting a WM_PARENTNOTIFY for each control
        // made or destroyed.
        HWND control = CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, ItemClass(item), item.text.c_str(),
                                      item.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                                      reinterpret_cast<HMENU>(id), module,
                                      site ? const_cast<char*>(item.className.c_str()) : nullptr);
        if (!control) {
            if (style & DS_NOFAILCREATE)
                continue;
            // Saved first, because DestroyWindow runs handlers that may change the last error.
            const DWORD error = GetLastError();
            DestroyWindow(dialog);
            SetLastError(error ? error : ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The first default button in template order wins. The style is tested too, for a BUTTON
        // whose dialog code does not report it as the default.
        if (!defId) {
            const bool isDefault = (DlgCode(control) & DLGC_DEFPUSHBUTTON) ||
                                   (strcasecmp(item.className.c_str(), "BUTTON") == 0 &&
                                    (item.style & kBsTypeMask) == kBsDefPushButton);
            if (isDefault)
                defId = static_cast<UINT>(id);
        }
        // The messages sent while the control was made and given its font can reach handlers that
        // destroy the dialog.
        if (!IsWindow(dialog))
            return nullptr;
    }
    WithState(dialog, [&](DialogState& s) { s.defId = defId; });

    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A nonzero answer asks the dialog manager to set the focus; zero means that the procedure has
    // placed it itself.
    const LRESULT focusIt = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!IsWindow(dialog))
        return nullptr;
    if (focusIt && first && IsWindow(first) && !vt::win32::DialogEnded(dialog)) {
        first = GetNextDlgTabItem(dialog, nullptr, FALSE); // the handler may have changed the controls
        DialogSetFocus(dialog, first);
    }
    if ((tmpl->style & WS_VISIBLE) && !vt::win32::DialogEnded(dialog))
        ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

namespace {

// Turns either form of a template name into a numeric id: an id packed into the pointer is taken
// as it is, and a text is looked up among the resource symbols.
bool FindTemplate(HINSTANCE module, LPCSTR name, vt::win32::DialogTemplate& out)
{
    UINT id = 0;
    if (IS_INTRESOURCE(name)) {
        id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    } else {
        long value = 0;
        if (!name || !vt::win32::FindResourceSymbol(module ? module : AfxGetResourceHandle(), name, value)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return false;
        }
        id = static_cast<UINT>(value);
    }
    return vt::win32::FindDialogTemplate(module, id, out);
}

} // namespace

HWND CreateDialogParam(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam)
{
    vt::win32::DialogTemplate t;
    if (!FindTemplate(module, templateName, t))
        return nullptr;
    return CreateDialogIndirectParam(module, &t, parent, proc, initParam);
}

// ---- modal dialogs ----

namespace vt::win32 {

namespace {
// When empty, no break can be requested and a blocking loop runs without the wake-up timer.
std::function<bool()> g_modalBreak;

bool BreakRequested()
{
    return g_modalBreak && g_modalBreak();
}

// A thread timer that wakes a blocking wait so that it looks at the break request.
class BreakTimer {
public:
    // A timer without a window posts WM_TIMER to the thread's queue, so GetMessage returns about
    // every 100 ms and the loop can test for a break. The callback has nothing to do. An id of 0
    // means that there is no timer to kill.
    explicit BreakTimer(bool wanted)
        : m_id(wanted ? SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {}) : 0)
    {
    }
    ~BreakTimer()
    {
        if (m_id)
            KillTimer(nullptr, m_id);
    }
    // A copy would kill the same timer twice.
    BreakTimer(const BreakTimer&) = delete;
    BreakTimer& operator=(const BreakTimer&) = delete;

private:
    UINT_PTR m_id;
};
} // namespace

void SetModalBreak(std::function<bool()> requested)
{
    g_modalBreak = std::move(requested);
}

bool ModalBreakRequested()
{
    return BreakRequested();
}

// Returns true when `ended` reports the end, and false when the loop gave up: a break, WM_QUIT, a
// GetMessage error, or a scripted loop left idle too long. After false the dialog may still be
// open, and the caller has to end it.
bool RunModalMessageLoop(const std::function<bool()>& ended, const std::function<bool(MSG&)>& preTranslate,
                         ModalLoopMode mode, const std::function<bool()>& working)
{
    auto idleSince = std::chrono::steady_clock::now();
    const BreakTimer wake(g_modalBreak && mode == ModalLoopMode::Blocking);
    for (;;) {
        // Tested before each wait, since the message just handled may have ended the dialog.
        if (ended && ended())
            return true;
        if (BreakRequested())
            return false;
        MSG msg;
        if (mode == ModalLoopMode::Blocking) {
            const BOOL r = GetMessage(&msg, nullptr, 0, 0);
            if (r < 0)
                return false;
            if (r == 0) {
                // This loop consumed the WM_QUIT, so it is posted again for the loops outside it
                // to see.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
        } else {
            if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // Work of the dialog's own (a slow reply) is waited for: the idle time counts
                // from when it stopped.
                const auto now = std::chrono::steady_clock::now();
                // Work moves the start of the idle time along: if it stops 10 seconds into the
                // wait, the loop gives up shortly after 13 seconds, not after 3.
                if (working && working())
                    idleSince = now;
                else if (now - idleSince > kScriptedIdleLimit)
                    return false;
                // Keeps the polling loop from using a whole processor core while the queue is
                // empty.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            idleSince = std::chrono::steady_clock::now();
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
        }
        // True from `preTranslate` means that the message has been dealt with; dispatching it
        // again would deliver it twice.
        if (!preTranslate || !preTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

void SetDialogWorking(HWND dialog, bool working)
{
    WithState(dialog, [&](DialogState& s) { s.working = working; });
}

bool DialogWorking(HWND dialog)
{
    bool working = false;
    WithState(dialog, [&](DialogState& s) { working = s.working; });
    return working;
}

// `result` is written only when the dialog has ended, so a caller can preset the value for the
// other cases. A window without a state record counts as not ended.
bool DialogEnded(HWND dialog, INT_PTR* result)
{
    bool ended = false;
    WithState(dialog, [&](DialogState& s) {
        ended = s.ended;
        if (ended && result)
            *result = s.result;
    });
    return ended;
}

// Lets the UI backend decide how the dialog is run: refused, answered by a script or left to the
// user. Each path ends with the dialog ended, by its own handlers or with IDCANCEL.
void RunModalDialog(HWND dialog, UINT templateId, void* object, const std::type_info* type,
                    const std::function<bool()>& ended, const std::function<void(INT_PTR)>& end,
                    const std::function<bool(MSG&)>& preTranslate)
{
    // The dialog's initialisation may already have ended it, and then the backend is not asked.
    if (ended())
        return;
    // A break requested while the dialog was being made (its initialisation waited) ends it
    // before a scenario could answer it.
    if (BreakRequested()) {
        end(IDCANCEL);
        return;
    }
    ModalDialogRequest request;
    request.templateId = templateId;
    char caption[512];
    GetWindowText(dialog, caption, sizeof caption);
    request.caption = caption;
    request.window = dialog;
    request.dialog = object;
    request.type = type;
    const ModalDialogAnswer answer = CurrentUiBackend().modalDialog(request);
    if (answer == ModalDialogAnswer::Refused) {
        // The backend may have ended the dialog during the call; a second end would overwrite its
        // result.
        if (!ended())
            end(IDCANCEL);
        return;
    }
    const ModalLoopMode mode = answer == ModalDialogAnswer::Scripted ? ModalLoopMode::Scripted : ModalLoopMode::Blocking;
    if (!RunModalMessageLoop(ended, preTranslate, mode, [dialog] { return DialogWorking(dialog); }) && !ended()) {
        // A requested break is an expected way out and prints nothing.
        if (mode == ModalLoopMode::Scripted && !BreakRequested())
            std::fprintf(stderr, "dialog %u \"%s\": its script left it open; ended with IDCANCEL\n", templateId,
                         caption);
        end(IDCANCEL);
    }
}

} // namespace vt::win32

INT_PTR DialogBoxIndirectParam(HINSTANCE module, const vt::win32::DialogTemplate* tmpl, HWND parent, DLGPROC proc,
                               LPARAM initParam)
{
    if (vt::win32::ModalBreakRequested())
        return IDCANCEL;
    // The owner is the top-level window: disabling just a child control would leave the rest of
    // its window open to input.
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    HWND dialog = CreateDialogIndirectParam(module, tmpl, owner, proc, initParam);
    if (!dialog)
        return -1;
    // An owner that is already disabled, for instance by an outer modal dialog, is left alone and
    // so is not enabled too early below.
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, FALSE);
    // A modal dialog has to be shown even if its template lacks WS_VISIBLE, or the user could not
    // end it.
    if (!vt::win32::DialogEnded(dialog) && !IsWindowVisible(dialog))
        ShowWindow(dialog, SW_SHOWNORMAL);
    // A window destroyed by its own handler counts as ended too; its state is gone by then, so the
    // flag alone would not stop the loop.
    vt::win32::RunModalDialog(
        dialog, tmpl->id, nullptr, nullptr, [dialog] { return !IsWindow(dialog) || vt::win32::DialogEnded(dialog); },
        [dialog](INT_PTR r) { EndDialog(dialog, r); },
        [dialog](MSG& msg) { return IsDialogMessage(dialog, &msg) != FALSE; });
    // Read before DestroyWindow, because WM_NCDESTROY erases the state. It stays -1 when the state
    // has already gone.
    INT_PTR result = -1;
    vt::win32::DialogEnded(dialog, &result);
    // The owner is enabled before the dialog disappears, so that the system can activate it again
    // instead of some other window.
    if (disableOwner)
        EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) {
        ShowWindow(dialog, SW_HIDE);
        DestroyWindow(dialog);
    }
    return result;
}

INT_PTR DialogBoxParam(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam)
{
    vt::win32::DialogTemplate t;
    if (!FindTemplate(module, templateName, t))
        return -1;
    return DialogBoxIndirectParam(module, &t, parent, proc, initParam);
}

// Records the result and leaves the window alone: a modal dialog is destroyed by
// DialogBoxIndirectParam after its loop. A further call replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    bool known = WithState(dialog, [&](DialogState& s) {
        s.ended = true;
        s.result = result;
    });
    if (!known) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PostMessage(dialog, WM_NULL, 0, 0); // wakes a modal loop waiting for a message
    return TRUE;
}

// ---- the default dialog procedure ----

namespace {

// Messages whose answer is the dialog procedure's own return value, not DWLP_MSGRESULT.
bool AnswersDirectly(UINT message)
{
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

void RestoreFocus(HWND dialog)
{
    // A focus that is already inside the dialog stays, so that activation does not select an
    // edit's text again.
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus))
        return;
    HWND last = nullptr;
    WithState(dialog, [&](DialogState& s) { last = s.lastFocus; });
    if (last && IsWindow(last) && IsChild(dialog, last) && Usable(last))
        DialogSetFocus(dialog, last);
    else if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE))
        DialogSetFocus(dialog, first);
}

LRESULT DefaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // The dialog asks itself for its brush, which gives the dialog procedure the chance to
        // choose the background colour.
        auto brush = reinterpret_cast<HBRUSH>(SendMessage(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_BTNFACE);
        RECT r;
        GetClientRect(dialog, &r);
        FillRect(dc, &r, brush);
        return 1;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            // Remembered now, because by the next activation the focus will have been elsewhere.
            if (focus && IsChild(dialog, focus))
                WithState(dialog, [&](DialogState& s) { s.lastFocus = focus; });
        } else {
            RestoreFocus(dialog);
        }
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(dialog);
        return 0;
    // Closing is turned into the Cancel command, so the dialog procedure has one place to handle
    // both. A disabled Cancel button refuses the close with a beep. The command is posted, so it
    // runs after the current message is finished.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, kBnClicked), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam for itself: 0xF063 masked with 0xFFF0 is
        // 0xF060, SC_CLOSE.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            SendMessage(dialog, WM_CLOSE, 0, 0);
            return 0;
        }
        return DefWindowProc(dialog, message, wParam, lParam);
    case WM_NEXTDLGCTL: {
        HWND target;
        // The low word of lParam selects the meaning of wParam: nonzero makes it the handle of the
        // control to focus, zero makes it a direction, where nonzero means backwards.
        if (LOWORD(static_cast<DWORD_PTR>(lParam)))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(dialog, DirectChild(dialog, GetFocus()), wParam != 0);
        if (target && IsChild(dialog, target))
            DialogSetFocus(dialog, target);
        return 0;
    }
    case DM_GETDEFID: {
        UINT id = 0;
        WithState(dialog, [&](DialogState& s) { id = s.defId; });
        // The id goes in the low word and the marker in the high word; the marker tells a real id
        // from a plain 0, on which Enter falls back to IDOK.
        return id ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(id), DC_HASDEFID)) : 0;
    }
    case DM_SETDEFID: {
        WithState(dialog, [&](DialogState& s) { s.defId = static_cast<UINT>(wParam); });
        HWND focus = GetFocus();
        // The borders follow at once, but a focused push button keeps its own until the focus
        // moves on.
        UpdateDefaultButton(dialog, focus && IsChild(dialog, focus) ? DirectChild(dialog, focus) : nullptr);
        return TRUE;
    }
    case WM_GETFONT: {
        HFONT font = nullptr;
        WithState(dialog, [&](DialogState& s) { font = s.font; });
        return reinterpret_cast<LRESULT>(font);
    }
    case WM_SETFONT:
        return 0;
    case WM_INITDIALOG:
        return TRUE;
    // The record is erased under the lock and the font deleted after it is released. The child
    // controls that used the font are destroyed by this point.
    case WM_NCDESTROY: {
        HFONT owned = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_stateLock);
            auto it = States().find(dialog);
            if (it != States().end()) {
                if (it->second.ownsFont)
                    owned = it->second.font;
                States().erase(it);
            }
        }
        if (owned)
            DeleteObject(owned);
        return DefWindowProc(dialog, message, wParam, lParam);
    }
    default:
        return DefWindowProc(dialog, message, wParam, lParam);
    }
}

} // namespace

// Offers each message to the dialog procedure first and falls back to the default handling when it
// returns 0. A nonzero return means handled, and the actual answer is then read from
// DWLP_MSGRESULT, except for the messages in AnswersDirectly.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(dialog))
        return 0;
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC));
    if (proc && message != WM_NCCREATE && message != WM_CREATE) {
        // Cleared so that a procedure that returns TRUE without setting a result answers 0, not
        // the value left by an earlier message.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
        const INT_PTR r = proc(dialog, message, wParam, lParam);
        // The procedure may have destroyed the window, and then the result slot can no longer be
        // read.
        if (!IsWindow(dialog))
            return r;
        if (r) {
            if (AnswersDirectly(message))
                return r;
            // The state and font have to be released even when the procedure claims this message.
            if (message == WM_NCDESTROY)
                DefaultDialogHandling(dialog, message, wParam, lParam);
            return GetWindowLongPtr(dialog, DWLP_MSGRESULT);
        }
        if (message == WM_INITDIALOG)
            return FALSE; // the procedure left the focus alone
    }
    return DefaultDialogHandling(dialog, message, wParam, lParam);
}

// ---- keyboard navigation ----

BOOL IsDialogMessage(HWND dialog, MSG* msg)
{
    // FALSE leaves the message to the caller, as it belongs to another window. After TRUE the
    // caller must not dispatch it, since that has been done here where it was needed.
    if (!msg || !dialog || !msg->hwnd || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    HWND focus = GetFocus();
    if (!focus || (focus != dialog && !IsChild(dialog, focus)))
        focus = nullptr;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (msg->message) {
    case WM_KEYDOWN: {
        const UINT code = DlgCode(msg->hwnd, msg);
        // The control wants this very key, so it skips the navigation and is dispatched below.
        if (code & DLGC_WANTMESSAGE)
            break;
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            // The move is sent as a message and not made directly, so that the dialog procedure
            // can take part in it.
            SendMessage(dialog, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS)
                break;
            HWND from = focus ? DirectChild(dialog, focus) : nullptr;
            if (!from)
                break;
            const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, from, back);
            // With no other usable control in the group the focus stays, yet the key is still
            // consumed.
            if (next && next != from) {
                SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
                // Moving onto an automatic radio button checks it.
                if ((DlgCode(next) & DLGC_RADIOBUTTON) && (StyleOf(next) & kBsTypeMask) == kBsAutoRadioButton)
                    SendMessage(next, kBmClick, 0, 0);
            }
            return TRUE;
        }
        case VK_ESCAPE:
        case VK_CANCEL:
            SendCommand(dialog, IDCANCEL);
            return TRUE;
        case VK_RETURN: {
            HWND from = focus ? DirectChild(dialog, focus) : nullptr;
            // Enter presses the focused push button, else the default one from DM_GETDEFID, else
            // IDOK, whether or not a control with that id exists.
            int id = IDOK;
            if (from && IsPushButton(from)) {
                id = GetDlgCtrlID(from);
            } else {
                const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                if (HIWORD(static_cast<DWORD_PTR>(def)) == DC_HASDEFID)
                    id = LOWORD(static_cast<DWORD_PTR>(def));
            }
            HWND button = GetDlgItem(dialog, id);
            // A disabled button must not be triggered from the keyboard, so the key ends in a
            // beep.
            if (button && !IsWindowEnabled(button)) {
                MessageBeep(0);
                return TRUE;
            }
            SendCommand(dialog, id);
            return TRUE;
        }
        default:
            break;
        }
        break;
    }
    case WM_CHAR: {
        const UINT code = DlgCode(msg->hwnd, msg);
        if (code & DLGC_WANTMESSAGE)
            break;
        const UINT ch = static_cast<UINT>(msg->wParam);
        if (ch == '\t' && !(code & DLGC_WANTTAB))
            return TRUE;
        if ((ch == '\r' || ch == 0x1B) && !(code & DLGC_WANTCHARS))
            return TRUE;
        if (ch == '\r' || ch == 0x1B)
            return TRUE; // Enter and Escape were handled with their key
        // An edit takes letters as text. Where the focused control does not want characters, a
        // plain N falls through and works like Alt+N.
        if (code & DLGC_WANTCHARS)
            break;
        [[fallthrough]];
    }
    case WM_SYSCHAR: {
        const UINT ch = static_cast<UINT>(msg->wParam);
        // The limit of 0x80 comes first because isalnum is defined only for values that fit an
        // unsigned char.
        if (ch < 0x80 && std::isalnum(static_cast<int>(ch))) {
            if (HWND target = FindMnemonic(dialog, static_cast<char>(ch))) {
                const UINT code = DlgCode(target);
                // A push button is clicked without moving the focus. A check box or radio button
                // gets the focus and then the click, and other controls get just the focus.
                if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                    SendMessage(target, kBmClick, 0, 0);
                } else {
                    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
                    if (code & (DLGC_BUTTON | DLGC_RADIOBUTTON))
                        SendMessage(target, kBmClick, 0, 0);
                }
                return TRUE;
            }
        }
        if (msg->message == WM_SYSCHAR)
            break;
        break;
    }
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// ---- item helpers ----

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    if (!rect)
        return FALSE;
    int bx = 0, by = 0;
    // The rectangle stays untouched when the window is not a known dialog.
    if (!WithState(dialog, [&](DialogState& s) {
            bx = s.baseX;
            by = s.baseY;
        })) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    vt::win32::DialogUnitsToPixels(bx, by, *rect);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    int bx = 0, by = 0;
    // Measured from the stock GUI font, so the result can differ from the units of a dialog whose
    // template names its own font.
    BaseUnits(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), bx, by);
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(bx), static_cast<WORD>(by)));
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> all = Controls(dialog);
    if (all.empty())
        return nullptr;
    // Reversing the list lets the same forward walk serve both directions.
    if (previous)
        std::reverse(all.begin(), all.end());
    auto start = control ? std::find(all.begin(), all.end(), DirectChild(dialog, control)) : all.end();
    const size_t n = all.size();
    // Without a starting control the walk begins at the last index, so the first one tried is
    // index 0: with 3 controls, (2 + 1) % 3 = 0. The loop runs up to k = n and so tries the start
    // itself last; a single tab stop is its own successor.
    const size_t from = start == all.end() ? n - 1 : static_cast<size_t>(start - all.begin());
    for (size_t k = 1; k <= n; ++k) {
        HWND c = all[(from + k) % n];
        if ((StyleOf(c) & WS_TABSTOP) && Usable(c))
            return c;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> all = Controls(dialog);
    HWND self = control ? DirectChild(dialog, control) : nullptr;
    auto it = std::find(all.begin(), all.end(), self);
    if (it == all.end())
        return GetNextDlgTabItem(dialog, nullptr, previous);
    // The group runs from the control with WS_GROUP at or before it to the next one.
    size_t first = static_cast<size_t>(it - all.begin());
    // With WS_GROUP on controls 1 and 4 and a start at 3, `first` goes back to 1 and `last` stops
    // at 4. The group is 1, 2, 3, and the next control after 3 wraps round to 1.
    while (first > 0 && !(StyleOf(all[first]) & WS_GROUP))
        --first;
    size_t last = first + 1;
    while (last < all.size() && !(StyleOf(all[last]) & WS_GROUP))
        ++last;
    std::vector<HWND> group(all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(last));
    if (previous)
        std::reverse(group.begin(), group.end());
    const size_t n = group.size();
    const size_t at = static_cast<size_t>(std::find(group.begin(), group.end(), self) - group.begin());
    // WS_TABSTOP is not asked for, since within a radio group often just one button has it.
    // Starting at 1 and stopping before n leaves out the control itself, which is returned when no
    // other is usable.
    for (size_t k = 1; k < n; ++k) {
        HWND c = group[(at + k) % n];
        if (Usable(c))
            return c;
    }
    return control;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessage(item, kBmSetCheck, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessage(item, kBmGetCheck, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    BOOL any = FALSE;
    for (int id = first; id <= last; ++id) {
        if (HWND item = GetDlgItem(dialog, id)) {
            // Each button in the range gets a message, so the others are cleared. Ids without a
            // control are skipped, and a `check` outside the range clears them all.
            SendMessage(item, kBmSetCheck, id == check ? 1 : 0, 0);
            any = TRUE;
        }
    }
    return any;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    // Set to FALSE first so that each early return reports failure; a returned 0 alone does not
    // tell a failed conversion from the number 0.
    if (translated)
        *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return 0;
    const int n = GetWindowTextLength(item);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    GetWindowText(item, text.data(), n + 1);
    // Cuts the buffer at the text's real end, which can be shorter than the length asked for.
    text.resize(std::strlen(text.c_str()));
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        // An unsigned read refuses "-5" but accepts "+5".
        if (text[i] == '-' && !isSigned)
            return 0;
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return 0;
    unsigned long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Checked after each digit, so `value` is at most 0xFFFFFFFF before the next
        // multiplication and cannot overflow its 64 bits however long the text is.
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // Anything but blanks after the digits makes the whole text invalid: "12 " gives 12, "12a"
    // fails.
    if (i != text.size())
        return 0;
    if (isSigned) {
        // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
        if ((!negative && value > 0x7FFFFFFFull) || (negative && value > 0x80000000ull))
            return 0;
        const long long v = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
        if (translated)
            *translated = TRUE;
        // A negative number comes back as its bit pattern, -1 as 0xFFFFFFFF, and the caller casts
        // it to int.
        return static_cast<UINT>(static_cast<int>(v));
    }
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(value);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The longest text, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemText(dialog, id, text);
}

UINT RegisterWindowMessage(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    static std::mutex lock;
    static std::map<std::string, UINT> ids;
    std::string key(name);
    // Names differing just in case share one id, so the key is stored in lower case.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::lock_guard<std::mutex> guard(lock);
    auto it = ids.find(key);
    if (it != ids.end())
        return it->second;
    // Entries are not removed, so the map's size gives an unused number: the first name gets
    // 0xC000, the third 0xC002. The lock covers the lookup and the insertion together, so two
    // threads cannot get different ids for one name.
    const UINT id = 0xC000u + static_cast<UINT>(ids.size());
    ids[key] = id;
    return id;
}

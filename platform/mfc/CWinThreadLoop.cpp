// CWinThreadLoop.cpp: the message loop of a CWinThread and of the application, the
// application's command line and registry key.
#include "platform/mfc/CCommandLineInfo.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/message.h"

#include <strings.h>

namespace {
// Takes one message (waiting for one) and handles it for the thread object (or none): FALSE
// with msg holding WM_QUIT.
BOOL PumpOne(CWinThread* thread, MSG& msg)
{
    BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
    if (got == 0)
        return FALSE;
    if (got < 0)
        return TRUE;
    // A timer of the thread (no window) goes to its timer procedure like any WM_TIMER; a thread
    // message the thread's map does not take goes to the window layer (a drop from another
    // process).
    if (!msg.hwnd && msg.message != WM_TIMER) {
        if (!thread || !thread->DispatchThreadMessageEx(&msg))
            ::DispatchMessage(&msg);
        return TRUE;
    }
    if (CWnd::WalkPreTranslateTree(nullptr, &msg))
        return TRUE;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
    return TRUE;
}
} // namespace

namespace {

// Whether a message handled makes the loop idle again once the queue is empty: a paint, or a
// mouse move to where the pointer already was, changes nothing a command's state depends on.
struct LastMouse {
    HWND hwnd = nullptr;
    UINT message = 0;
    LPARAM at = 0;
    bool known = false;
};

bool RestartsIdle(const MSG& msg, LastMouse& last)
{
    if (msg.message == WM_PAINT)
        return false;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        if (last.known && last.hwnd == msg.hwnd && last.message == msg.message && last.at == msg.lParam)
            return false;
        last = LastMouse{msg.hwnd, msg.message, msg.lParam, true};
    }
    return true;
}

void IdleUpdate(HWND hwnd)
{
    ::SendMessage(hwnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    if (CWnd* w = CWnd::FromHandlePermanent(hwnd))
        w->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
}

} // namespace

int CWinThread::RunMessageLoop()
{
    MSG msg{};
    bool idle = true;
    LONG count = 0;
    LastMouse lastMouse;
    for (;;) {
        while (idle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(count++))
                idle = false;
        }
        do {
            if (!PumpOne(this, msg))
                return static_cast<int>(msg.wParam);
            if (RestartsIdle(msg, lastMouse)) {
                idle = true;
                count = 0;
            }
        } while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::OnIdle(LONG count)
{
    if (count > 0)
        return FALSE;
    HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    if (main && ::IsWindowVisible(main))
        IdleUpdate(main);
    for (CFrameWnd* frame : CFrameWnd::ThreadFrames()) {
        // A handler may have destroyed a frame met later in the list.
        if (!CFrameWnd::IsThreadFrame(frame))
            continue;
        HWND h = frame->m_hWnd;
        // Child frames are reached through the window they are in; the main window was done.
        if (!h || h == main || !::IsWindowVisible(h) || (::GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD))
            continue;
        IdleUpdate(h);
    }
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    MSG msg;
    return PumpOne(this, msg);
}

BOOL AfxPumpMessage()
{
    if (CWinThread* thread = AfxGetThread())
        return thread->PumpMessage();
    MSG msg;
    return PumpOne(nullptr, msg);
}

int CWinApp::Run()
{
    RunMessageLoop();
    return ExitInstance();
}

void CWinApp::SetCommandLine(int argc, const char* const* argv)
{
    m_args.clear();
    m_cmdLine.clear();
    for (int i = 0; i < argc; ++i) {
        m_args.emplace_back(argv[i] ? argv[i] : "");
        if (i)
            m_cmdLine += ' ';
        m_cmdLine += m_args.back();
    }
    m_lpCmdLine = m_cmdLine.c_str();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    for (size_t i = 0; i < m_args.size(); ++i) {
        const std::string& a = m_args[i];
        const bool flag = !a.empty() && (a[0] == '/' || a[0] == '-');
        info.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag, i + 1 == m_args.size());
    }
}

namespace {
bool HasFlag(const std::vector<std::string>& args, const char* name)
{
    for (const auto& a : args)
        if (a.size() > 1 && (a[0] == '/' || a[0] == '-') && ::strcasecmp(a.c_str() + 1, name) == 0)
            return true;
    return false;
}
} // namespace

BOOL CWinApp::RunEmbedded() const { return HasFlag(m_args, "Embedding"); }
BOOL CWinApp::RunAutomated() const { return HasFlag(m_args, "Automation"); }

void CWinApp::SetRegistryKey(LPCTSTR key)
{
    m_registryKey = key ? key : "";
    m_pszRegistryKey = m_registryKey.c_str();
}

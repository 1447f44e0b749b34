// WidgetFixture.h: the harness of the widget tests: a host window that logs the commands its
// root posts to it, a root child over it, and small test widgets (a field that can refuse to
// lose the focus, a button on the button mouse handler, a recording in-place editor). Input
// goes through the headless test API; a failing pixel check saves the window as a PNG.
#pragma once

#include "widgets/CRGuiCont.h"
#include "widgets/CRGuiCtrl.h"
#include "widgets/CRGuiCtrlEdit.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiPath.h"
#include "widgets/CRGuiRoot.h"

#include "platform/mfc/CWnd.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vt::widgets::test {

using vt::win32::GetWindowPixel;
using namespace vt::win32::test;

// Everything the test widgets and the host see, in order.
inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

inline std::string Rect(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A top-level window that records WM_RGUI_COMMAND (wParam, lParam) posted to it.
class HostWnd : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> commands;

protected:
    afx_msg LRESULT OnRGuiCommand(WPARAM w, LPARAM l)
    {
        commands.emplace_back(w, l);
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

// A field of a fixed height that records its events; it can refuse to lose the focus and
// revert an edit.
class TestField : public CRGui {
public:
    explicit TestField(std::string name, int height = 20, BOOL tabStop = TRUE) : m_name(std::move(name)), m_height(height)
    {
        m_tabStop = tabStop;
    }
    void CalcSize(int cx, int) override
    {
        m_cx = cx;
        m_cy = m_height;
    }
    void Draw(const RECT*) override
    {
        ++draws;
        if (!m_root)
            return;
        RECT r;
        GetRect(&r);
        const UINT state = GetDrawState();
        m_root->DrawWidgetFrame(&r, state);
        m_root->DrawText(&r, m_justify, GetFontIndex(), m_root->m_colors[m_readOnly ? 10 : 9],
                         m_root->m_colors[state & RGS_FOCUS ? 1 : 0], m_text.c_str(), FALSE);
    }
    BOOL CanLoseFocus() override
    {
        Log().push_back(m_name + " can-lose");
        return !refuse;
    }
    BOOL CancelEdit() override { return reverts; }
    void OnFocusChange(const CRGuiPath&, const CRGuiPath&) override { Log().push_back(m_name + " focus-change"); }
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override
    {
        commands.push_back(code);
        if (code == usesCommand)
            return TRUE;
        return CRGui::OnCommand(code, arg, data);
    }
    BOOL OnMouse(int event, UINT, int x, int y) override
    {
        if (event == RGM_LDOWN && clickable)
            return SetFocus(x, y) || TRUE;
        return FALSE;
    }
    void GetText(CString& text) override { text = m_text.c_str(); }

    std::string m_name;
    std::string m_text;
    int m_height;
    int draws = 0;
    BOOL refuse = FALSE;
    BOOL reverts = FALSE;
    BOOL clickable = TRUE;
    int usesCommand = -1;
    std::vector<int> commands;
};

// A container of a fixed kind for tests: stacks its children like a vertical container.
class TestCont : public CRGuiCont {
public:
    explicit TestCont(std::string name = "cont") : m_name(std::move(name)) {}
    void CalcSize(int cx, int cy) override
    {
        int y = 0;
        for (int i = 0; i < GetCount(); ++i) {
            CRGuiMem* mem = GetMem(i);
            mem->child->CalcSize(cx, cy);
            mem->x = 0;
            mem->y = y;
            y += mem->child->m_cy;
        }
        m_cx = cx;
        m_cy = y;
    }
    void OnFocusChange(const CRGuiPath& o, const CRGuiPath& n) override
    {
        Log().push_back(m_name + " focus-change");
        CRGuiCont::OnFocusChange(o, n);
    }
    std::string m_name;
};

// A button on the button mouse handler: a click raises RGC_COMMAND(id, data) on itself.
class TestButton : public CRGui {
public:
    TestButton(int id, int data) : m_id(id), m_data(data) {}
    void CalcSize(int cx, int) override
    {
        m_cx = cx < 80 ? cx : 80;
        m_cy = 24;
    }
    void Draw(const RECT*) override
    {
        RECT r;
        GetRect(&r);
        m_root->DrawBtnFrame(&r, GetDrawState() | (pressed ? static_cast<UINT>(RGS_FOCUS) : 0u), pressed);
        m_root->DrawText(&r, 1, -1, m_root->m_colors[9], m_root->m_colors[2], label.c_str(), FALSE);
    }
    BOOL OnMouse(int event, UINT, int, int) override
    {
        if (event != RGM_LDOWN && event != RGM_MOVE)
            return FALSE;
        RECT r;
        GetRect(&r);
        m_root->SetMouseHandler(new CRGuiMsHndlrBtn(this, &r));
        if (event == RGM_LDOWN)
            OnCommand(RGC_BTNDOWN, 0, 0); // the press that installed the handler
        return event == RGM_LDOWN;
    }
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override
    {
        Log().push_back("button " + std::to_string(code));
        switch (code) {
        case RGC_BTNDOWN: pressed = TRUE; Invalidate(); return TRUE;
        case RGC_BTNCANCEL: pressed = FALSE; Invalidate(); return TRUE;
        case RGC_BTNUP:
            pressed = FALSE;
            Invalidate();
            return OnCommand(RGC_COMMAND, m_id, m_data);
        default: return CRGui::OnCommand(code, arg, data);
        }
    }
    int m_id, m_data;
    BOOL pressed = FALSE;
    std::string label = "OK";
};

// An in-place editor that records what the root asks of it.
class RecordingEditor : public CRGuiCtrl {
public:
    void Bind(CRGui* w) override { widget = w; }
    CRGui* GetWidget() override { return widget; }
    void Detach() override { widget = nullptr; }
    BOOL GetSelText(CString& text) override { text.Empty(); return FALSE; }
    void LoadText() override { Log().push_back("editor load"); }
    void GetText(CString& text) override { text.Empty(); }
    BOOL IsModified() override { return FALSE; }
    BOOL Commit(CString&, BOOL) override { return TRUE; }
    void BeforePaint() override {}
    void AfterPaint() override {}
    void ReplaceSel(const char*, BOOL) override {}
    void Focus() override {}
    void Hide() override
    {
        m_hidden = TRUE;
        Log().push_back("editor hide");
    }
    void Show(const RECT& r, BOOL force) override
    {
        if (m_hidden && !force)
            return;
        m_hidden = FALSE;
        shown = r;
        Log().push_back("editor show " + Rect(r));
    }
    HWND GetHwnd() override { return nullptr; }

    CRGui* widget = nullptr;
    RECT shown{};
    static CRGuiCtrl* Make(CRGuiRoot*) { return new RecordingEditor; }
};

// The fixture: the plug-in's resources current, a host of 300 x 200 and a root filling it.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static HINSTANCE module = LoadResourceModule(VT_WIDGET_RESOURCES);
        AfxSetResourceHandle(module);
        Log().clear();
        CRGuiRoot::SetEditorFactory(&RecordingEditor::Make);
        MakeHost(300, 200);
    }
    void TearDown() override
    {
        delete root;
        root = nullptr;
        host.DestroyWindow();
        PumpMessages();
        CWnd::DeleteTempMap();
        EXPECT_EQ(vt::win32::WindowCount(), 0u) << "a test left windows behind";
        CRGuiRoot::SetEditorFactory(&CRGuiCtrlEdit::Make);
    }
    void MakeHost(int cx, int cy)
    {
        static const char* cls = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = ::DefWindowProc;
            wc.lpszClassName = "VtWidgetHost";
            wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
            ::RegisterClass(&wc);
            return "VtWidgetHost";
        }();
        ASSERT_TRUE(host.CreateEx(0, cls, "host", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr));
        root = new CRGuiRoot;
        RECT r = {0, 0, cx, cy};
        ASSERT_TRUE(root->Create(&host, r, 100));
    }
    // Lays the tree out and paints it.
    void Layout()
    {
        root->RecalcLayout();
        PumpMessages();
    }
    // A pixel of the root window; on a mismatch the window is saved for a look.
    void ExpectPixel(int x, int y, COLORREF want, const char* what)
    {
        const COLORREF got = GetWindowPixel(root->m_hWnd, x, y);
        EXPECT_EQ(got, want) << what << " at " << x << "," << y;
        if (got != want)
            SavePng(std::string("failed-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void SavePng(const std::string& name)
    {
        const char* keep = std::getenv("VT_KEEP_PNG");
        const std::string folder = keep && *keep ? keep : ::testing::TempDir();
        vt::win32::SaveWindowPng(root->m_hWnd, folder + "/" + name + ".png");
    }
    // Mouse input at a client point of the root, dispatched at once.
    void Mouse(UINT message, int x, int y, UINT keys = 0)
    {
        MouseInput(root->m_hWnd, message, x, y, keys);
        PumpMessages();
    }
    void Click(int x, int y)
    {
        MouseInput(root->m_hWnd, WM_LBUTTONDOWN, x, y);
        MouseInput(root->m_hWnd, WM_LBUTTONUP, x, y);
        PumpMessages();
    }

    HostWnd host;
    CRGuiRoot* root = nullptr;
};

} // namespace vt::widgets::test

// UiFixture.h: the harness of the user-interface tests: the plug-in's resource module
// current, a host window with a root over it, a row container that places its children side
// by side at fixed widths, a focusable field, and PNG saving (into VT_KEEP_PNG when it names
// a folder) for a look at what was drawn.
#pragma once

#include "coordination/QrvStoreSeams.h"
#include "ui/CRGuiBtnImgHost.h"
#include "ui/CRGuiImgStore.h"
#include "ui/QrvDlgRunners.h"
#include "widgets/CRGuiCont.h"
#include "widgets/CRGuiRoot.h"

#include "platform/mfc/CWnd.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vt::ui::test {

using vt::win32::GetWindowPixel;
using namespace vt::win32::test;

inline HINSTANCE PluginResources()
{
    static HINSTANCE module = [] {
        std::string error;
        HINSTANCE m = vt::win32::LoadResourceModuleFile(
            std::string(std::getenv("VT_SOURCE_DIR")) + "/plugin/resources/Tessaplan.rc", &error);
        EXPECT_NE(m, nullptr) << error;
        return m;
    }();
    return module;
}

// Saves a window as <name>.png into VT_KEEP_PNG (when set) or the test's temporary folder.
inline void SavePng(HWND wnd, const std::string& name)
{
    const char* keep = std::getenv("VT_KEEP_PNG");
    const std::string folder = keep && *keep ? keep : ::testing::TempDir();
    vt::win32::SaveWindowPng(wnd, folder + "/" + name + ".png");
}

// The first widget of the class in the widget tree under w (w itself included), depth first.
template <class T> T* FindWidget(CRGui* w)
{
    if (auto* t = dynamic_cast<T*>(w))
        return t;
    if (auto* c = dynamic_cast<CRGuiCont*>(w); c && w->IsContainer())
        for (int i = 0; i < c->GetCount(); ++i)
            if (T* t = FindWidget<T>(c->GetChild(i)))
                return t;
    return nullptr;
}

// A click in the middle of a widget, and what follows handled. The clock moves on first, so
// that two clicks in a row stay two clicks, not a double click.
inline void ClickRow(CRGui* row)
{
    if (!row)
        return;
    RECT r;
    row->GetRect(&r);
    AdvanceClock(1000);
    HWND h = row->GetRoot()->m_hWnd;
    MouseInput(h, WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    MouseInput(h, WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PumpMessages();
}

// A key pressed and released in the focus window, and what follows handled.
inline void Key(UINT vk)
{
    KeyInput(vk, true);
    KeyInput(vk, false);
    PumpMessages();
}

// Characters typed into the focus window, and what follows handled.
inline void Type(const char* s)
{
    for (; *s; ++s)
        CharInput(static_cast<unsigned char>(*s));
    PumpMessages();
}

// Children side by side, each at its width (the last one's repeated), all at one height;
// it answers the picture buttons inside it from `images` (key -> sprite, -1 otherwise).
class TestRow : public CRGuiCont, public CRGuiBtnImgHost {
public:
    TestRow(std::vector<int> widths, int height) : m_widths(std::move(widths)), m_height(height) {}
    void CalcSize(int cx, int) override
    {
        int x = 0;
        for (int i = 0; i < GetCount(); ++i) {
            CRGuiMem* mem = GetMem(i);
            const int w = m_widths.empty() ? 0 : m_widths[i < int(m_widths.size()) ? i : m_widths.size() - 1];
            mem->child->CalcSize(w, m_height);
            mem->x = x;
            mem->y = 0;
            x += mem->child->m_cx;
        }
        m_cx = cx;
        m_cy = m_height;
    }
    int GetBtnImage(int key) override
    {
        asked.push_back(key);
        for (auto& [k, sprite] : images)
            if (k == key)
                return sprite;
        return -1;
    }
    void GetBkColor(CRGui* who, COLORREF* colour) override
    {
        if (background != CLR_INVALID)
            *colour = background;
        else
            CRGuiCont::GetBkColor(who, colour);
    }
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override
    {
        if (code != RGC_COMMAND)
            return CRGuiCont::OnCommand(code, arg, data);
        commands.emplace_back(arg, data);
        return TRUE;
    }
    std::vector<int> m_widths;
    int m_height;
    std::vector<std::pair<INT_PTR, int>> commands;
    std::vector<std::pair<int, int>> images;
    std::vector<int> asked;
    COLORREF background = CLR_INVALID;
};

// A field that takes the focus by mouse and by Tab.
class TestField : public CRGui {
public:
    explicit TestField(const char* name) : m_name(name) { m_tabStop = TRUE; }
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
    }
    void Draw(const RECT*) override
    {
        RECT r;
        GetRect(&r);
        m_root->FillRect(&r, RGB(250, 250, 210));
    }
    BOOL OnMouse(int event, UINT, int x, int y) override { return event == RGM_LDOWN ? SetFocus(x, y) || TRUE : FALSE; }
    std::string m_name;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(PluginResources());
        CRGuiImgStore::Release();
        // The project opens these dialogs and windows through its user-interface seam; the
        // records read the catalogue through theirs.
        QrvStoreSeamsInstall();
        QrvDlgRunnersInstall();
    }
    void TearDown() override
    {
        delete root;
        root = nullptr;
        if (host.m_hWnd)
            host.DestroyWindow();
        PumpMessages();
        CWnd::DeleteTempMap();
        CRGuiImgStore::Release();
        AfxSetResourceHandle(previous);
        EXPECT_EQ(vt::win32::WindowCount(), 0u) << "a test left windows behind";
    }
    // A host of cx x cy and a root filling it.
    void MakeRoot(int cx, int cy)
    {
        MakeHost(cx, cy);
        root = new CRGuiRoot;
        RECT r = {0, 0, cx, cy};
        ASSERT_TRUE(root->Create(&host, r, 100));
    }
    // A host window of cx x cy.
    void MakeHost(int cx, int cy)
    {
        static const char* cls = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = ::DefWindowProc;
            wc.lpszClassName = "VtUiHost";
            wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
            ::RegisterClass(&wc);
            return "VtUiHost";
        }();
        ASSERT_TRUE(host.CreateEx(0, cls, "host", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr));
    }
    void Layout()
    {
        root->RecalcLayout();
        root->Invalidate();
        PumpMessages();
    }
    COLORREF Pixel(int x, int y) { return GetWindowPixel(root->m_hWnd, x, y); }
    void Keep(const std::string& name) { SavePng(root->m_hWnd, name); }
    void Click(int x, int y)
    {
        MouseInput(root->m_hWnd, WM_LBUTTONDOWN, x, y);
        MouseInput(root->m_hWnd, WM_LBUTTONUP, x, y);
        PumpMessages();
    }

    CWnd host;
    CRGuiRoot* root = nullptr;
    HINSTANCE previous = nullptr;
};

} // namespace vt::ui::test

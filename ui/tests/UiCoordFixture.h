// UiCoordFixture.h: the harness of the user-interface tests that need the coordination layer:
// a project database and the catalogue client's side (CoordFixture) with the plug-in's
// resources current, a host window with a root over it, clicks into the root, and PNG saving;
// and for the project list, project records stored directly in the database.
#pragma once

#include "ui/tests/UiFixture.h"

#include "coordination/tests/CoordFixture.h"

#include <string>

namespace vt::ui::test {

class UiCoordTest : public vt::testing::CoordFixture {
protected:
    void SetUp() override
    {
        vt::testing::CoordFixture::SetUp();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(PluginResources());
        CRGuiImgStore::Release();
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
        vt::testing::CoordFixture::TearDown();
    }
    // A host window of cx x cy and a root filling it.
    void MakeRoot(int cx, int cy)
    {
        static const char* cls = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = ::DefWindowProc;
            wc.lpszClassName = "VtUiCoordHost";
            ::RegisterClass(&wc);
            return "VtUiCoordHost";
        }();
        ASSERT_TRUE(host.CreateEx(0, cls, "host", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr));
        root = new CRGuiRoot;
        RECT r = {0, 0, cx, cy};
        ASSERT_TRUE(root->Create(&host, r, 100));
    }
    void Keep(const std::string& name) { SavePng(root->m_hWnd, name); }
    // A click into the root; the clock moves on first, so that two clicks on one place stay
    // two clicks.
    void Click(int x, int y)
    {
        AdvanceClock(1000);
        MouseInput(root->m_hWnd, WM_LBUTTONDOWN, x, y);
        MouseInput(root->m_hWnd, WM_LBUTTONUP, x, y);
        PumpMessages();
    }
    void ClickOn(CRGui* w)
    {
        RECT r;
        w->GetRect(&r);
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    HINSTANCE previous = nullptr;
    CWnd host;
    CRGuiRoot* root = nullptr; // owned unless a window owns it
};

class ProjListTest : public UiCoordTest {
protected:
    // A project record stored in the database (not loaded); its id.
    std::string Store(const char* name, const char* num, const char* client = "", const char* sys = "ARCH",
                      BOOL inactive = FALSE)
    {
        CQrvProjInfo info;
        EXPECT_TRUE(ProjDBaseGet()->ProjDBIDAlloc(info.ProjDBID));
        info.ProjName = name;
        info.ProjNum = num;
        info.Client = client;
        info.ActvSys = sys;
        info.Inactive = inactive;
        EXPECT_TRUE(ProjDBaseGet()->ProjPut(&info));
        return info.ProjDBID.str();
    }
    // The stored record of the id; FALSE when there is none.
    BOOL Stored(const std::string& id, CQrvProjInfo* out) { return ProjDBaseGet()->ProjGet(id.c_str(), out); }
};

} // namespace vt::ui::test

// ControlFixture.h: a shown top-level window (a CWnd, so that owner-drawn children draw
// themselves) and the server's resource module, for the association dialog's controls.
#pragma once

#include "platform/mfc/CWnd.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vt::specserver::testing {

// A message as a window's loop would offer it to PreTranslateMessage.
inline MSG Msg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

inline std::string PngFolder()
{
    const char* keep = std::getenv("VT_KEEP_PNG");
    return keep && *keep ? keep : ::testing::TempDir();
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        module = vt::win32::LoadResourceModuleFile(
            std::string(std::getenv("VT_SOURCE_DIR")) + "/specserver/resources/Clausewell.rc", &error);
        ASSERT_NE(module, nullptr) << error;
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                    420, 200, nullptr, nullptr));
        ::SetActiveWindow(parent.m_hWnd);
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        CWnd::DeleteTempMap();
        ::FreeResourceModule(module);
        EXPECT_EQ(vt::win32::WindowCount(), 0u) << "a window was left over";
    }

    HINSTANCE module = nullptr;
    CWnd parent;
};

} // namespace vt::specserver::testing

// ControlFixture.h: what the control wrappers' tests share: a visible parent window (a CWnd)
// for the controls, its class name check, and a failure when a test leaves windows behind.
#pragma once

#include "platform/mfc/CRect.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/display.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace vt::mfc::testing {

class ControlTest : public ::testing::Test {
protected:
    CWnd parent;

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                    nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        EXPECT_EQ(vt::win32::WindowCount(), 0u) << "a test left windows behind";
    }

    // The window's class name in capitals (class names compare without case).
    static std::string ClassOf(const CWnd& wnd)
    {
        char name[64] = {};
        ::GetClassName(wnd.m_hWnd, name, sizeof name);
        std::string s = name;
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
};

} // namespace vt::mfc::testing

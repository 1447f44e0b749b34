// PanelFixture.h: the tray program installed and started, with clicks on its icon and the
// recording data manager (RecordingDoorway.h) at hand for the panel's and the frame's tests.
#pragma once

#include <memory>
#include <string>

#include "platform/win32/display.h"
#include "platform/win32/shellnotify.h"
#include "platform/win32/window.h"
#include "testing/UiScript.h"
#include "tray/CQRVDialog.h"
#include "tray/tests/RecordingDoorway.h"
#include "tray/tests/TrayFixture.h"

namespace vt::tray_testing {

inline const char kNoDataManager[] =
    "Unable to Load tessacom.dll.  Please reinstall the product or register tessacom.dll";

class PanelTest : public TrayTest {
protected:
    void SetUp() override
    {
        TrayTest::SetUp();
        MakeProductFolder();
    }
    void TearDown() override
    {
        TrayTest::TearDown();
        registration.reset();
    }

    // The recording data manager registered as "tessacom.Doorway".
    void RegisterRecorder()
    {
        registration.reset();
        registration = std::make_unique<RecordingDoorwayRegistration>(doorway);
    }

    // The program started with the recording data manager and its panel opened by a click (with
    // a project active in the data manager when `active`: the buttons enabled); the calls of
    // that opening forgotten.
    void OpenPanel(bool active = true)
    {
        if (active)
            doorway.answers[17] = S_OK;
        RegisterRecorder();
        ASSERT_TRUE(Start());
        vt::testing::UiScript ui;
        ClickIcon();
        ASSERT_TRUE(PanelShown());
        doorway.calls.clear();
    }

    HWND Frame() const { return app->m_pFrame->m_hWnd; }
    CQRVDialog* Panel() const { return app->m_pFrame ? app->m_pFrame->m_pPanel : nullptr; }
    bool PanelShown() const { return Panel() && Panel()->m_hWnd && ::IsWindowVisible(Panel()->m_hWnd); }
    bool ButtonEnabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(Panel()->m_hWnd, id)) != FALSE; }

    // A click on the tray icon (press or double click), and what follows handled.
    void ClickIcon(UINT mouse = WM_LBUTTONDOWN)
    {
        ASSERT_TRUE(vt::win32::ClickNotifyIcon(Frame(), PLANSMITH_TRAY_ICON_ID, mouse));
        vt::win32::test::PumpMessages();
    }
    // A panel button clicked as the user would (a disabled one ignores it).
    void ClickButton(int id)
    {
        ::SendDlgItemMessage(Panel()->m_hWnd, id, BM_CLICK, 0, 0);
        vt::win32::test::PumpMessages();
    }

    RecordingDoorway doorway;
    std::unique_ptr<RecordingDoorwayRegistration> registration;
};

} // namespace vt::tray_testing

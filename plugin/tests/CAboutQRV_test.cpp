// CAboutQRV_test.cpp: the about box from the plug-in's resource module: the version, the link
// label's colour, font, cursor and target, a click on the link, and the icon the template
// names.
#include "plugin/CAboutQRV.h"

#include "platform/win32/ctl_static.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs the about box once as a modal dialog and compares what it showed with fixed values. The
// script callback runs while the box is open and copies texts, style, cursor, icon and pixels into
// locals, because the controls are gone once DoModal returns; the comparisons follow after that.
// The resource module has to be current before the box is created and stay loaded until the icon
// has been compared.
TEST(AboutQRV, ShowsTheVersionAndALinkThatOpensTheWebAddress)
{
    std::string error;
    HINSTANCE module = vt::win32::LoadResourceModuleFile(
        std::string(std::getenv("VT_SOURCE_DIR")) + "/plugin/resources/Tessaplan.rc", &error);
    ASSERT_NE(module, nullptr) << error;
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(module);

    vt::testing::UiScript ui;
    CString version, target, linkText;
    COLORREF colour = 0;
    BOOL underlined = FALSE, notify = FALSE;
    HCURSOR cursor = nullptr;
    HICON icon = nullptr;
    int iconPixels = 0, iconCx = 0;
    ui.dialogAs<CAboutQRV>(IDD_ABOUTQRV, "About Vellumtide", [&](CAboutQRV& d) {
        vt::win32::test::PumpMessages();
        const char* keep = std::getenv("VT_KEEP_PNG");
        vt::win32::SaveWindowPng(d.m_hWnd, std::string(keep && *keep ? keep : ::testing::TempDir()) + "/dialog-21-about.png");
        d.GetDlgItemText(IDC_ABOUT_VERSION, version);
        d.GetDlgItemText(IDC_ABOUT_LINK, linkText);
        target = d.m_link.m_link;
        colour = d.m_link.m_textColor;
        underlined = d.m_link.m_logFont.lfUnderline;
        notify = (d.m_link.GetStyle() & SS_NOTIFY) != 0;
        cursor = d.m_link.m_linkCursor;
        // The template's ICON 101: the control shows the icon in the system's icon size.
        for (HWND c = ::GetWindow(d.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            // The static type is a number in the low bits, not a flag, so it is masked and
            // compared whole.
            if ((::GetWindowLongPtr(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
                continue;
            icon = reinterpret_cast<HICON>(::SendMessage(c, STM_GETICON, 0, 0));
            RECT r{};
            ::GetClientRect(c, &r);
            iconCx = r.right;
            for (int y = 0; y < r.bottom; ++y)
                for (int x = 0; x < r.right; ++x) {
                    // Pixels are read from the dialog's window, so each point of the control is
                    // mapped to dialog coordinates first.
                    POINT p{x, y};
                    ::MapWindowPoints(c, d.m_hWnd, &p, 1);
                    iconPixels += vt::win32::GetWindowPixel(d.m_hWnd, p.x, p.y) != ::GetSysColor(COLOR_BTNFACE);
                }
        }
        // Press and release at the same point make the click; pumping handles it before IDOK ends
        // the dialog.
        vt::win32::test::MouseInput(d.m_link.m_hWnd, WM_LBUTTONDOWN, 5, 5);
        vt::win32::test::MouseInput(d.m_link.m_hWnd, WM_LBUTTONUP, 5, 5);
        vt::win32::test::PumpMessages();
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    // Queued before DoModal, since the click happens inside that call.
    ui.shellOpen("http://www.vellumtide.example/"); // the click on the link, inside the dialog
    CAboutQRV about;
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_STREQ(version, "1.56.19");
    EXPECT_STREQ(target, "http://www.vellumtide.example/");
    EXPECT_STREQ(linkText, "www.vellumtide.example");
    // A COLORREF is 0x00BBGGRR, so the high byte FF is blue.
    EXPECT_EQ(colour, 0xFF0000u) << "blue";
    EXPECT_TRUE(underlined);
    EXPECT_TRUE(notify);
    EXPECT_EQ(cursor, ::LoadCursor(nullptr, IDC_HAND));
    EXPECT_EQ(icon, ::LoadIcon(module, MAKEINTRESOURCE(101)));
    EXPECT_EQ(iconCx, ::GetSystemMetrics(SM_CXICON));
    // For a 32 pixel icon, more than 512 of its 1024 pixels must differ from the button face.
    EXPECT_GT(iconPixels, iconCx * iconCx / 2) << "the icon's picture is drawn";

    // Restored before the module is freed, so the current handle does not refer to an unloaded
    // module.
    AfxSetResourceHandle(previous);
    FreeResourceModule(module);
    EXPECT_EQ(vt::win32::WindowCount(), 0u);
}

} // namespace

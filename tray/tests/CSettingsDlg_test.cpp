// CSettingsDlg_test.cpp: the settings dialog (database path, update time, browse, OK and
// Cancel) and the administrator dialog behind the hidden corner.
#include "tray/CSettingsDlg.h"

#include "platform/mfc/CButton.h"
#include "platform/win32/ctl_datetime.h"
#include "plugin/CRegVal.h"
#include "testing/UiScript.h"
#include "tray/tests/TrayFixture.h"

namespace {

using vt::testing::UiScript;

// Reads a text value: the string is passed, the number is null and the last argument is TRUE.
// RegTime does the reverse for a number.
CString RegText(const char* name)
{
    CString out;
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY, name, &out, nullptr, TRUE);
    return out;
}

DWORD RegTime()
{
    // Starts at 0, so a value that was not read and a stored 0 look alike to the tests.
    DWORD t = 0;
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY, "updateTime", nullptr, &t, FALSE);
    return t;
}

class SettingsDialogTest : public vt::tray_testing::TrayTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so that LoadSettings runs in its environment. The
        // application object is only built and loaded here, so the tests call SaveSettings
        // themselves where the program's end would.
        TrayTest::SetUp();
        app = std::make_unique<CPlansmithApp>();
        app->LoadSettings();
    }
    // The user moves the picker: selects the minutes and presses the up key `steps` times.
    static void PickerUp(HWND picker, int steps)
    {
        ::SendMessage(picker, WM_KEYDOWN, VK_RIGHT, 0);
        // Each press adds one minute to the shown time, so two steps from 12:00 give 12:02.
        for (int i = 0; i < steps; ++i)
            ::SendMessage(picker, WM_KEYDOWN, VK_UP, 0);
    }
};

TEST_F(SettingsDialogTest, TheUpdateTimeShowsAsNoonAndCancelKeepsItAsItWas)
{
    ASSERT_EQ(app->m_updateTime, 0u);
    UiScript ui;
    std::string shown;
    DWORD afterChange = 0;
    // The function runs inside DoModal below, while the dialog is open. It fills `shown` and
    // `afterChange` by reference, and they are checked once the dialog has closed.
    ui.dialogAs<CSettingsDlg>(129, "Qorvane", [&](CSettingsDlg& d) {
        // 43200 is 12 * 3600, noon in seconds since midnight. Only the dialog's copy is changed;
        // the application's stays 0.
        EXPECT_EQ(d.m_updateTime, 43200u) << "0 shows as 12:00 as the dialog opens";
        EXPECT_EQ(app->m_updateTime, 0u);
        HWND picker = ::GetDlgItem(d.m_hWnd, 1136);
        shown = vt::win32::DateTimePickText(picker);
        SYSTEMTIME st{};
        ::SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
        // The picker's date part is 30 December 1899, day zero of OLE dates, so only the time of
        // day carries meaning.
        EXPECT_EQ(st.wYear, 1899);
        EXPECT_EQ(st.wMonth, 12);
        EXPECT_EQ(st.wDay, 30);
        // 13:44 set by the program (no notice), then one step up by the user: 13:45.
        st.wHour = 13;
        st.wMinute = 44;
        ::SendMessage(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
        // Setting the picker by message sends no change notice, so the dialog's value is still
        // noon. Only the key press below updates it.
        EXPECT_EQ(d.m_updateTime, 43200u);
        PickerUp(picker, 1);
        afterChange = d.m_updateTime;
        d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
    });
    CSettingsDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, "12:00:00");
    // 13:45 is 13 * 3600 + 45 * 60 = 49500 seconds, which shows that the change did reach the
    // dialog before Cancel dropped it.
    EXPECT_EQ(afterChange, 49500u);
    // Cancel takes nothing: the next save writes the time as it was.
    EXPECT_EQ(app->m_updateTime, 0u);
    EXPECT_EQ(RegTime(), 0u);
    app->SaveSettings();
    EXPECT_EQ(RegTime(), 0u);
}

TEST_F(SettingsDialogTest, APathBrowsedAndATimePickedAreTakenByOkAlone)
{
    const CString before = app->m_keynoteDb;
    // Cancel goes first, while the settings are still untouched; after OK the old path and time
    // would no longer be there to compare with.
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        UiScript ui;
        ui.dialogAs<CSettingsDlg>(129, "", [&](CSettingsDlg& d) {
            // Opens the file dialog, which is answered by the fileDialog entry added below, before
            // DoModal runs.
            d.SendDlgItemMessage(115, BM_CLICK);
            PickerUp(::GetDlgItem(d.m_hWnd, 1136), 2);
            EXPECT_STREQ(app->m_keynoteDb, before) << "nothing is taken before OK";
            d.SendDlgItemMessage(button, BM_CLICK);
        });
        ui.fileDialog("", "Z:\\keys\\Chosen.mdb");
        CSettingsDlg dlg;
        EXPECT_EQ(dlg.DoModal(), button);
        app->SaveSettings(); // as the program's end does
        EXPECT_STREQ(RegText("DBFile"), button == IDOK ? "Z:\\keys\\Chosen.mdb" : static_cast<const char*>(before));
        // Two steps from noon give 43200 + 120 = 43320 when OK is pressed; after Cancel the time
        // is still 0.
        EXPECT_EQ(RegTime(), button == IDOK ? 43320u : 0u);
    }
}

TEST_F(SettingsDialogTest, BrowseShowsThePathAndOkSavesTheEdit)
{
    UiScript ui;
    ui.dialogAs<CSettingsDlg>(129, "", [&](CSettingsDlg& d) {
        CString text;
        d.GetDlgItemText(116, text);
        EXPECT_STREQ(text, app->m_keynoteDb);
        d.SendDlgItemMessage(115, BM_CLICK);
        d.GetDlgItemText(116, text);
        EXPECT_STREQ(text, "Z:\\keys\\Chosen.mdb");
        // Typed over the browsed path, to show that OK takes what the edit holds and not the last
        // file chosen.
        d.SetDlgItemText(116, "Z:\\keys\\Typed.mdb");
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    ui.fileDialog("", "Z:\\keys\\Chosen.mdb");
    CSettingsDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(app->m_keynoteDb, "Z:\\keys\\Typed.mdb");
    EXPECT_STREQ(RegText("DBFile"), "Z:\\keys\\Typed.mdb");
    // The picker was not touched, yet OK stores the noon it showed in place of the 0 that was
    // loaded.
    EXPECT_EQ(RegTime(), 43200u);
    // The file dialog offered the database filter in the install folder.
    ASSERT_GE(ui.calls().size(), 1u);
    // Without this flag the loop would pass even if no file dialog had been recorded.
    bool sawDialog = false;
    for (const auto& call : ui.calls())
        if (call.kind == "file dialog") {
            sawDialog = true;
            EXPECT_NE(call.detail.find("QRV Keynote Database (*.mdb)"), std::string::npos) << call.detail;
        }
    EXPECT_TRUE(sawDialog);
}

TEST_F(SettingsDialogTest, ADoubleClickOnTheHiddenCornerSavesAndOpensTheAdministratorDialog)
{
    UiScript ui;
    ui.dialogAs<CSettingsDlg>(129, "", [&](CSettingsDlg& d) {
        d.SetDlgItemText(116, "Z:\\keys\\Corner.mdb");
        HWND corner = ::GetDlgItem(d.m_hWnd, 119);
        RECT r{};
        ::GetWindowRect(corner, &r);
        ::MapWindowPoints(nullptr, d.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        // The corner's place in dialog units, turned into pixels by MapDialogRect because the size
        // of a unit depends on the dialog's font. The messages after it follow the order Windows
        // uses for a double click: down, up, double click, up.
        RECT expected{6, 42, 56, 56};
        ::MapDialogRect(d.m_hWnd, &expected);
        EXPECT_EQ(r.left, expected.left);
        EXPECT_EQ(r.top, expected.top);
        ::SendMessage(corner, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        ::SendMessage(corner, WM_LBUTTONUP, 0, 0);
        ::SendMessage(corner, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
        ::SendMessage(corner, WM_LBUTTONUP, 0, 0);
    });
    // Opens from within the settings dialog while that one is still up, so both entries must be in
    // the script before DoModal.
    ui.dialogAs<CAdminSettingsDlg>(130, "Administrator Settings", [&](CAdminSettingsDlg& d) {
        EXPECT_STREQ(RegText("DBFile"), "Z:\\keys\\Corner.mdb") << "saved before the administrator dialog opens";
        CString text;
        d.GetDlgItemText(120, text);
        EXPECT_STREQ(text, app->m_setupUrl);
        // Button 4 fills in the version address in edit 121, and button 3 the setup address in
        // edit 120.
        d.SendDlgItemMessage(4, BM_CLICK);
        d.GetDlgItemText(121, text);
        EXPECT_STREQ(text, "https://updates.vellumtide.invalid/qrvonline/betafiles/qrvcadver.txt");
        d.SendDlgItemMessage(3, BM_CLICK);
        d.GetDlgItemText(120, text);
        EXPECT_STREQ(text, "https://updates.vellumtide.invalid/qrvonline/downloads/Vellumtide.msi");
        // Replaces the address just filled in, so the value checked at the end can only come from
        // the edit as OK found it.
        d.SetDlgItemText(121, "https://updates.example.test/v.txt");
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    CSettingsDlg dlg;
    // The settings dialog ends with IDCANCEL although the administrator dialog was closed with OK,
    // and the administrator's change is kept all the same.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_STREQ(app->m_versionUrl, "https://updates.example.test/v.txt");
    EXPECT_STREQ(RegText("versionUrl"), "https://updates.example.test/v.txt");
}

} // namespace

// dialog_sample_test.cpp: a sample dialog from a resource template with an edit, a combo box,
// a list box, a check box, radio buttons and buttons, run through CDialog and the UI script;
// its picture is saved as a PNG (kept in the folder VT_KEEP_PNG names).
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDialog.h"
#include "platform/win32/controls.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Runs a modal dialog built from this template text, from loading the resources to reading back
// the members. The dialog fills its lists, the data exchange carries the members into the
// controls, and a scripted user changes each control and presses Enter. OK then carries the new
// values back, which the test compares after DoModal returns. The script also saves a picture of
// the dialog before anything is changed.
const char* const kScript = R"(
#define IDD_SAMPLE 300
#define IDC_NAME 3001
#define IDC_KIND 3002
#define IDC_LAYERS 3003
#define IDC_READONLY 3004
#define IDC_METRIC 3005
#define IDC_IMPERIAL 3006
IDD_SAMPLE DIALOGEX 0, 0, 220, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Sample"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "&Name:", -1, 7, 9, 30, 8
    EDITTEXT IDC_NAME, 40, 7, 100, 12, ES_AUTOHSCROLL
    LTEXT "&Kind:", -1, 7, 25, 30, 8
    COMBOBOX IDC_KIND, 40, 23, 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    LISTBOX IDC_LAYERS, 7, 42, 80, 50, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP
    AUTOCHECKBOX "&Read-only", IDC_READONLY, 95, 42, 60, 10
    AUTORADIOBUTTON "&Metric", IDC_METRIC, 95, 56, 50, 10, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "&Imperial", IDC_IMPERIAL, 95, 68, 50, 10
    DEFPUSHBUTTON "OK", IDOK, 110, 100, 50, 14, WS_GROUP
    PUSHBUTTON "Cancel", IDCANCEL, 163, 100, 50, 14
END
)";

class CSampleDialog : public CDialog {
public:
    CSampleDialog() : CDialog(300) {}

    CString m_name = "Ground floor";
    int m_kind = 1;
    CString m_layer = "Walls";
    int m_readOnly = 1;
    int m_units = 0;

    // The lists must be filled before the base class call, which moves the members into the
    // controls: selecting index 1 or "Walls" needs the entries to exist.
    BOOL OnInitDialog() override
    {
        for (const char* k : {"Plan", "Section", "Elevation"})
            SendDlgItemMessage(3002, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k));
        for (const char* l : {"Walls", "Doors", "Windows", "Annotation", "Furniture"})
            SendDlgItemMessage(3003, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l));
        return CDialog::OnInitDialog();
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 3001, m_name);
        // Has to follow the exchange of the same control, since a failed check returns the focus
        // to the control exchanged last.
        DDV_MaxChars(pDX, m_name, 40);
        DDX_CBIndex(pDX, 3002, m_kind);
        DDX_LBString(pDX, 3003, m_layer);
        DDX_Check(pDX, 3004, m_readOnly);
        // Takes the first button of the group, the one with WS_GROUP; the value is the position in
        // the group, 0 for Metric and 1 for Imperial.
        DDX_Radio(pDX, 3005, m_units);
    }
};

} // namespace

TEST(DialogSample, ARealDialogRunsThroughCDialogAndLooksRight)
{
    std::string error;
    HINSTANCE module = vt::win32::LoadResourceModuleFromText(kScript, "sample.rc", "", &error);
    ASSERT_NE(module, nullptr) << error;
    HINSTANCE previous = AfxGetResourceHandle();
    // Set before the dialog runs, because template 300 is looked up in the current resource
    // module.
    AfxSetResourceHandle(module);
    vt::testing::TempDir dir;
    const std::string png = dir.path() + "/dialog-sample.png";

    vt::testing::UiScript script;
    bool saved = false;
    int focus = 0;
    // Registered ahead of DoModal, which does not return until the dialog closes; the results are
    // kept in locals captured by reference.
    script.dialogAs<CSampleDialog>(300, "Sample", [&](CSampleDialog& d) {
        focus = d.GetFocus() ? d.GetFocus()->GetDlgCtrlID() : 0;
        vt::win32::test::PumpMessages(); // paint everything
        saved = vt::win32::SaveWindowPng(d.m_hWnd, png);
        // The user changes every control, then presses Enter.
        d.SetDlgItemText(3001, "First floor");
        // The combo box does not sort, so 2 is the third string added, "Elevation".
        d.SendDlgItemMessage(3002, CB_SETCURSEL, 2);
        d.SendDlgItemMessage(3003, LB_SETCURSEL, 1); // sorted: Annotation, Doors, ...
        d.CheckDlgButton(3004, BST_UNCHECKED);
        d.SendDlgItemMessage(3006, BM_CLICK);
        // With the focus in the edit, Enter goes to the default button, OK, and not to a button
        // that was focused.
        d.GotoDlgCtrl(d.GetDlgItem(3001));
        vt::win32::test::KeyInput(VK_RETURN, true);
    });
    CSampleDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(focus, 3001);
    EXPECT_STREQ(dlg.m_name, "First floor");
    EXPECT_EQ(dlg.m_kind, 2);
    EXPECT_STREQ(dlg.m_layer, "Doors");
    EXPECT_EQ(dlg.m_readOnly, 0);
    EXPECT_EQ(dlg.m_units, 1);

    ASSERT_TRUE(saved);
    EXPECT_GT(std::filesystem::file_size(png), 2000u);
    if (const char* keep = std::getenv("VT_KEEP_PNG")) {
        std::filesystem::path target(keep);
        if (std::filesystem::is_directory(target))
            target /= "dialog-sample.png";
        std::filesystem::copy_file(png, target, std::filesystem::copy_options::overwrite_existing);
    }
    // The previous handle is restored before the module is freed, so that lookups never go to a
    // freed module.
    AfxSetResourceHandle(previous);
    FreeResourceModule(module);
    EXPECT_EQ(vt::win32::WindowCount(), 0u);
}

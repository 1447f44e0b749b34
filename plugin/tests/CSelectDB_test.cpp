// CSelectDB_test.cpp: the keynote-database dialog from the plug-in's resource module, driven
// through the UI script.
#include "plugin/CSelectDB.h"

#include "platform/win32/resources.h"
#include "platform/win32/window.h"
#include "testing/SourceTree.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets up what the dialog needs to run without the CAD program: a registry of its own, the
// plug-in's resources as the current ones, and a stored location and database path. The tests then
// play the user through a UiScript.
class SelectDB : public ::testing::Test {
protected:
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path()};
    HINSTANCE module = nullptr;
    HINSTANCE previous = nullptr;

    void SetUp() override
    {
        std::string error;
        // Dialog templates are looked up in the current resource module, so DoModal would find no
        // template without this.
        module = vt::win32::LoadResourceModuleFile(vt::testing::SourceFile("plugin/resources/Tessaplan.rc"), &error);
        ASSERT_NE(module, nullptr) << error;
        // Kept so that TearDown can put it back; the setting outlives the fixture.
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        // The location gives the browse dialog its starting folder, and DBFile gives the edit its
        // first text.
        ASSERT_TRUE(CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "location", "Z:\\opt\\qrv\\", 0, TRUE));
        ASSERT_TRUE(CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "DBFile", "Z:\\notes\\Old.mdb", 0, TRUE));
    }

    void TearDown() override
    {
        // The old handle goes back before the module is freed, so the current handle does not
        // point to a freed module. TearDown also runs after a failed SetUp, hence the null check.
        AfxSetResourceHandle(previous);
        if (module)
            FreeResourceModule(module);
    }

    // Reads the stored path directly, without the extension rule that CPreferences applies. A
    // failed read leaves the text empty.
    static CString DBFile()
    {
        CString text;
        CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "DBFile", &text, nullptr, TRUE);
        return text;
    }
};

TEST_F(SelectDB, BrowseFillsTheEditAndOkWritesDBFile)
{
    vt::testing::UiScript ui;
    std::string shown;
    // The handler runs while DoModal is waiting, so it and the file dialog's answer must both be
    // in place before DoModal is called.
    ui.dialogAs<CSelectDB>(IDD_SELECTDB, "Keynote Database", [&](CSelectDB& d) {
        CString text;
        d.GetDlgItemText(IDC_DBFILE, text);
        shown = text.str();
        // The click is sent, not posted, so the file dialog has come and gone when this returns
        // and the edit can be read at once.
        d.SendDlgItemMessage(IDC_BROWSE, BM_CLICK);
        d.GetDlgItemText(IDC_DBFILE, text);
        EXPECT_STREQ(text, "Z:\\notes\\New.mdb");
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    ui.fileDialog("Open", "Z:\\notes\\New.mdb");
    CSelectDB dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Read inside the handler, because the dialog's window no longer exists after DoModal.
    EXPECT_EQ(shown, "Z:\\notes\\Old.mdb");
    EXPECT_STREQ(DBFile(), "Z:\\notes\\New.mdb");

    // Without this flag the loop would pass when no file dialog was opened.
    bool sawDialog = false;
    for (const vt::testing::UiCall& call : ui.calls()) {
        if (call.kind != "file dialog")
            continue;
        sawDialog = true;
        // The filter text, the name pattern and the starting folder, which is the stored location.
        for (const char* setting : {"QRV Keynote Database (*.mdb)|*.mdb||", "*.MDB", "Z:\\opt\\qrv\\"})
            EXPECT_NE(call.detail.find(setting), std::string::npos) << setting << " in " << call.detail;
    }
    EXPECT_TRUE(sawDialog);
}

TEST_F(SelectDB, CancelWritesNothingAndACancelledBrowseKeepsTheText)
{
    vt::testing::UiScript ui;
    ui.dialogAs<CSelectDB>(IDD_SELECTDB, "", [&](CSelectDB& d) {
        d.SendDlgItemMessage(IDC_BROWSE, BM_CLICK);
        CString text;
        d.GetDlgItemText(IDC_DBFILE, text);
        EXPECT_STREQ(text, "Z:\\notes\\Old.mdb");
        // The edit is changed before cancelling, so the check at the end shows that typed text is
        // dropped too, not just that an untouched dialog writes nothing.
        d.SetDlgItemText(IDC_DBFILE, "Z:\\typed\\Other.mdb");
        d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
    });
    ui.cancelFileDialog("Open");
    CSelectDB dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_STREQ(DBFile(), "Z:\\notes\\Old.mdb");
}

TEST_F(SelectDB, OkWithATypedPathWritesIt)
{
    vt::testing::UiScript ui;
    ui.dialogAs<CSelectDB>(IDD_SELECTDB, "", [&](CSelectDB& d) {
        // The dialog stores the path as typed, without an extension.
        d.SetDlgItemText(IDC_DBFILE, "Z:\\typed\\Office");
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    CSelectDB dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(DBFile(), "Z:\\typed\\Office");
    EXPECT_STREQ(CPreferences().DBFile, "Z:\\typed\\Office.mdb") << "the extension is added when read back";
}

} // namespace

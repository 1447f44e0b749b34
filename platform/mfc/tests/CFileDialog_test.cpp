// CFileDialog_test.cpp: MFC's file dialogs over the UI layer, answered by the UI script.
#include "platform/mfc/CFileDialog.h"

#include "testing/UiScript.h"

#include <gtest/gtest.h>

namespace {

TEST(CFileDialog, HandsItsSettingsToTheUiLayerAndSplitsTheChosenPath)
{
    vt::testing::UiScript ui;
    // The answer has to be queued before DoModal. No title is set on this dialog, so it is
    // expected under the default "Open".
    ui.fileDialog("Open", "Z:\\notes\\Office.v2.mdb");
    CFileDialog dialog(TRUE, "*.MDB", "*.MDB", OFN_HIDEREADONLY, "QRV Keynote Database (*.mdb)|*.mdb||");
    dialog.m_ofn.lpstrInitialDir = "Z:\\opt\\qrv\\";
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(dialog.GetPathName(), "Z:\\notes\\Office.v2.mdb");
    EXPECT_STREQ(dialog.GetFileName(), "Office.v2.mdb");
    EXPECT_STREQ(dialog.GetFileExt(), "mdb");
    // Only the last extension is dropped, so the inner ".v2" stays in the title.
    EXPECT_STREQ(dialog.GetFileTitle(), "Office.v2");
    EXPECT_STREQ(dialog.GetFolderPath(), "Z:\\notes");
    ASSERT_EQ(ui.calls().size(), 1u);
    // The default extension loses its "*." and arrives as "MDB", while the suggested file name
    // keeps the pattern and the filter passes unchanged with its closing bars.
    EXPECT_EQ(ui.calls()[0].detail, "open filter=\"QRV Keynote Database (*.mdb)|*.mdb||\" ext=\"MDB\" file=\"*.MDB\" "
                                    "folder=\"Z:\\opt\\qrv\\\" flags=" + std::to_string(OFN_HIDEREADONLY));
}

TEST(CFileDialog, SaveDialogsTitlesAndCancel)
{
    struct Case {
        BOOL open;
        const char* title;   // m_ofn.lpstrTitle, or null
        const char* defExt;
        const char* shownExt;
    } cases[] = {
        {FALSE, nullptr, "dwg", "dwg"},
        {FALSE, "Schedule drawing", ".dwg", "dwg"},
        {TRUE, "Pick", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defExt ? c.defExt : "-");
        // A new script for each case keeps the recorded calls apart, so exactly one is expected
        // below.
        vt::testing::UiScript ui;
        // Without a title of its own, the dialog is expected as "Open" or "Save", depending on its
        // kind.
        std::string title = c.title ? c.title : (c.open ? "Open" : "Save");
        ui.cancelFileDialog(title);
        CFileDialog dialog(c.open, c.defExt, "Plan.dwg");
        dialog.m_ofn.lpstrTitle = c.title;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // A cancelled dialog gives an empty path, although "Plan.dwg" was suggested.
        EXPECT_STREQ(dialog.GetPathName(), "");
        ASSERT_EQ(ui.calls().size(), 1u);
        // rfind with position 0 can match only at the start, so this tests the prefix.
        EXPECT_EQ(ui.calls()[0].detail.rfind(c.open ? "open" : "save", 0), 0u);
        // ".dwg" and "dwg" both arrive as "dwg", and a null extension arrives as an empty one.
        EXPECT_NE(ui.calls()[0].detail.find(std::string("ext=\"") + c.shownExt + "\""), std::string::npos);
    }
}

} // namespace

// CFolderDialog_test.cpp: the folder picker: its title, button and starting folder, the
// chosen folder on Select, and the caller's text untouched on Cancel.
#include "specserver/CFolderDialog.h"

#include "testing/UiScript.h"

#include <gtest/gtest.h>

namespace {

TEST(CFolderDialog, SelectGivesTheChosenFolderAndCancelLeavesTheTextAsItWas)
{
    vt::testing::UiScript ui;
    // The script answers the dialogs in this order: the first DoModal is given a folder, the
    // second is cancelled.
    ui.fileDialog("Choose folder", "C:\\Specs\\Input\\");
    ui.cancelFileDialog("Choose folder");
    CString folder = "C:\\Specs";
    {
        CFolderDialog dlg(&folder);
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    // The trailing backslash of the scripted answer is dropped before the caller's text is
    // written.
    EXPECT_STREQ(folder, "C:\\Specs\\Input");
    {
        CFolderDialog dlg(&folder);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    EXPECT_STREQ(folder, "C:\\Specs\\Input");

    auto calls = ui.calls();
    // ASSERT, because the indexing below needs both entries.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "Choose folder");
    EXPECT_NE(calls[0].detail.find("folder filter"), std::string::npos) << calls[0].detail;
    // Each dialog opens in the folder the caller's text holds at that moment, so the second starts
    // where the first ended.
    EXPECT_NE(calls[0].detail.find("folder=\"C:\\Specs\""), std::string::npos) << calls[0].detail;
    EXPECT_NE(calls[1].detail.find("folder=\"C:\\Specs\\Input\""), std::string::npos) << calls[1].detail;
}

TEST(CFolderDialog, IsAFileDialogByRunTimeClass)
{
    CString folder;
    CFolderDialog dlg(&folder);
    // The name and the base both come from MFC's run-time class data, which IsKindOf follows
    // upwards.
    EXPECT_STREQ(dlg.GetRuntimeClass()->m_lpszClassName, "CFolderDialog");
    EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CFileDialog)));
}

} // namespace

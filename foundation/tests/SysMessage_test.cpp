// SysMessage_test.cpp: printf-style message boxes.
#include "foundation/SysMessage.h"

#include <gtest/gtest.h>

#include "testing/UiScript.h"

// Formats a text with its arguments into one message box, which a scripted UI answers with OK and
// records for the checks.
TEST(SysMessage, FormatsIntoAnOkMessageBox)
{
    vt::testing::UiScript ui;
    ui.messageBox("Sheet \"Doors\" has 3 pages", IDOK);
    MessageBoxF("Sheet \"%s\" has %d pages", "Doors", 3);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "Sheet \"Doors\" has 3 pages");
}

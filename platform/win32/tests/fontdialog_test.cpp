// fontdialog_test.cpp: ChooseFont opens on the LOGFONT given and writes the chosen font back
// for the screen; a cancel or a block without a LOGFONT leaves it alone.
#include "platform/win32/fontdialog.h"

#include "testing/UiScript.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ChooseFont, OpensOnTheLogFontAndWritesTheChoiceBack)
{
    LOGFONT lf;
    lf.lfHeight = -16; // 12 points at 96 dpi
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Tahoma");
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    {
        vt::testing::UiScript ui;
        vt::win32::FontDialogRequest chosen;
        chosen.face = "Arial";
        chosen.pointSize = 90;
        chosen.underline = true;
        ui.fontDialog("Tahoma", chosen);
        ASSERT_TRUE(ChooseFont(&cf));
        EXPECT_EQ(ui.calls()[0].detail, "12pt bold flags=65");
    }
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(cf.iPointSize, 90);

    LOGFONT kept = lf;
    {
        vt::testing::UiScript ui;
        ui.cancelFontDialog("Arial");
        EXPECT_FALSE(ChooseFont(&cf));
        EXPECT_EQ(CommDlgExtendedError(), 0u);
    }
    EXPECT_EQ(std::memcmp(&kept, &lf, sizeof lf), 0);

    CHOOSEFONT empty;
    EXPECT_FALSE(ChooseFont(&empty));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
}

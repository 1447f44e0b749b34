// CPrintDialog_test.cpp: the print dialog's defaults, names, device mode and printer DC, and
// that the dialog frees what it holds.
#include "platform/mfc/CPrintDialog.h"

#include "platform/win32/globalmem.h"

#include <gtest/gtest.h>

TEST(CPrintDialog, DefaultsNamesAndDc)
{
    vt::win32::StandInPrinter p{"Desk"};
    p.driver = "deskdrv";
    p.port = "USB1:";
    ASSERT_TRUE(vt::win32::AddStandInPrinter(p, true));
    size_t blocks = vt::win32::GlobalBlockCount();
    {
        CPrintDialog dlg(FALSE);
        EXPECT_EQ(dlg.GetDevMode(), nullptr);
        EXPECT_STREQ(dlg.GetDeviceName(), "");
        EXPECT_EQ(dlg.CreatePrinterDC(), nullptr);

        ASSERT_TRUE(dlg.GetDefaults());
        EXPECT_FALSE(dlg.m_pd.Flags & PD_RETURNDEFAULT);
        EXPECT_STREQ(dlg.GetDriverName(), "deskdrv");
        EXPECT_STREQ(dlg.GetDeviceName(), "Desk");
        EXPECT_STREQ(dlg.GetPortName(), "USB1:");
        ASSERT_NE(dlg.GetDevMode(), nullptr);
        EXPECT_EQ(dlg.GetDevMode()->dmOrientation, DMORIENT_PORTRAIT);

        HDC first = dlg.CreatePrinterDC();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(dlg.m_pd.hDC, first);
        dlg.GetDevMode()->dmOrientation = DMORIENT_LANDSCAPE;
        HDC second = dlg.CreatePrinterDC(); // replaces (and deletes) the one held
        ASSERT_NE(second, nullptr);
        EXPECT_GT(GetDeviceCaps(second, HORZRES), GetDeviceCaps(second, VERTRES));

        ASSERT_TRUE(dlg.GetDefaults()); // again: what it held is freed first
        EXPECT_EQ(dlg.m_pd.hDC, nullptr);
        EXPECT_EQ(vt::win32::GlobalBlockCount(), blocks + 2);
    }
    EXPECT_EQ(vt::win32::GlobalBlockCount(), blocks);
}

// SysPrint_test.cpp: reading and setting the page orientation of a print dialog's settings
// through the stand-in's printers.
#include "foundation/SysPrint.h"

#include "platform/win32/registry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads and switches the page orientation held in a print dialog's device mode. Each test starts
// with a printer named "Shop" and a dialog that has loaded its defaults, so the dialog holds its
// own copy of the settings. The tests then alter that copy, remove the printer or hold a printer
// DC. A failed call must leave the dialog's orientation as it was, and a successful one changes
// the dialog but not the printer.
struct SysPrint : ::testing::Test {
    CPrintDialog dlg{FALSE};
    void SetUp() override
    {
        vt::win32::StandInPrinter p{"Shop"};
        p.paperSize = DMPAPER_LETTER;
        p.resolution = 100;
        ASSERT_TRUE(vt::win32::AddStandInPrinter(p, true));
        ASSERT_TRUE(dlg.GetDefaults());
    }
    // Asks the printer itself, not the dialog, so that a test can tell the two settings apart. 0
    // is no valid orientation and means that the printer could not be opened.
    static short PrinterOrientation()
    {
        HANDLE h = nullptr;
        if (!OpenPrinter(const_cast<char*>("Shop"), &h, nullptr))
            return 0;
        // Mode 0 without buffers returns the number of bytes needed, which includes the driver's
        // private data behind the DEVMODE. A buffer of sizeof(DEVMODE) alone could be too small
        // for the second call.
        std::vector<BYTE> bytes(static_cast<size_t>(DocumentProperties(nullptr, h, nullptr, nullptr, nullptr, 0)));
        auto* dm = reinterpret_cast<DEVMODE*>(bytes.data());
        DocumentProperties(nullptr, h, nullptr, dm, nullptr, DM_OUT_BUFFER);
        ClosePrinter(h);
        return dm->dmOrientation;
    }
};

} // namespace

TEST_F(SysPrint, ReadsTheOrientation)
{
    BOOL landscape = 7;
    ASSERT_TRUE(GetPrinterOrientation(dlg, landscape));
    EXPECT_FALSE(landscape);
    dlg.GetDevMode()->dmOrientation = DMORIENT_LANDSCAPE;
    ASSERT_TRUE(GetPrinterOrientation(dlg, landscape));
    EXPECT_TRUE(landscape);
}

TEST_F(SysPrint, NoDeviceModeOrNoValidOrientationFails)
{
    CPrintDialog empty(FALSE);
    // 7 is neither TRUE nor FALSE, so finding it unchanged later shows that the failed calls did
    // not write to the variable.
    BOOL landscape = 7;
    EXPECT_FALSE(GetPrinterOrientation(empty, landscape));
    EXPECT_FALSE(SetPrinterOrientation(empty, TRUE));
    EXPECT_EQ(landscape, 7);

    // Without the DM_ORIENTATION bit the dmOrientation member does not count as set, although it
    // still holds a value, so both calls must refuse.
    dlg.GetDevMode()->dmFields &= ~DM_ORIENTATION;
    EXPECT_FALSE(GetPrinterOrientation(dlg, landscape));
    EXPECT_FALSE(SetPrinterOrientation(dlg, TRUE));
    EXPECT_EQ(landscape, 7);
    EXPECT_EQ(dlg.GetDevMode()->dmOrientation, DMORIENT_PORTRAIT);
}

TEST_F(SysPrint, AlreadyWantedNeedsNoPrinter)
{
    // The printer is gone, but nothing has to change: TRUE without asking it.
    ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Vellumtide\\Printers\\Shop"), ERROR_SUCCESS);
    EXPECT_TRUE(SetPrinterOrientation(dlg, FALSE));
    EXPECT_EQ(dlg.GetDevMode()->dmOrientation, DMORIENT_PORTRAIT);
}

TEST_F(SysPrint, PrinterThatCannotBeOpenedFails)
{
    ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Vellumtide\\Printers\\Shop"), ERROR_SUCCESS);
    // The printer is missing as in the test above, but here the orientation has to change, and
    // that cannot be done without the driver.
    EXPECT_FALSE(SetPrinterOrientation(dlg, TRUE));
    EXPECT_EQ(dlg.GetDevMode()->dmOrientation, DMORIENT_PORTRAIT);
}

TEST_F(SysPrint, DriverMergesTheOrientationIntoTheDialog)
{
    ASSERT_TRUE(SetPrinterOrientation(dlg, TRUE));
    BOOL landscape = FALSE;
    ASSERT_TRUE(GetPrinterOrientation(dlg, landscape));
    EXPECT_TRUE(landscape);
    EXPECT_TRUE(dlg.GetDevMode()->dmFields & DM_ORIENTATION);
    // The merge must carry the other settings over: the paper is still the one SetUp gave the
    // printer.
    EXPECT_EQ(dlg.GetDevMode()->dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(dlg.m_pd.hDC, nullptr); // no DC held: none made
    EXPECT_EQ(PrinterOrientation(), DMORIENT_PORTRAIT); // the printer's own setting stays

    // The dialog is landscape now, so going back to portrait takes the whole path through the
    // driver and not the shortcut for an orientation already set.
    ASSERT_TRUE(SetPrinterOrientation(dlg, FALSE));
    ASSERT_TRUE(GetPrinterOrientation(dlg, landscape));
    EXPECT_FALSE(landscape);
}

TEST_F(SysPrint, HeldPrinterDcIsMadeAgain)
{
    HDC before = dlg.CreatePrinterDC();
    ASSERT_NE(before, nullptr);
    // Letter paper is 8.5 by 11 inches. At the resolution of 100 from SetUp that is 850 dots
    // across in portrait, and 1100 by 850 in landscape.
    EXPECT_EQ(GetDeviceCaps(before, HORZRES), 850);
    ASSERT_TRUE(SetPrinterOrientation(dlg, TRUE));
    // The DC is read from the dialog again, because the handle in `before` belongs to the DC that
    // was replaced.
    ASSERT_NE(dlg.m_pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(dlg.m_pd.hDC, HORZRES), 1100);
    EXPECT_EQ(GetDeviceCaps(dlg.m_pd.hDC, VERTRES), 850);
}

TEST_F(SysPrint, DeviceModeTooSmallForTheDriverIsNotOverrun)
{
    // A device mode block without room for the driver's own bytes: the driver would write past
    // its end, so nothing is asked of it.
    HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE, sizeof(DEVMODE));
    *static_cast<DEVMODE*>(GlobalLock(small)) = *dlg.GetDevMode();
    GlobalUnlock(small);
    // The old block may be freed only now, after its contents were copied into the small one.
    GlobalFree(dlg.m_pd.hDevMode);
    dlg.m_pd.hDevMode = small;
    EXPECT_FALSE(SetPrinterOrientation(dlg, TRUE));
    EXPECT_EQ(dlg.GetDevMode()->dmOrientation, DMORIENT_PORTRAIT);
}

// print_test.cpp: the stand-in's printers: opening them, device modes and their merge, the
// default printer, the list of printers and printer DCs sized to the page.
#include "platform/win32/print.h"

#include "platform/win32/error.h"
#include "platform/win32/globalmem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives each test the same two printers: Office, letter size at 100 dpi, and Plotter, A3
// landscape, which is the default. When the tests share a process the same names are added again
// before each one, and the list test still expects exactly two entries, so adding must replace
// rather than duplicate.
struct PrintTest : ::testing::Test {
    void SetUp() override
    {
        vt::win32::StandInPrinter office{"Office"};
        office.paperSize = DMPAPER_LETTER;
        office.resolution = 100;
        ASSERT_TRUE(vt::win32::AddStandInPrinter(office));
        vt::win32::StandInPrinter plotter{"Plotter"};
        plotter.orientation = DMORIENT_LANDSCAPE;
        plotter.paperSize = DMPAPER_A3;
        plotter.driver = "plotdrv";
        plotter.port = "LPT2:";
        // The second argument makes this printer the default one, which the default-printer and
        // PrintDlg tests rely on.
        ASSERT_TRUE(vt::win32::AddStandInPrinter(plotter, true));
    }
};

// The printing calls take a writable char* for a name they only read. The cast is needed to pass
// literals, which must not be written through.
char* Name(const char* s) { return const_cast<char*>(s); }

} // namespace

// A handle closes once; the second close has to be refused, not repeated. "Office\..\Plotter"
// joins two printers that exist, yet must fail: a name is matched whole and not walked like a
// path.
TEST_F(PrintTest, OpensOnlyPrintersThatExist)
{
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinter(Name("office"), &h, nullptr)); // names without case, as the registry has them
    EXPECT_TRUE(ClosePrinter(h));
    EXPECT_FALSE(ClosePrinter(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    for (const char* bad : {"Nobody", "", "Office\\..\\Plotter"}) {
        SCOPED_TRACE(bad);
        // Cleared for each name, so the check after the call shows that a refused open stores no
        // handle.
        h = nullptr;
        EXPECT_FALSE(OpenPrinter(Name(bad), &h, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
        EXPECT_EQ(h, nullptr);
    }
}

// DocumentProperties has three uses here: without a mode it returns the size needed, with
// DM_OUT_BUFFER it gives the printer's settings, and with DM_IN_BUFFER added it merges the
// caller's marked fields into them.
TEST_F(PrintTest, DocumentPropertiesGivesSizeCurrentSettingsAndMerges)
{
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinter(Name("Plotter"), &h, nullptr));
    // The result is a byte count, not IDOK. It may exceed sizeof(DEVMODE), as the driver's extra
    // bytes follow the structure, so buffers are sized by it.
    LONG size = DocumentProperties(nullptr, h, Name("Plotter"), nullptr, nullptr, 0);
    ASSERT_GE(size, static_cast<LONG>(sizeof(DEVMODE)));

    // Filled with 0xEE so that a zero in the last byte proves it was written; a zeroed buffer
    // would look the same either way.
    std::vector<BYTE> bytes(static_cast<size_t>(size), 0xEE);
    auto& current = *reinterpret_cast<DEVMODE*>(bytes.data());
    ASSERT_EQ(DocumentProperties(nullptr, h, Name("Plotter"), &current, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(sizeof(DEVMODE) + current.dmDriverExtra, static_cast<size_t>(size));
    EXPECT_EQ(bytes.back(), 0); // the driver's own bytes written too
    EXPECT_STREQ(reinterpret_cast<const char*>(current.dmDeviceName), "Plotter");
    EXPECT_TRUE(current.dmFields & DM_ORIENTATION);
    EXPECT_EQ(current.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(current.dmPaperSize, DMPAPER_A3);

    // Only the fields the input marks are taken; a value no printer takes is not.
    DEVMODE in;
    // Orientation is marked and valid, so portrait replaces landscape. Copies is marked, but 0 is
    // refused and the result stays 1. Paper size is set but not marked, so A3 stays.
    in.dmFields = DM_ORIENTATION | DM_COPIES;
    in.dmOrientation = DMORIENT_PORTRAIT;
    in.dmCopies = 0;
    in.dmPaperSize = DMPAPER_LETTER; // not marked
    std::vector<BYTE> outBytes(static_cast<size_t>(size));
    auto& out = *reinterpret_cast<DEVMODE*>(outBytes.data());
    ASSERT_EQ(DocumentProperties(nullptr, h, Name("Plotter"), &out, &in, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(out.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_A3);
    EXPECT_EQ(out.dmCopies, 1);

    // In and out may be one buffer; the printer's own settings never change.
    ASSERT_EQ(DocumentProperties(nullptr, h, Name("Plotter"), &out, &out, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    // Portrait survives only if the input is read before the output is filled: both are the same
    // memory, and the printer's own setting is landscape.
    EXPECT_EQ(out.dmOrientation, DMORIENT_PORTRAIT);
    ASSERT_EQ(DocumentProperties(nullptr, h, Name("Plotter"), &current, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(current.dmOrientation, DMORIENT_LANDSCAPE);

    EXPECT_EQ(DocumentProperties(nullptr, h, Name("Plotter"), &out, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), -1);
    ClosePrinter(h);
    // The printer name is still right, so this failure shows that the closed handle is what
    // counts.
    EXPECT_EQ(DocumentProperties(nullptr, h, Name("Plotter"), &out, nullptr, DM_OUT_BUFFER), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(PrintTest, DefaultPrinterAndTheList)
{
    char name[64];
    // "Plotter" needs 7 characters and a zero. A size of 3 is too small, and the call puts the
    // needed 8 in its place.
    DWORD size = 3;
    EXPECT_FALSE(GetDefaultPrinter(name, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 8u);
    size = sizeof name;
    ASSERT_TRUE(GetDefaultPrinter(name, &size));
    EXPECT_STREQ(name, "Plotter");

    DWORD needed = 0, returned = 0;
    // The first call, with no buffer, fails but reports the bytes needed; the second fills a
    // buffer of that size. The names are reached through pointers in the entries, so the buffer
    // has to outlive their use.
    EXPECT_FALSE(EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 2u);
    auto* info = reinterpret_cast<PRINTER_INFO_4*>(buffer.data());
    EXPECT_STREQ(info[0].pPrinterName, "Office");
    EXPECT_FALSE(info[0].Attributes & PRINTER_ATTRIBUTE_DEFAULT);
    EXPECT_STREQ(info[1].pPrinterName, "Plotter");
    EXPECT_TRUE(info[1].Attributes & PRINTER_ATTRIBUTE_DEFAULT);
}

// Page sizes are rounded to the nearest pixel: A3 is 420 by 297 mm, so at 150 dpi 420 / 25.4 * 150
// = 2480.3 gives 2480 and 297 / 25.4 * 150 = 1753.9 gives 1754. Letter at 100 dpi is 8.5 by 11
// inches, hence 850 by 1100.
TEST_F(PrintTest, PrinterDcIsThePageAtThePrintersResolution)
{
    struct Case {
        const char* printer;
        DWORD fields;
        short orientation;
        int width, height, dpi;
    } cases[] = {
        {"Office", 0, 0, 850, 1100, 100},                                   // letter, portrait, 100 dpi
        {"Office", DM_ORIENTATION, DMORIENT_LANDSCAPE, 1100, 850, 100},     // turned by the device mode
        {"Plotter", 0, 0, 2480, 1754, 150},                                  // A3 landscape at 150 dpi
        {"Plotter", DM_ORIENTATION, DMORIENT_PORTRAIT, 1754, 2480, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " " + std::to_string(c.orientation));
        DEVMODE dm;
        dm.dmFields = c.fields;
        dm.dmOrientation = c.orientation;
        // A row without fields passes no device mode and gets the printer's own settings. Both
        // printers open under "vtprint", although the plotter's driver field says "plotdrv": the
        // device name picks the printer.
        HDC dc = CreateDC("vtprint", c.printer, nullptr, c.fields ? &dm : nullptr);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
        // Drawing on the page works and reads back; the page starts white.
        EXPECT_EQ(GetPixel(dc, 5, 5), 0xFFFFFFu);
        // Right and bottom are exclusive, so pixels 0 to 9 are filled and (5, 5) lies inside.
        RECT r{0, 0, 10, 10};
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        FillRect(dc, &r, black);
        EXPECT_EQ(GetPixel(dc, 5, 5), 0u);
        EXPECT_TRUE(DeleteDC(dc));
    }
    EXPECT_EQ(CreateDC("vtprint", "Nobody", nullptr, nullptr), nullptr);
}

TEST_F(PrintTest, PrintDlgReturnsTheDefaultPrinter)
{
    // Counted before the dialog call and compared at the end: the two blocks PrintDlg hands out
    // belong to the caller, who must free both and delete the DC.
    size_t blocks = vt::win32::GlobalBlockCount();
    PRINTDLG pd;
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    ASSERT_TRUE(PrintDlg(&pd));
    // The block starts with a DEVNAMES header, followed by the strings. Its offsets count
    // characters from the start of the block, so they are added to the block's address.
    auto* dn = static_cast<const char*>(GlobalLock(pd.hDevNames));
    DEVNAMES names;
    std::memcpy(&names, dn, sizeof names);
    EXPECT_STREQ(dn + names.wDriverOffset, "plotdrv");
    EXPECT_STREQ(dn + names.wDeviceOffset, "Plotter");
    EXPECT_STREQ(dn + names.wOutputOffset, "LPT2:");
    GlobalUnlock(pd.hDevNames);
    auto* dm = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode));
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    GlobalUnlock(pd.hDevMode);
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_GT(GetDeviceCaps(pd.hDC, HORZRES), GetDeviceCaps(pd.hDC, VERTRES));

    // Handles already given are refused rather than overwritten.
    EXPECT_FALSE(PrintDlg(&pd));
    // The structure still holds both handles from the first call. Replacing them would leave the
    // caller no way to free the earlier blocks.
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_RETDEFFAILURE));
    DeleteDC(pd.hDC);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
    EXPECT_EQ(vt::win32::GlobalBlockCount(), blocks);

    // Failure with an extended error of 0 is what a caller also sees when the user cancels.
    PRINTDLG asked; // the dialog itself is not offered headless
    EXPECT_FALSE(PrintDlg(&asked));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

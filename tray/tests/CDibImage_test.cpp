// CDibImage_test.cpp: bitmap files read and written (round trips at 1, 4, 8 and 24 bits, the
// files refused), palettes, and the dialog's background layouts and dragging.
#include "tray/CDibImage.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/mfc/CDC.h"
#include "platform/win32/display.h"
#include "platform/win32/gdi.h"
#include "testing/TempDir.h"
#include "tray/CBitmapDialog.h"

namespace {

// Checks bitmap reading and writing, palette creation, and the painting and dragging of a dialog
// with its own background. The image tests build small pictures from a generated colour table and
// generated rows, write them to bytes, patch header fields and read them back, expecting either
// the same picture or a refusal that leaves no image. The painting tests share a fixture that owns
// one dialog and draws its background into an off-screen bitmap, which must happen before any
// pixel can be looked up. The dragging tests create a new dialog for each case and drive it with
// mouse messages.
std::vector<RGBQUAD> Greys(int n)
{
    std::vector<RGBQUAD> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The test on n avoids a division by zero for a single entry. With 16 entries the step is
        // 255 / 15 = 17, so entry 1 gets 17.
        const auto v = static_cast<BYTE>(n > 1 ? i * 255 / (n - 1) : 0);
        // RGBQUAD stores blue first, so v is blue, 255 - v is green and the index is red. Entry 15
        // of 16 is blue 255, green 0, red 15, which makes swapped channels show up.
        out[static_cast<size_t>(i)] = RGBQUAD{v, static_cast<BYTE>(255 - v), static_cast<BYTE>(i), 0};
    }
    return out;
}

// An image of w x h with packed rows whose bytes count up.
std::vector<uint8_t> PackedRows(int w, int h, int bits)
{
    // Rounds up to whole bytes but not to four: 13 pixels at 1 bit take 2 bytes, 5 pixels at 4
    // bits take 3.
    const size_t row = (static_cast<size_t>(w) * bits + 7) / 8;
    std::vector<uint8_t> out(row * h);
    // Because 7 is odd, the values repeat only after 256 bytes, so in these small images a
    // misplaced byte cannot match by chance.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(i * 7 + 3);
    return out;
}

TEST(CDibImageTest, FilesRoundTripAtEveryDepthWithPalettesUpToEightBits)
{
    // Each width leaves padding to check: the packed rows of 2, 3, 3 and 9 bytes become 4, 4, 4
    // and 12 in the file. At 24 bits there is no colour table.
    struct Case {
        int bits;
        int width;
        size_t tableEntries;
    } cases[] = {{1, 13, 2}, {4, 5, 16}, {8, 3, 256}, {24, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const int h = 4;
        CDibImage made;
        // The last argument tells whether the rows given are already padded to four bytes; here
        // they are packed, so writing has to spread them out.
        ASSERT_TRUE(made.Create(c.width, h, c.bits, Greys(c.tableEntries ? static_cast<int>(c.tableEntries) : 0),
                                PackedRows(c.width, h, c.bits), false));
        std::vector<uint8_t> file;
        ASSERT_TRUE(made.WriteBytes(file));
        // File header: "BM", the size, the data offset.
        const size_t row = ((static_cast<size_t>(c.width) * c.bits + 31) / 32) * 4;
        // 14 bytes of file header, 40 of info header and 4 for each colour: 62, 118, 1078 and 54
        // for the four cases.
        const size_t offset = 14 + 40 + c.tableEntries * 4;
        ASSERT_EQ(file.size(), offset + row * h);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        // The size field is little-endian. Three of its four bytes are enough, since the largest
        // file here is 1078 + 16 = 1094 bytes.
        EXPECT_EQ(file[2] | (file[3] << 8) | (file[4] << 16), static_cast<int>(file.size()));
        EXPECT_EQ(file[10] | (file[11] << 8), static_cast<int>(offset));
        // Rows moved to their padded places; the padding is zero.
        const std::vector<uint8_t> packed = PackedRows(c.width, h, c.bits);
        const size_t packedRow = (static_cast<size_t>(c.width) * c.bits + 7) / 8;
        for (int r = 0; r < h; ++r)
            for (size_t i = 0; i < row; ++i)
                EXPECT_EQ(file[offset + r * row + i], i < packedRow ? packed[r * packedRow + i] : 0)
                    << "row " << r << " byte " << i;

        CDibImage read;
        ASSERT_TRUE(read.ReadBytes(file));
        EXPECT_EQ(read.Width(), c.width);
        EXPECT_EQ(read.Height(), h);
        EXPECT_EQ(read.BitCount(), c.bits);
        EXPECT_TRUE(read.RowsPadded());
        EXPECT_EQ(read.Palette() != nullptr, c.bits <= 8);
        if (read.Palette()) {
            ASSERT_EQ(read.Palette()->GetEntryCount(), 1 << c.bits);
            PALETTEENTRY last{};
            read.Palette()->GetPaletteEntries(static_cast<UINT>((1 << c.bits) - 1), 1, &last);
            // The last entry is compared by channel name because RGBQUAD starts with blue and
            // PALETTEENTRY with red; a plain byte copy would swap the two.
            const RGBQUAD q = Greys(1 << c.bits).back();
            EXPECT_EQ(last.peRed, q.rgbRed);
            EXPECT_EQ(last.peGreen, q.rgbGreen);
            EXPECT_EQ(last.peBlue, q.rgbBlue);
            EXPECT_EQ(last.peFlags, 0);
        }
        std::vector<uint8_t> again;
        ASSERT_TRUE(read.WriteBytes(again));
        // The first image was made from packed rows and the second holds padded ones, yet both
        // must give identical bytes.
        EXPECT_EQ(again, file);
    }
}

TEST(CDibImageTest, OtherFilesAreRefusedAndLeaveTheImageEmpty)
{
    CDibImage good;
    // Two pixels of 3 bytes pad to a row of 8, so two rows are the 16 bytes passed, and the flag
    // says they are padded.
    ASSERT_TRUE(good.Create(2, 2, 24, {}, std::vector<uint8_t>(16, 9), true));
    std::vector<uint8_t> file;
    ASSERT_TRUE(good.WriteBytes(file));
    // A 24-bit file is read whole although its colour table is its pixel bytes.
    std::vector<uint8_t> padded = file;
    padded.resize(14 + CDibImage::kHeaderBlock + 64, 0);
    // The size field has to follow the resize. Only its two low bytes are rewritten; the data
    // offset stays 54, so the added zeros lie behind the pixels.
    padded[2] = static_cast<uint8_t>(padded.size());
    padded[3] = static_cast<uint8_t>(padded.size() >> 8);
    CDibImage img;
    EXPECT_TRUE(img.ReadBytes(padded));
    EXPECT_EQ(img.Palette(), nullptr);

    // Works on a copy, so each case differs from the readable file in exactly one byte.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> f = padded;
        f[at] = value;
        return f;
    };
    // Offsets count from the file start: 14 is the info header's size field, 14 + 8 the height,
    // and 11 the second byte of the data offset, where 0x40 turns 54 into 0x4036. A height of 200
    // would need 200 * 8 = 1600 bytes of pixels.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"a PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, "not a DIB"},
        {"empty", {}, "not a DIB"},
        {"an OS/2 header", with(14, 12), "OS2 PM BMP Format not supported"},
        {"cut short", std::vector<uint8_t>(padded.begin(), padded.begin() + 60), "outside"},
        {"data offset past the end", with(11, 0x40), "outside"},
        {"a height larger than the data", with(14 + 8, 200), "shorter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loads a good picture before every refusal, so the empty image afterwards proves that the
        // failed read dropped the old contents.
        ASSERT_TRUE(img.ReadBytes(padded));
        std::string error;
        EXPECT_FALSE(img.ReadBytes(c.bytes, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(img.IsEmpty());
    }
}

// The colour count of the info header (biClrUsed) is checked against the bit depth and the
// bytes between the info header and the pixel data; a palette holds exactly the colours read.
TEST(CDibImageTest, ColourCountsAreCheckedAgainstTheDepthAndTheFile)
{
    CDibImage made;
    ASSERT_TRUE(made.Create(3, 2, 8, Greys(256), PackedRows(3, 2, 8), false));
    std::vector<uint8_t> file;
    ASSERT_TRUE(made.WriteBytes(file));
    // A 4-bit file with a table of 16: its data offset is 54 + 64.
    CDibImage made4;
    ASSERT_TRUE(made4.Create(3, 2, 4, Greys(16), PackedRows(3, 2, 4), false));
    std::vector<uint8_t> file4;
    ASSERT_TRUE(made4.WriteBytes(file4));
    // The count sits 32 bytes into the info header, at file offset 46. Only that field changes;
    // the table and the data offset stay, so the count alone decides the result.
    auto withColours = [](std::vector<uint8_t> f, uint32_t used) {
        std::memcpy(f.data() + 14 + 32, &used, 4);
        return f;
    };
    // The two huge counts are negative when taken as signed 32-bit numbers, and 0x80000000 * 4
    // wraps to 0 in 32 bits, so a size check done after such arithmetic would miss them. A count
    // of 0 means the full 2^8 = 256.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int entries; // -1: refused
    } cases[] = {
        {"0xFFFFFFFF colours", withColours(file, 0xFFFFFFFFu), -1},
        {"0x80000000 colours", withColours(file, 0x80000000u), -1},
        {"257 colours at 8 bits", withColours(file, 257), -1},
        {"256 colours at 8 bits", withColours(file, 256), 256},
        {"16 colours at 8 bits", withColours(file, 16), 16},
        {"all colours (0) at 8 bits", withColours(file, 0), 256},
        {"17 colours at 4 bits", withColours(file4, 17), -1},
        {"16 colours at 4 bits", withColours(file4, 16), 16},
        {"256 colours at 4 bits: more than the depth", withColours(file4, 256), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDibImage img;
        std::string error;
        const BOOL ok = img.ReadBytes(c.bytes, &error);
        if (c.entries < 0) {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find("colour"), std::string::npos) << error;
            EXPECT_TRUE(img.IsEmpty());
            continue;
        }
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(img.NumColours(), c.entries);
        ASSERT_NE(img.Palette(), nullptr);
        EXPECT_EQ(img.Palette()->GetEntryCount(), c.entries);
    }
    // 16 colours at 8 bits, but the pixel data starts right after the info header: the table
    // is not in the file.
    std::vector<uint8_t> noTable(file.begin(), file.begin() + 54);
    // The last 8 bytes are the two pixel rows, 3 bytes each padded to 4.
    const std::vector<uint8_t> rows(file.end() - 8, file.end());
    noTable.insert(noTable.end(), rows.begin(), rows.end());
    // The file is now 54 + 8 = 62 bytes, and both header fields must agree with that, or the read
    // could fail for a different reason than the missing table.
    const uint32_t size = static_cast<uint32_t>(noTable.size()), offset = 54;
    std::memcpy(noTable.data() + 2, &size, 4);
    std::memcpy(noTable.data() + 10, &offset, 4);
    CDibImage img;
    std::string error;
    // Sixteen colours need 64 bytes, but none lie between the end of the info header at 54 and the
    // pixels at 54.
    EXPECT_FALSE(img.ReadBytes(withColours(noTable, 16), &error));
    EXPECT_NE(error.find("colour table"), std::string::npos) << error;
}

// A palette is never read past the block it is given, whatever the count in it says.
TEST(CDibImageTest, APaletteTrustsNoCountBeyondItsBlock)
{
    // LOGPALETTE already contains one entry, so three more make room for four. A count of 5 is the
    // smallest that overruns the block, 65535 the largest a WORD can hold.
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    CPalette palette;
    for (WORD count : {WORD{65535}, WORD{5}}) {
        SCOPED_TRACE(count);
        lp->palNumEntries = count;
        EXPECT_FALSE(palette.CreatePalette(lp, block.size()));
        EXPECT_EQ(palette.GetEntryCount(), 0);
    }
    lp->palNumEntries = 4; // the block's own entry and the three after it
    EXPECT_TRUE(palette.CreatePalette(lp, block.size()));
    EXPECT_EQ(palette.GetEntryCount(), 4);
}

TEST(CDibImageTest, SaveAndLoadGoThroughFiles)
{
    vt::testing::TempDir dir;
    CDibImage img;
    ASSERT_TRUE(img.Create(3, 2, 8, Greys(256), PackedRows(3, 2, 8), false));
    ASSERT_TRUE(img.Save(dir.file("a.bmp").c_str()));
    CDibImage back;
    ASSERT_TRUE(back.Load(dir.file("a.bmp").c_str()));
    EXPECT_EQ(back.Width(), 3);
    // The object still holds the picture loaded just before, and a missing file must be reported
    // as a failure all the same.
    EXPECT_FALSE(back.Load(dir.file("missing.bmp").c_str()));
}

// A bitmap dialog made from a template in memory.
class BitmapDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vt::win32::DialogTemplate t;
        t.cx = 100;
        t.cy = 60;
        t.style = WS_POPUP | WS_VISIBLE;
        ASSERT_TRUE(dlg.CreateIndirect(t));
        // Template sizes are in dialog units, so the window is set to 90 x 70 pixels here; the
        // coordinates sampled in the tests rely on that size.
        dlg.SetWindowPos(nullptr, 0, 0, 90, 70, SWP_NOMOVE | SWP_NOZORDER);
    }
    void TearDown() override { dlg.DestroyWindow(); }

    // Erases the background into a canvas of the client size; the canvas's pixels.
    std::vector<COLORREF> Erase()
    {
        RECT client{};
        dlg.GetClientRect(&client);
        HDC screen = GetDC(dlg.m_hWnd);
        HDC mem = CreateCompatibleDC(screen);
        // Made from the window's DC, because a new memory DC holds a monochrome bitmap and a
        // canvas compatible with it would lose the colours.
        HBITMAP canvas = CreateCompatibleBitmap(screen, client.right, client.bottom);
        HGDIOBJ old = SelectObject(mem, canvas);
        RECT all = client;
        // Starts from a known colour, so a pixel that the dialog leaves unpainted reads back as
        // black.
        FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ::SendMessage(dlg.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0);
        std::vector<COLORREF> out;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                out.push_back(GetPixel(mem, x, y));
        // Remembered for At(), which needs the row length of the canvas last erased.
        width = client.right;
        // The canvas must leave the DC before it is deleted; GDI does not delete a bitmap that is
        // still selected.
        SelectObject(mem, old);
        DeleteObject(canvas);
        DeleteDC(mem);
        ReleaseDC(dlg.m_hWnd, screen);
        return out;
    }
    // Pixels are stored row by row from the top: in a canvas 90 wide, (5, 5) is element 5 * 90 + 5
    // = 455. Valid only after Erase() has set the width.
    COLORREF At(const std::vector<COLORREF>& px, int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }

    CBitmapDialog dlg;
    int width = 0;
};

TEST_F(BitmapDialogTest, AColourFillsTheBackgroundAndASecondColourReplacesTheBrush)
{
    EXPECT_TRUE(dlg.SetBackgroundColour(RGB(10, 20, 30)));
    EXPECT_EQ(At(Erase(), 5, 5), RGB(10, 20, 30));
    EXPECT_TRUE(dlg.SetBackgroundColour(RGB(200, 100, 0)));
    EXPECT_NE(dlg.m_brush.GetSafeHandle(), nullptr);
    const auto px = Erase();
    EXPECT_EQ(At(px, 0, 0), RGB(200, 100, 0));
    EXPECT_EQ(At(px, width - 1, 60), RGB(200, 100, 0));
}

TEST_F(BitmapDialogTest, TheBitmapIsTiledStretchedOrCentred)
{
    vt::testing::TempDir dir;
    // 4 x 2, 24 bits: left half red, right half blue (bottom-up rows of BGR).
    std::vector<uint8_t> bits;
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 4; ++x) {
            // Both rows are alike, so the bottom-up order does not affect the colours expected
            // below. Four pixels take 12 bytes, which needs no padding.
            const bool red = x < 2;
            bits.insert(bits.end(), {static_cast<uint8_t>(red ? 0 : 255), 0, static_cast<uint8_t>(red ? 255 : 0)});
        }
    CDibImage img;
    ASSERT_TRUE(img.Create(4, 2, 24, {}, bits, false));
    ASSERT_TRUE(img.Save(dir.file("bg.bmp").c_str()));
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), black = RGB(0, 0, 0);

    // Tiles repeat every 4 pixels across: x = 87 is column 3 of its tile and therefore blue.
    ASSERT_TRUE(dlg.SetBackgroundImage(dir.file("bg.bmp").c_str(), CBitmapDialog::Tile));
    auto px = Erase();
    EXPECT_EQ(At(px, 0, 0), red);
    EXPECT_EQ(At(px, 2, 0), blue);
    EXPECT_EQ(At(px, 4, 3), red) << "the next tile";
    EXPECT_EQ(At(px, 87, 65), blue);

    // Only the layout changes; the image loaded above stays. Stretched over 90 pixels, the colours
    // meet near x = 45, and the samples at 40 and 50 keep clear of any blending there.
    dlg.m_layout = CBitmapDialog::Stretch;
    px = Erase();
    EXPECT_EQ(At(px, 40, 30), red);
    EXPECT_EQ(At(px, 50, 30), blue);

    dlg.m_layout = CBitmapDialog::Centre;
    px = Erase();
    RECT client{};
    dlg.GetClientRect(&client);
    // In a 90 x 70 client area the picture starts at (43, 34) and its last pixel is (46, 35).
    const int left = (client.right - 4) / 2, top = (client.bottom - 2) / 2;
    EXPECT_EQ(At(px, left, top), red);
    EXPECT_EQ(At(px, left + 3, top + 1), blue);
    EXPECT_NE(At(px, 0, 0), red);
    EXPECT_NE(At(px, 0, 0), black) << "the default background was erased first";
}

// Records the non-client presses the dialog sends itself.
class DragRecorder : public CBitmapDialog {
public:
    // wParam of this message is the hit-test code. It is noted before the base class handles the
    // press, and the message is still passed on.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NCLBUTTONDOWN)
            hits.push_back(static_cast<int>(wParam));
        return CBitmapDialog::WindowProc(message, wParam, lParam);
    }
    std::vector<int> hits;
};

TEST(BitmapDialogDragTest, OnlyTheLeftButtonAloneDragsTheDialog)
{
    struct Case {
        WPARAM keys;
        bool drags;
    } cases[] = {{MK_LBUTTON, true}, {MK_LBUTTON | MK_SHIFT, false}, {MK_LBUTTON | MK_CONTROL, false},
                 {MK_RBUTTON, false}, {0, false}};
    vt::win32::DialogTemplate t;
    t.cx = 50;
    t.cy = 30;
    t.style = WS_POPUP;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // A new recorder for each case, so its list starts empty.
        DragRecorder d;
        ASSERT_TRUE(d.CreateIndirect(t));
        ::SendMessage(d.m_hWnd, WM_MOUSEMOVE, c.keys, MAKELPARAM(5, 5));
        // Exactly one caption press is expected, as that is how the dialog asks the system to move
        // it by its client area.
        EXPECT_EQ(d.hits, c.drags ? std::vector<int>{HTCAPTION} : std::vector<int>{});
        d.DestroyWindow();
    }
}

TEST(BitmapDialogDragTest, ALeftDragMovesTheDialogByThePointersTravelUntilTheRelease)
{
    struct Case {
        const char* name;
        UINT press, release;
        POINT moved;
    } cases[] = {
        {"left button", WM_LBUTTONDOWN, WM_LBUTTONUP, {30, 20}},
        {"right button", WM_RBUTTONDOWN, WM_RBUTTONUP, {0, 0}},
    };
    vt::win32::DialogTemplate t;
    t.cx = 50;
    t.cy = 30;
    t.style = WS_POPUP | WS_VISIBLE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::win32::test::AdvanceClock(1000);
        CBitmapDialog d;
        ASSERT_TRUE(d.CreateIndirect(t));
        d.SetWindowPos(nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        RECT before{};
        d.GetWindowRect(&before);
        // Pressed at (10, 10), dragged to (40, 30) and released there.
        POINT to{40, 30};
        // Turned into screen coordinates before the dialog moves: with the window at (200, 150),
        // the target is (240, 180).
        d.ClientToScreen(&to);
        vt::win32::test::MouseInput(d.m_hWnd, c.press, 10, 10);
        vt::win32::test::PumpMessages();
        vt::win32::test::MouseInput(d.m_hWnd, WM_MOUSEMOVE, 40, 30);
        vt::win32::test::PumpMessages();
        // After a left drag the window is at (230, 170), so the release falls on (10, 10) again;
        // with the right button nothing moved and it stays (40, 30).
        d.ScreenToClient(&to); // where the pointer is, seen from where the dialog is now
        vt::win32::test::MouseInput(d.m_hWnd, c.release, to.x, to.y);
        vt::win32::test::PumpMessages();
        RECT after{};
        d.GetWindowRect(&after);
        EXPECT_EQ(after.left - before.left, c.moved.x);
        EXPECT_EQ(after.top - before.top, c.moved.y);
        EXPECT_EQ(::GetCapture(), nullptr) << "the release ended the move";
        // The pointer moving on without a button leaves the dialog where it is.
        vt::win32::test::MouseInput(d.m_hWnd, WM_MOUSEMOVE, 5, 5);
        vt::win32::test::PumpMessages();
        RECT later{};
        d.GetWindowRect(&later);
        EXPECT_EQ(later.left, after.left);
        d.DestroyWindow();
    }
}

} // namespace

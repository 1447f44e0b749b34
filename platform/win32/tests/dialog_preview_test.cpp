// dialog_preview_test.cpp: a dialog template laid out in pixels through its font's base units
// and drawn with the GDI layer into a PNG that a person can look at.
#include "platform/win32/gdi.h"
#include "platform/win32/resource_script.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The statement order is also the drawing order. The combo box asks for a height of 60 units
// because that height covers its dropped list as well as the closed box.
const char* const kScript = R"(1 DIALOGEX 0, 0, 220, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Sample"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "Name:",-1,7,9,30,8
    EDITTEXT 10,40,7,100,12,ES_AUTOHSCROLL
    LTEXT "Kind:",-1,7,25,30,8
    COMBOBOX 11,40,23,100,60,CBS_DROPDOWNLIST | WS_VSCROLL
    LISTBOX 12,7,42,80,50,LBS_SORT | WS_VSCROLL
    AUTOCHECKBOX "Read-only",13,95,42,60,10
    AUTORADIOBUTTON "Metric",14,95,56,50,10,WS_GROUP
    AUTORADIOBUTTON "Imperial",15,95,68,50,10
    DEFPUSHBUTTON "OK",IDOK,110,100,50,14
    PUSHBUTTON "Cancel",IDCANCEL,163,100,50,14
END
)";

// Fills first and outlines second, because the one-pixel edge lies inside the same rectangle and a
// later fill would cover it. Colours are COLORREFs with blue in the high byte: 0xD77800 is blue
// 0xD7, green 0x78, red 0.
void Frame(HDC dc, RECT r, COLORREF fill)
{
    HBRUSH b = CreateSolidBrush(fill);
    FillRect(dc, &r, b);
    DeleteObject(b);
    HBRUSH edge = CreateSolidBrush(0x7A7A7A);
    FrameRect(dc, &r, edge);
    DeleteObject(edge);
}

} // namespace

TEST(DialogPreview, ATemplateIsLaidOutByItsFontAndDrawn)
{
    vt::win32::ResourceScript rs;
    std::string error;
    ASSERT_TRUE(vt::win32::ParseResourceScript(kScript, nullptr, rs, error)) << error;
    // The lookup uses the number 1 that opens the script. at() throws if it is absent, so the
    // parse is asserted first.
    const vt::win32::DialogTemplate& d = rs.dialogs.at(1);

    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONT lf;
    // A negative height asks for the character height without internal leading. At 96 dpi, 8
    // points give MulDiv(8, 96, 72) = 11, so the height is -11.
    lf.lfHeight = -MulDiv(d.fontPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
    std::strncpy(lf.lfFaceName, d.fontFace.c_str(), sizeof lf.lfFaceName - 1);
    HFONT font = CreateFontIndirect(&lf);
    SelectObject(dc, font);
    SIZE abc{};
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32(dc, letters, 52, &abc);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // Average letter width rounded to the nearest pixel: the 52 letters are divided by 26, which
    // leaves twice the average, then halved with rounding. A width of 338 gives 13, then 14 / 2 =
    // 7.
    const int baseX = (abc.cx / 26 + 1) / 2, baseY = tm.tmHeight;
    EXPECT_GT(baseX, 3);
    EXPECT_GT(baseY, 8);

    RECT all{0, 0, d.cx, d.cy};
    // Converts the rectangle in place. A horizontal unit is a quarter of baseX and a vertical one
    // an eighth of baseY, so 220 units with a baseX of 6 are 330 pixels.
    vt::win32::DialogUnitsToPixels(baseX, baseY, all);
    const int caption = 22;
    HDC screen = GetDC(nullptr); // a colour bitmap: the memory DC's own is monochrome
    HBITMAP bmp = CreateCompatibleBitmap(screen, all.right, all.bottom + caption);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(dc);
    SelectObject(mem, bmp);
    SelectObject(mem, font);
    SetBkMode(mem, TRANSPARENT);
    RECT bar{0, 0, all.right, caption};
    Frame(mem, bar, 0xD77800);
    SetTextColor(mem, 0xFFFFFF);
    RECT title{6, 0, all.right, caption};
    DrawText(mem, d.caption.c_str(), -1, &title, DT_SINGLELINE | DT_VCENTER);
    RECT face{0, caption, all.right, all.bottom + caption};
    Frame(mem, face, 0xF0F0F0);
    SetTextColor(mem, 0);
    for (const vt::win32::DialogItem& it : d.items) {
        RECT r{it.x, it.y, it.x + it.cx, it.y + it.cy};
        vt::win32::DialogUnitsToPixels(baseX, baseY, r);
        // The caption height is already in pixels, so it is added only after the conversion from
        // dialog units.
        OffsetRect(&r, 0, caption);
        // The low four bits of a button's style hold its type: 0 is a push button and 1 the
        // default push button.
        const uint32_t kind = it.style & 0xF;
        if (it.className == "EDIT") {
            Frame(mem, r, 0xFFFFFF);
        } else if (it.className == "COMBOBOX") {
            // Only the closed box is drawn, so the template's height, which includes the list,
            // gives way to one text line plus 8 pixels.
            r.bottom = r.top + baseY + 8;
            Frame(mem, r, 0xFFFFFF);
            // The arrow cell is as wide as the box is high, which makes it a square at the right
            // edge.
            RECT arrow{r.right - (r.bottom - r.top), r.top, r.right, r.bottom};
            Frame(mem, arrow, 0xE1E1E1);
            RECT glyph = arrow;
            DrawText(mem, "v", 1, &glyph, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        } else if (it.className == "LISTBOX") {
            Frame(mem, r, 0xFFFFFF);
        } else if (it.className == "BUTTON" && (kind == 0 || kind == 1)) {
            Frame(mem, r, 0xE1E1E1);
            if (kind == 1) {
                RECT inner = r;
                InflateRect(&inner, -1, -1);
                HBRUSH blue = CreateSolidBrush(0xD77800);
                FrameRect(mem, &inner, blue);
                DeleteObject(blue);
            }
            DrawText(mem, it.text.c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        } else if (it.className == "BUTTON") {
            // The square leaves one pixel free above and below, so a 16 pixel row gets a box of
            // 14.
            const int box = r.bottom - r.top - 2;
            RECT check{r.left, r.top + 1, r.left + box, r.top + 1 + box};
            Frame(mem, check, 0xFFFFFF);
            RECT label{check.right + 4, r.top, r.right, r.bottom};
            DrawText(mem, it.text.c_str(), -1, &label, DT_SINGLELINE | DT_VCENTER);
        } else {
            // The low two bits of a static's style give its alignment. The value 2 is SS_RIGHT and
            // equals DT_RIGHT.
            DrawText(mem, it.text.c_str(), -1, &r, (it.style & 3) == 2 ? 2u : 0u);
        }
    }
    vt::testing::TempDir dir;
    const std::string png = dir.path() + "/sample-dialog.png";
    EXPECT_TRUE(vt::win32::SaveBitmapPng(bmp, png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    // Setting the variable to a path keeps a copy outside the temporary directory. Overwriting
    // lets repeated runs use the same path.
    if (const char* keep = std::getenv("VT_KEEP_PNG"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
    // The contexts go first because the bitmap and the font are still selected into them, and a
    // selected object must not be deleted.
    DeleteDC(mem);
    DeleteDC(dc);
    DeleteObject(bmp);
    DeleteObject(font);
}

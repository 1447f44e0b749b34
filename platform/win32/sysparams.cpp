// sysparams.cpp: the screen's metrics (fixed, or a real display's size), the classic system colours, wheel lines and work
// area, and the screen dpi.
#include "platform/win32/error.h"
#include "platform/win32/sysparams.h"

#include <atomic>

namespace {

// Answers Win32-style queries about the screen from a few process-wide atomics, which the setters
// replace and the queries read without a lock. The screen size feeds the metrics, the work area
// and ScreenSize, so one SetScreenSize call changes the answers of them all. The remaining metrics
// and the colours are constants, and the dpi does not scale them.
std::atomic<int> g_dpi{96};
std::atomic<UINT> g_wheelLines{3};
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 1024;
// Taken off the height in SM_CYFULLSCREEN, SM_CYMAXIMIZED and SPI_GETWORKAREA, so a change here
// keeps the three in step.
constexpr int kTaskBar = 40;
std::atomic<int> g_screenWidth{kDefaultWidth};
std::atomic<int> g_screenHeight{kDefaultHeight};

} // namespace

int GetSystemMetrics(int index)
{
    const int width = g_screenWidth.load(), height = g_screenHeight.load();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return width;
    case SM_CYSCREEN:
        return height;
    case SM_CYFULLSCREEN:
        // The 23 is the caption height that SM_CYCAPTION answers: 1024 - 40 - 23 = 961 on the
        // default screen. Change both together.
        return height - kTaskBar - 23;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 20;
    case SM_CXMIN:
        return 136;
    case SM_CYMIN:
        return 39;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXMINTRACK:
        return 136;
    case SM_CYMINTRACK:
        return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXMAXIMIZED:
        // The 8 is the 4-pixel SM_CXFRAME on both sides, so a maximised window is wider than the
        // screen: 1280 + 8 = 1288.
        return width + 8;
    case SM_CYMAXIMIZED:
        return height - kTaskBar + 8;
    case SM_CMONITORS:
        return 1;
    default:
        return 0;
    }
}

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_SCROLLBAR:
        return RGB(200, 200, 200);
    case COLOR_BACKGROUND:
        return RGB(0, 78, 152);
    case COLOR_ACTIVECAPTION:
        return RGB(153, 180, 209);
    case COLOR_INACTIVECAPTION:
        return RGB(191, 205, 219);
    case COLOR_MENU:
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
        return RGB(100, 100, 100);
    case COLOR_MENUTEXT:
    case COLOR_WINDOWTEXT:
    case COLOR_CAPTIONTEXT:
    case COLOR_BTNTEXT:
    case COLOR_INACTIVECAPTIONTEXT:
    case COLOR_INFOTEXT:
        return RGB(0, 0, 0);
    case COLOR_ACTIVEBORDER:
        return RGB(180, 180, 180);
    case COLOR_INACTIVEBORDER:
        return RGB(244, 247, 252);
    case COLOR_APPWORKSPACE:
        return RGB(171, 171, 171);
    case COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    case COLOR_3DDKSHADOW:
        return RGB(105, 105, 105);
    case COLOR_3DLIGHT:
        return RGB(227, 227, 227);
    case COLOR_INFOBK:
        return RGB(255, 255, 225);
    case COLOR_HOTLIGHT:
        return RGB(0, 102, 204);
    default:
        // Equals RGB(0, 0, 0), so a caller cannot tell an unknown index from a black colour such
        // as COLOR_BTNTEXT.
        return 0;
    }
}

// A case that cannot answer breaks out of the switch to the shared failure at the end. The last
// parameter is ignored, so the SPIF_ flags change nothing.
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT)
{
    switch (action) {
    case SPI_GETWHEELSCROLLLINES:
        if (!pvParam)
            break;
        *static_cast<UINT*>(pvParam) = g_wheelLines.load();
        return TRUE;
    case SPI_SETWHEELSCROLLLINES:
        // Stored without a range check, so 0 and WHEEL_PAGESCROLL come back from the getter just
        // as they were set.
        g_wheelLines.store(uiParam);
        return TRUE;
    // On the default screen this gives {0, 0, 1280, 984}, since 1024 - 40 = 984.
    case SPI_GETWORKAREA:
        if (!pvParam)
            break;
        *static_cast<RECT*>(pvParam) = RECT{0, 0, g_screenWidth.load(), g_screenHeight.load() - kTaskBar};
        return TRUE;
    default:
        break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

namespace vt::win32 {

int ScreenDpi() { return g_dpi.load(); }
// Zero or a negative dpi restores 96, so ScreenDpi never answers less than 1.
void SetScreenDpi(int dpi) { g_dpi.store(dpi > 0 ? dpi : 96); }
SIZE ScreenSize() { return SIZE{g_screenWidth.load(), g_screenHeight.load()}; }
void SetScreenSize(SIZE size)
{
    // Both sides must be positive or both fall back: {1920, 0} gives 1280 x 1024, not 1920 x 1024.
    const bool given = size.cx > 0 && size.cy > 0;
    g_screenWidth.store(given ? static_cast<int>(size.cx) : kDefaultWidth);
    g_screenHeight.store(given ? static_cast<int>(size.cy) : kDefaultHeight);
}

} // namespace vt::win32

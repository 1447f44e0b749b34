// sysparams.h: system metrics, system colours and the SystemParametersInfo values of the
// one fixed screen (1280 x 1024 at 96 dots per inch unless a test changes the dpi).
//
// Error contract: GetSystemMetrics answers 0 for an index it does not know; GetSysColor
// answers 0 (black) for one; SystemParametersInfo answers FALSE for an action it does not
// offer (ERROR_INVALID_PARAMETER), leaving the out-parameter untouched.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CMONITORS 80

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

#define SPI_GETWORKAREA 0x0030u
#define SPI_GETWHEELSCROLLLINES 0x0068u
#define SPI_SETWHEELSCROLLLINES 0x0069u
#define SPI_GETNONCLIENTMETRICS 0x0029u
#define SPIF_UPDATEINIFILE 0x0001u
#define SPIF_SENDCHANGE 0x0002u
#define WHEEL_PAGESCROLL (static_cast<UINT>(-1))

int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
// A stock brush of the system colour (never deleted).
HBRUSH GetSysColorBrush(int index);
// SPI_GETWHEELSCROLLLINES (UINT*), SPI_SETWHEELSCROLLLINES (value in `uiParam`),
// SPI_GETWORKAREA (RECT*: the screen less a 40-pixel task bar at the bottom).
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni);
#define SystemParametersInfoA SystemParametersInfo

namespace vt::win32 {

// The screen's dots per inch (LOGPIXELSX and LOGPIXELSY); 96 unless set.
int ScreenDpi();
void SetScreenDpi(int dpi);
// The screen size in pixels: 1280 x 1024 on the headless display, the real screen's size while
// an X11 display is open (which sets it; a size without width or height goes back to 1280 x
// 1024). SM_CXSCREEN, SM_CYSCREEN, the maximised size and the work area follow it.
SIZE ScreenSize();
void SetScreenSize(SIZE size);

} // namespace vt::win32

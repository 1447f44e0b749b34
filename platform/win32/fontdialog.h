// fontdialog.h: the font dialog (ChooseFont), asked through the user-interface layer.
//
// The dialog is the UI backend's: scripted in tests, cancelled by backends without one. It
// opens on the LOGFONT given with CF_INITTOLOGFONTSTRUCT; on OK the LOGFONT receives the face,
// the height for the screen's dots per inch, the weight, italic and underline chosen, and
// iPointSize the size in tenths of a point. Hooks (CF_ENABLEHOOK) are not called: there is no
// dialog window of our own to hand them.
//
// Error contract: ChooseFont answers FALSE for a cancel (CommDlgExtendedError 0) and for a
// block without its LOGFONT (CDERR_INITIALIZATION); the LOGFONT is untouched then.
#pragma once

#include "platform/win32/commdlg.h"
#include "platform/win32/gdi.h"
#include "platform/win32/types.h"

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_ENABLEHOOK 0x00000008
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100
#define CF_FORCEFONTEXIST 0x00010000

typedef UINT_PTR (*LPCFHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONT {
    DWORD lStructSize = sizeof(CHOOSEFONT);
    HWND hwndOwner = nullptr;
    HDC hDC = nullptr;
    LOGFONT* lpLogFont = nullptr;
    INT iPointSize = 0; // tenths of a point
    DWORD Flags = 0;
    COLORREF rgbColors = 0;
    LPARAM lCustData = 0;
    LPCFHOOKPROC lpfnHook = nullptr;
};
typedef CHOOSEFONT CHOOSEFONTA;
typedef CHOOSEFONT* LPCHOOSEFONT;

BOOL ChooseFont(CHOOSEFONT* cf);
#define ChooseFontA ChooseFont

// fontdialog.cpp: ChooseFont over the UI backend's font dialog (see fontdialog.h).
#include "platform/win32/fontdialog.h"

#include "platform/win32/sysparams.h"
#include "platform/win32/ui_backend.h"

#include <cstring>

namespace {

// The size the dialog opens on, in tenths of a point: a LOGFONT height on the screen rounded to
// the nearest whole point, as the dialog lists sizes (a cell height counts as the character's).
int PointTenths(LONG height)
{
    int dpi = vt::win32::ScreenDpi();
    LONG h = height < 0 ? -height : height;
    return dpi > 0 ? static_cast<int>((h * 72 + dpi / 2) / dpi) * 10 : 0;
}

} // namespace

BOOL ChooseFont(CHOOSEFONT* cf)
{
    if (!cf || !cf->lpLogFont) {
        vt::win32::SetCommDlgError(CDERR_INITIALIZATION);
        return FALSE;
    }
    vt::win32::SetCommDlgError(0);
    vt::win32::FontDialogRequest request;
    request.flags = cf->Flags;
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
        const LOGFONT& lf = *cf->lpLogFont;
        request.face.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
        request.pointSize = PointTenths(lf.lfHeight);
        request.bold = lf.lfWeight >= FW_BOLD;
        request.italic = lf.lfItalic != 0;
        request.underline = lf.lfUnderline != 0;
    }
    vt::win32::FontDialogRequest chosen;
    if (!vt::win32::CurrentUiBackend().fontDialog(request, chosen) || chosen.pointSize <= 0)
        return FALSE;
    LOGFONT& lf = *cf->lpLogFont;
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::strncpy(lf.lfFaceName, chosen.face.c_str(), LF_FACESIZE - 1);
    lf.lfHeight = -static_cast<LONG>((chosen.pointSize * vt::win32::ScreenDpi() + 360) / 720);
    lf.lfWidth = 0;
    lf.lfWeight = chosen.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = chosen.italic ? 1 : 0;
    lf.lfUnderline = chosen.underline ? 1 : 0;
    cf->iPointSize = chosen.pointSize;
    return TRUE;
}

// CBitmap.cpp: bitmaps loaded from the BITMAP resources of the current resource module.
#include "platform/mfc/CGdiObject.h"

#include "platform/win32/gdi.h"
#include "platform/win32/resources.h"

BOOL CBitmap::LoadBitmap(UINT id)
{
    std::string path;
    if (!vt::win32::FindResourceBitmap(AfxGetResourceHandle(), id, path))
        return FALSE;
    HBITMAP bitmap = vt::win32::LoadPngBitmap(path);
    if (!bitmap)
        return FALSE;
    return Attach(bitmap);
}

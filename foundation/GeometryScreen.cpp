// GeometryScreen.cpp: the geometry function that asks the screen: keeping a window on the
// work area.
#include "foundation/Geometry.h"

#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

void KeepOnWorkArea(POINT* pos, int width, int height)
{
    RECT area;
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0))
        GetWindowRect(GetDesktopWindow(), &area);
    if (pos->x + width > area.right)
        pos->x = area.right - width;
    if (pos->x < 0)
        pos->x = 0;
    if (pos->y + height > area.bottom)
        pos->y = area.bottom - height;
    if (pos->y < 0)
        pos->y = 0;
}

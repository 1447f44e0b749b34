// CRDCFlkFree.cpp: the off-screen DC (see CRDCFlkFree.h). The GDI layer draws in device units
// (one logical unit is one pixel): the window origin is all there is of the target's mapping
// to carry over.
#include "foundation/CRDCFlkFree.h"

CRDCFlkFree::CRDCFlkFree(CDC* targetDc, const RECT* givenArea, CBitmap* keep) : target(targetDc)
{
    if (givenArea)
        area = *givenArea;
    else
        target->GetClipBox(&area);
    offScreen = !target->IsPrinting();
    if (offScreen) {
        POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
        target->LPtoDP(corners, 2);
        const int cx = corners[1].x - corners[0].x, cy = corners[1].y - corners[0].y;
        CBitmap* surface = keep ? keep : &bitmap;
        bool ready = false;
        if (surface->m_hObject) {
            BITMAP bm{};
            ready = surface->GetBitmap(&bm) && bm.bmWidth == cx && bm.bmHeight == cy && bm.bmBitsPixel == 32;
            if (!ready)
                surface->DeleteObject();
        }
        if (CreateCompatibleDC(target) && (ready || surface->CreateCompatibleBitmap(target, cx, cy))) {
            oldBitmap = SelectObject(surface);
            SetWindowOrg(area.left, area.top);
        } else {
            // No surface to be had (an empty area, no memory): draw on the target itself
            // rather than lose the drawing.
            DeleteDC();
            offScreen = FALSE;
        }
    }
    if (!offScreen) {
        Attach(target->m_hDC);
        m_bPrinting = target->IsPrinting();
    }
    COLORREF background = target->GetBkColor();
    FillSolidRect(&area, background);
    SetBkColor(background);
}

CRDCFlkFree::~CRDCFlkFree()
{
    if (offScreen) {
        target->BitBlt(area.left, area.top, area.right - area.left, area.bottom - area.top, this, area.left, area.top,
                       SRCCOPY);
        SelectObject(oldBitmap);
    } else {
        Detach(); // the target's handle: not ours to release
    }
}

// CRDCFlkFree.h: an off-screen DC that a window paints through, so that the whole repaint
// reaches the screen in one copy without flicker. On a printing DC it draws straight to the
// page.
#pragma once

#include "platform/mfc/CDC.h"

class CRDCFlkFree : public CDC {
public:
    // Draws into a surface of the area (logical units of the target; null: the target's clip
    // box), filled with the target's background colour, in the target's logical coordinates.
    // keep (may be null): a bitmap that a window keeps between its paints on its own DC; it is
    // the surface when it has the area's size, else it is made again at that size, so that a
    // repaint does not allocate and clear a new window-sized surface each time.
    CRDCFlkFree(CDC* target, const RECT* area = nullptr, CBitmap* keep = nullptr);
    // Copies the area to the target at the same place (off screen only).
    ~CRDCFlkFree() override;
    CRDCFlkFree(const CRDCFlkFree&) = delete;
    CRDCFlkFree& operator=(const CRDCFlkFree&) = delete;

private:
    CBitmap bitmap;                // the off-screen surface
    CBitmap* oldBitmap = nullptr;  // selected before it
    CDC* target;                   // not owned
    RECT area{};
    BOOL offScreen = FALSE;
};

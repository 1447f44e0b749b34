// imagelist_drag.cpp: the drag image of image lists: one image shown over a locked window,
// the window's pixels under it kept in a bitmap and put back as it moves or hides.
#include "platform/win32/imagelist.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

namespace {

// Runs the one drag image of the process. Show saves the window's pixels and draws the image over
// them, and Hide puts them back. Each change of place or window hides first, changes the state,
// then shows again, because Hide relies on the old window and position. BeginDrag comes first,
// DragEnter supplies the window, and EndDrag resets the shared state.
struct DragState {
    bool dragging = false;
    HIMAGELIST list = nullptr;
    int index = 0;
    POINT hotspot;
    HWND lock = nullptr;
    POINT at;           // the hot spot's point in the locked window
    bool shown = false; // the image is on the window now
    HBITMAP under = nullptr;
    POINT underAt; // where the kept pixels came from
    int cx = 0, cy = 0;
};

DragState& State()
{
    static DragState state;
    return state;
}

void Hide(DragState& s)
{
    if (!s.shown)
        return;
    s.shown = false;
    if (!s.under)
        return;
    // If the window is gone there is nothing to restore, but the bitmap is still freed below.
    if (IsWindow(s.lock)) {
        HDC dc = GetDC(s.lock);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, s.under);
        BitBlt(dc, s.underAt.x, s.underAt.y, s.cx, s.cy, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        ReleaseDC(s.lock, dc);
    }
    DeleteObject(s.under);
    s.under = nullptr;
}

void Show(DragState& s)
{
    // Showing twice would save the drag image itself as background. The size query also rejects a
    // list that has been destroyed.
    if (s.shown || !s.lock || !IsWindow(s.lock) || !ImageList_GetIconSize(s.list, &s.cx, &s.cy))
        return;
    // With the hot spot (8, 8) at point (100, 80), the image's corner is (92, 72).
    s.underAt = {s.at.x - s.hotspot.x, s.at.y - s.hotspot.y};
    HDC dc = GetDC(s.lock);
    s.under = CreateCompatibleBitmap(dc, s.cx, s.cy);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, s.under);
    // The copy has to come before the draw, or the image would be saved with it.
    BitBlt(mem, 0, 0, s.cx, s.cy, dc, s.underAt.x, s.underAt.y, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    ImageList_Draw(s.list, s.index, dc, s.underAt.x, s.underAt.y, ILD_TRANSPARENT);
    ReleaseDC(s.lock, dc);
    s.shown = true;
}

} // namespace

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dxHotspot, int dyHotspot)
{
    // A bad list counts 0 images, so it fails here too, and a drag already running is left alone.
    if (index < 0 || index >= ImageList_GetImageCount(list))
        return FALSE;
    ImageList_EndDrag();
    DragState& s = State();
    s.dragging = true;
    s.list = list;
    s.index = index;
    s.hotspot = {dxHotspot, dyHotspot};
    return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y)
{
    DragState& s = State();
    if (!s.dragging)
        return FALSE;
    Hide(s);
    s.lock = lock;
    s.at = {x, y};
    Show(s);
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    DragState& s = State();
    if (!s.dragging)
        return FALSE;
    // An image hidden by DragShowNolock stays hidden while it moves; only its point is updated.
    const bool wasShown = s.shown;
    Hide(s);
    s.at = {x, y};
    if (wasShown)
        Show(s);
    return TRUE;
}

BOOL ImageList_DragLeave(HWND)
{
    DragState& s = State();
    if (!s.dragging)
        return FALSE;
    Hide(s);
    s.lock = nullptr;
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show)
{
    DragState& s = State();
    if (!s.dragging)
        return FALSE;
    if (show)
        Show(s);
    else
        Hide(s);
    return TRUE;
}

void ImageList_EndDrag()
{
    DragState& s = State();
    // The reset would lose the kept bitmap, so Hide restores and frees it first.
    Hide(s);
    s = DragState{};
}

BOOL ImageList_SetDragCursorImage(HIMAGELIST list, int index, int, int)
{
    return index >= 0 && index < ImageList_GetImageCount(list) ? TRUE : FALSE;
}

HIMAGELIST ImageList_GetDragImage(POINT* point, POINT* hotspot)
{
    const DragState& s = State();
    if (!s.dragging)
        return nullptr;
    if (point)
        *point = s.at;
    if (hotspot)
        *hotspot = s.hotspot;
    return s.list;
}

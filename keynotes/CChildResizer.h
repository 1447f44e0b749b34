// CChildResizer.h: moves and sizes the child windows of a window when that window is resized,
// each child by its anchors: 1 keeps the child's size, 2 keeps its near edge (left or top)
// where it was, 4 makes its far edge (right or bottom) follow the parent's growth; no flag
// scales the child with the parent. Used by Notarbor's keynote window and Plansmith's keynote
// dialog.
#pragma once

#include <vector>

#include "platform/mfc/CWnd.h"

class CChildResizer {
public:
    enum : UINT { kKeepSize = 1, kKeepNear = 2, kFollowFar = 4 };

    // Remembers the parent's window rectangle and every child's rectangle (parent client
    // coordinates), without anchors. A parent that is not a window: nothing is remembered.
    void Attach(CWnd* parent);
    // Sets the anchors of the child with that dialog id; FALSE when there is none.
    BOOL SetAnchors(int id, UINT horizontal, UINT vertical);
    // Moves every remembered child for the parent's present size.
    void Resize();

private:
    struct Entry {
        HWND child;
        RECT rect; // at attach time, in the parent's client coordinates
        UINT horizontal = 0;
        UINT vertical = 0;
    };
    HWND m_parent = nullptr;
    RECT m_parentRect{0, 0, 0, 0};
    std::vector<Entry> m_entries;
};

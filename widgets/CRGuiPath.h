// CRGuiPath.h: the position of a widget in a tree as its root and up to 15 child indices (the
// first -1 ends the path). Index 1 may instead mark the before-first or after-last state of a
// walk. Copied by value; Step walks the tree in pre-order (a container before its children).
#pragma once

#include "widgets/RGuiDefs.h"

#include "platform/win32/types.h"

class CRGui;
class CRGuiCont;
class CRGuiRoot;

class CRGuiPath {
public:
    enum { BEFORE_FIRST = -2, AFTER_LAST = -3 };
    // Step operations.
    enum { STEP_BEGIN = 0, STEP_TOP = 1, STEP_NEXT = 2, STEP_PREV = 3, STEP_LAST = 4, STEP_END = 5 };

    CRGuiPath() { Clear(); }
    // Points at the container part of a root.
    explicit CRGuiPath(CRGuiCont* rootPart);

    void Clear();
    void SetBegin(CRGuiRoot* root = nullptr);
    void SetEnd(CRGuiRoot* root = nullptr);
    // The indices of the widget and its ancestors; FALSE (path cleared) for a widget deeper
    // than 15 levels or without a root, which no path can name.
    BOOL Set(CRGui* widget);
    CRGui* GetWidget() const;
    // The widget at depth 1..15 when the path is that deep; a negative depth gives the root's
    // container part; null in the before-first and after-last states and for depth 0.
    CRGui* GetAncestor(int depth) const;
    CRGui* Step(int op);
    // The number of indices (0: the container part); -1 in the before-first/after-last states.
    int Depth() const;
    int Index(int depth) const { return depth >= 1 && depth <= RGUI_MAX_LEVEL ? m_idx[depth - 1] : -1; }

    CRGuiRoot* m_root = nullptr;

private:
    CRGuiCont* Top() const;
    void SetIndicesFrom(CRGui* w); // w under m_root; assumes depth fits
    int m_idx[RGUI_MAX_LEVEL];
};

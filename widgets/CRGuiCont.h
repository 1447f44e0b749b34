// CRGuiCont.h: the widget that owns other widgets. It keeps its children with their offsets,
// draws those that meet the clip rectangle, routes mouse and drag events to the topmost child
// under the point, passes focus changes, refreshes and visitors down, and tracks whether the
// focus lies inside it.
#pragma once

#include "widgets/CRGui.h"

#include "platform/mfc/CArray.h"

// One child record: the child's offset from the container's position, and the child (owned).
struct CRGuiMem {
    int x = 0;
    int y = 0;
    CRGui* child = nullptr;
};

class CRGuiCont : public CRGui {
public:
    CRGuiCont() = default;
    // Deletes every child.
    ~CRGuiCont() override;

    // Draws the children as cells of one row over the container's full height, filling the
    // part of each cell outside its child with the field background.
    virtual void DrawAsRow(const RECT* clip);
    // Appends a child (offsets 0, 0) and takes it over.
    virtual void Add(CRGui* child);
    // The children's Accept in index order, stopping once the visitor's stop flag is set.
    virtual void VisitChildren(CRGuiVisitor* v);

    // Inserts at i (clamped to 0 .. count) and renumbers the children after it.
    void InsertAt(int i, CRGui* child);
    // Deletes child i and renumbers the children after it; nothing for a bad index. The root
    // first forgets the focus, pending focus, mouse handler and drop list inside the child.
    void RemoveAt(int i);
    // Deletes every child, the last first.
    void RemoveAll();
    // Child i; null for a bad index.
    CRGui* GetChild(int i) const;
    CRGuiMem* GetMem(int i) const;
    int GetCount() const { return static_cast<int>(m_children.GetSize()); }
    // The last child whose record rectangle holds the root client point, with the point
    // relative to that child's origin; -1 when none.
    int FindChildAt(int x, int y, POINT* local = nullptr) const;

    void Draw(const RECT* clip) override;
    BOOL IsContainer() override;
    void SetPos(int x, int y) override;
    UINT GetDrawState() override;
    void SetLevel(int level) override;
    BOOL OnDrag(int event, int x, int y) override;
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    BOOL Refresh(int flags) override;
    void Accept(CRGuiVisitor* v) override;

    BOOL m_focusWithin = FALSE;
    BOOL m_childrenUnframed = FALSE; // lists and grids: children draw no frame of their own
    CTypedPtrArray<CPtrArray, CRGuiMem*> m_children;

protected:
    // Whether the child record rectangle meets the clip rectangle and is not empty.
    static BOOL MeetsClip(const RECT& r, const RECT* clip);
    void DeleteChild(CRGuiMem* mem);
};

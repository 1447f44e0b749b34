// CRGuiCont.cpp: child records, hit testing in index order (the last child is topmost),
// drawing of the children that meet the clip rectangle, and removal that first lets the root
// forget what lies in the removed subtree.
#include "widgets/CRGuiCont.h"

#include "widgets/CRGuiPath.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVisitor.h"

#if defined(_DEBUG)
#include <cassert>
#define VT_WIDGET_ASSERT(x) assert(x)
#else
#define VT_WIDGET_ASSERT(x) ((void)0)
#endif

// The children are deleted through the root when one is set, so the root must still be alive while
// a container with children is destroyed.
CRGuiCont::~CRGuiCont()
{
    RemoveAll();
}

void CRGuiCont::Add(CRGui* child)
{
    if (!child)
        return;
    CRGuiMem* mem = new CRGuiMem;
    mem->child = child;
    const int index = static_cast<int>(m_children.Add(mem));
    child->SetParent(this, index);
}

void CRGuiCont::InsertAt(int i, CRGui* child)
{
    // A null child is ignored, so each record in m_children holds a real child and the loops here
    // can use it without a test.
    if (!child)
        return;
    // Debug builds stop on a bad index; release builds clamp it, so the child is still taken over
    // and does not leak.
    VT_WIDGET_ASSERT(i >= 0 && i <= GetCount());
    if (i < 0)
        i = 0;
    if (i > GetCount())
        i = GetCount();
    CRGuiMem* mem = new CRGuiMem;
    mem->child = child;
    m_children.InsertAt(i, mem);
    // Starts at i itself, so one loop gives the new child its parent and the shifted ones their
    // new index. Inserting at 1 into three children numbers 1, 2 and 3.
    for (int j = i; j < GetCount(); ++j)
        m_children[j]->child->SetParent(this, j);
}

// Expects a record already taken out of m_children. The root has to forget the subtree while the
// child still exists, otherwise it would keep pointers to deleted widgets.
void CRGuiCont::DeleteChild(CRGuiMem* mem)
{
    if (m_root)
        m_root->ForgetSubtree(mem->child);
    delete mem->child;
    delete mem;
}

void CRGuiCont::RemoveAt(int i)
{
    VT_WIDGET_ASSERT(i >= 0 && i < GetCount());
    if (i < 0 || i >= GetCount())
        return;
    CRGuiMem* mem = m_children[i];
    // Unlinked before the delete, so whatever the root does while forgetting the child finds an
    // array without it.
    m_children.RemoveAt(i);
    DeleteChild(mem);
    // Parent and level stay as they were, so only the index is corrected.
    for (int j = i; j < GetCount(); ++j)
        m_children[j]->child->m_index = j;
}

void CRGuiCont::RemoveAll()
{
    // Taking the last record each time means that no remaining child needs a new index.
    while (GetCount() > 0) {
        const int last = GetCount() - 1;
        CRGuiMem* mem = m_children[last];
        m_children.RemoveAt(last);
        DeleteChild(mem);
    }
}

CRGui* CRGuiCont::GetChild(int i) const
{
    VT_WIDGET_ASSERT(i >= 0 && i < GetCount());
    return i >= 0 && i < GetCount() ? m_children[i]->child : nullptr;
}

CRGuiMem* CRGuiCont::GetMem(int i) const
{
    return i >= 0 && i < GetCount() ? m_children[i] : nullptr;
}

int CRGuiCont::FindChildAt(int x, int y, POINT* local) const
{
    for (int i = GetCount() - 1; i >= 0; --i) {
        const CRGuiMem* mem = m_children[i];
        // Uses the record offsets set by layout, not the child's own position. The right and
        // bottom edges are outside: a child at left 10 with width 20 takes x from 10 to 29.
        const int left = m_x + mem->x, top = m_y + mem->y;
        if (x >= left && x < left + mem->child->m_cx && y >= top && y < top + mem->child->m_cy) {
            if (local) {
                local->x = x - left;
                local->y = y - top;
            }
            return i;
        }
    }
    return -1;
}

BOOL CRGuiCont::MeetsClip(const RECT& r, const RECT* clip)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return FALSE;
    if (!clip)
        return TRUE;
    // Touching counts at the top, bottom and left of the clip but not at its right: a bottom of 20
    // meets a clip top of 20, while a left of 50 misses a clip right of 50. The scrolling
    // container draws a line at a child's bottom, which is still inside the band in that first
    // case.
    return r.top <= clip->bottom && r.bottom >= clip->top && r.left < clip->right && r.right >= clip->left;
}

void CRGuiCont::Draw(const RECT* clip)
{
    for (int i = 0; i < GetCount(); ++i) {
        CRGui* child = m_children[i]->child;
        RECT r;
        child->GetRect(&r);
        if (MeetsClip(r, clip))
            child->Draw(clip);
    }
}

void CRGuiCont::DrawAsRow(const RECT* clip)
{
    if (!m_root)
        return;
    const int n = GetCount();
    int left = m_x;
    for (int i = 0; i < n; ++i) {
        CRGui* child = m_children[i]->child;
        RECT inner;
        child->GetRect(&inner);
        // The last cell runs to the container's right edge. In a container from 0 to 100 with
        // children ending at 40 and 70, the cells are 0 to 40 and 40 to 100.
        RECT cell = {left, m_y, i == n - 1 ? m_x + m_cx : inner.right, m_y + m_cy};
        m_root->FillAround(&cell, &inner);
        child->Draw(clip);
        left = inner.right;
    }
}

void CRGuiCont::VisitChildren(CRGuiVisitor* v)
{
    for (int i = 0; i < GetCount() && !v->m_stop; ++i)
        m_children[i]->child->Accept(v);
}

BOOL CRGuiCont::IsContainer() { return TRUE; }

// Turns the offsets into root client positions, so CalcSize must have set the offsets first.
void CRGuiCont::SetPos(int x, int y)
{
    m_x = x;
    m_y = y;
    for (int i = 0; i < GetCount(); ++i) {
        const CRGuiMem* mem = m_children[i];
        mem->child->SetPos(x + mem->x, y + mem->y);
    }
}

UINT CRGuiCont::GetDrawState()
{
    return CRGui::GetDrawState() | (m_focusWithin ? RGS_FOCUSWITHIN : 0u);
}

void CRGuiCont::SetLevel(int level)
{
    // A child takes its root from the parent; a widget without a parent keeps its own.
    CRGuiRoot* root = m_parent ? m_parent->m_root : m_root;
    // Stops the descent when nothing changed, which relies on the subtree having been set along
    // with this container.
    if (level == m_level && root == m_root)
        return;
    m_level = level;
    m_root = root;
    for (int i = 0; i < GetCount(); ++i)
        m_children[i]->child->SetLevel(level + 1);
}

BOOL CRGuiCont::OnDrag(int event, int x, int y)
{
    const int i = FindChildAt(x, y);
    return i >= 0 ? m_children[i]->child->OnDrag(event, x, y) : FALSE;
}

void CRGuiCont::OnFocusChange(const CRGuiPath&, const CRGuiPath& newFocus)
{
    BOOL within = FALSE;
    // At level 0 this container is the root itself, so any focused widget of that root counts.
    // Deeper down, the focus path must pass through this container at its own level.
    if (m_level == 0)
        within = newFocus.m_root && newFocus.GetWidget() && static_cast<CRGui*>(newFocus.m_root) == this;
    else
        within = newFocus.GetAncestor(m_level) == this;
    if (within != m_focusWithin) {
        m_focusWithin = within;
        Invalidate();
    }
}

BOOL CRGuiCont::OnMouse(int event, UINT flags, int x, int y)
{
    const int i = FindChildAt(x, y);
    return i >= 0 ? m_children[i]->child->OnMouse(event, flags, x, y) : FALSE;
}

BOOL CRGuiCont::Refresh(int flags)
{
    BOOL changed = FALSE;
    // No early exit: each child has to refresh even after one has reported a change.
    for (int i = 0; i < GetCount(); ++i)
        if (m_children[i]->child->Refresh(flags))
            changed = TRUE;
    return changed;
}

void CRGuiCont::Accept(CRGuiVisitor* v)
{
    if (!v)
        return;
    v->VisitCont(this);
    VisitChildren(v);
}

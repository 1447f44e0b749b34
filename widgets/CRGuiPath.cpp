// CRGuiPath.cpp: focus paths and their pre-order walk. A path never holds more than 15
// indices, so a container at depth 15 counts as a leaf for the walk.
#include "widgets/CRGuiPath.h"

#include "widgets/CRGuiRoot.h"

CRGuiPath::CRGuiPath(CRGuiCont* rootPart)
{
    Clear();
    Set(rootPart);
}

void CRGuiPath::Clear()
{
    m_root = nullptr;
    for (int& i : m_idx)
        i = -1;
}

void CRGuiPath::SetBegin(CRGuiRoot* root)
{
    // A null root keeps the current one, so Step can mark either end of a walk and still find the
    // tree afterwards.
    if (root)
        m_root = root;
    for (int& i : m_idx)
        i = -1;
    m_idx[0] = BEFORE_FIRST;
}

void CRGuiPath::SetEnd(CRGuiRoot* root)
{
    if (root)
        m_root = root;
    for (int& i : m_idx)
        i = -1;
    m_idx[0] = AFTER_LAST;
}

BOOL CRGuiPath::Set(CRGui* widget)
{
    Clear();
    // A null widget is no error: the path stays empty, without a root, and GetWidget gives null.
    if (!widget)
        return TRUE;
    if (widget->m_level > RGUI_MAX_LEVEL || widget->m_level < 0)
        return FALSE;
    CRGui* w = widget;
    // Fills the slots from the widget upwards. A widget with index 3 at level 2, in a container
    // with index 1, gives m_idx[1] = 3 and then m_idx[0] = 1.
    while (w && w->m_level > 0) {
        m_idx[w->m_level - 1] = w->m_index;
        w = w->GetParentCont();
    }
    // The climb has to end at the root itself. A detached subtree stops elsewhere, and the slots
    // filled so far are cleared again.
    if (!w || !w->GetRoot() || static_cast<CRGui*>(w->GetRoot()) != w) {
        Clear();
        return FALSE;
    }
    m_root = w->GetRoot();
    return TRUE;
}

CRGuiCont* CRGuiPath::Top() const
{
    return m_root;
}

int CRGuiPath::Depth() const
{
    if (m_idx[0] == BEFORE_FIRST || m_idx[0] == AFTER_LAST)
        return -1;
    int d = 0;
    while (d < RGUI_MAX_LEVEL && m_idx[d] >= 0)
        ++d;
    return d;
}

CRGui* CRGuiPath::GetAncestor(int depth) const
{
    if (!m_root || Depth() < 0)
        return nullptr;
    if (depth < 0)
        return Top();
    if (depth == 0 || depth > Depth())
        return nullptr;
    CRGui* w = Top();
    for (int d = 0; d < depth && w; ++d) {
        if (!w->IsContainer())
            return nullptr;
        // GetMem is asked first because the tree may have changed since the path was set; an index
        // without a child gives null.
        w = static_cast<CRGuiCont*>(w)->GetMem(m_idx[d]) ? static_cast<CRGuiCont*>(w)->GetChild(m_idx[d]) : nullptr;
    }
    return w;
}

CRGui* CRGuiPath::GetWidget() const
{
    const int d = Depth();
    if (!m_root || d < 0)
        return nullptr;
    return d == 0 ? Top() : GetAncestor(d);
}

namespace {

// Children a walk may enter: a container with children, not at the deepest level.
int EnterableCount(CRGui* w, int depth)
{
    // The depth limit also protects the array: Step writes m_idx[depth] after a nonzero count, and
    // slot 15 does not exist.
    if (!w || !w->IsContainer() || depth >= RGUI_MAX_LEVEL)
        return 0;
    return static_cast<CRGuiCont*>(w)->GetCount();
}

} // namespace

CRGui* CRGuiPath::Step(int op)
{
    switch (op) {
    case STEP_BEGIN:
        SetBegin();
        return nullptr;
    case STEP_TOP:
        for (int& i : m_idx)
            i = -1;
        return Top();
    case STEP_NEXT: {
        if (m_idx[0] == BEFORE_FIRST)
            return Step(STEP_TOP);
        if (m_idx[0] == AFTER_LAST || !m_root)
            return nullptr;
        int d = Depth();
        CRGui* w = GetWidget();
        if (!w)
            return nullptr;
        if (EnterableCount(w, d) > 0) {
            m_idx[d] = 0;
            return GetWidget();
        }
        // No children, so look for the next sibling here or further up. With path {0, 2} and three
        // children in the parent, 3 is no index; the slot is cleared and {1} is tried.
        while (d > 0) {
            CRGui* parent = d == 1 ? Top() : GetAncestor(d - 1);
            const int next = m_idx[d - 1] + 1;
            if (parent && next < static_cast<CRGuiCont*>(parent)->GetCount()) {
                m_idx[d - 1] = next;
                return GetWidget();
            }
            m_idx[d - 1] = -1;
            --d;
        }
        SetEnd();
        return nullptr;
    }
    case STEP_PREV: {
        if (m_idx[0] == AFTER_LAST)
            return Step(STEP_LAST);
        if (m_idx[0] == BEFORE_FIRST || !m_root)
            return nullptr;
        int d = Depth();
        if (d == 0) {
            SetBegin();
            return nullptr;
        }
        // A first child is preceded by its container, so dropping the last index is enough.
        if (m_idx[d - 1] == 0) {
            m_idx[d - 1] = -1;
            return GetWidget();
        }
        --m_idx[d - 1];
        CRGui* w = GetWidget();
        // The predecessor is the last widget inside the previous sibling, so go down through last
        // children. Depth is read again on each round because the path has just grown.
        while (int n = EnterableCount(w, Depth())) {
            m_idx[Depth()] = n - 1;
            w = GetWidget();
        }
        return w;
    }
    case STEP_LAST: {
        for (int& i : m_idx)
            i = -1;
        CRGui* w = Top();
        while (int n = EnterableCount(w, Depth())) {
            m_idx[Depth()] = n - 1;
            w = GetWidget();
        }
        return w;
    }
    case STEP_END:
        SetEnd();
        return nullptr;
    default:
        return nullptr;
    }
}

// CRGuiDropTarget.cpp: drag notifications dispatched to the accepting widget first, then to
// the widget under the pointer.
#include "widgets/CRGuiDropTarget.h"

#include "widgets/CRGuiRoot.h"

CRGuiDropTarget::CRGuiDropTarget(CRGuiRoot* root) : m_root(root) {}

void CRGuiDropTarget::SetResult(DROPEFFECT effect, CRGui* widget)
{
    m_result = effect;
    m_accepting = widget;
}

// IsWithin makes one call cover a whole subtree; with a stale pointer the next Dispatch would call
// OnDrag on a deleted widget.
void CRGuiDropTarget::Forget(const CRGui* w)
{
    if (m_accepting && m_accepting->IsWithin(w))
        m_accepting = nullptr;
}

DROPEFFECT CRGuiDropTarget::Dispatch(int event, CPoint point)
{
    m_result = 0;
    BOOL taken = FALSE;
    if (CRGui* w = m_accepting) {
        // Cleared before the call, so a non-null value afterwards shows that SetResult ran during
        // this OnDrag. A widget that does not accept again loses its first place, and the event
        // goes on to the root's children.
        m_accepting = nullptr;
        RECT r;
        w->GetRect(&r);
        const POINT p = {point.x, point.y};
        w->OnDrag(::PtInRect(&r, p) ? event : RGD_GONE, point.x, point.y);
        taken = m_accepting != nullptr;
    }
    // The qualified name runs the container's own dispatch, whatever the root overrides.
    if (!taken && m_root)
        m_root->CRGuiCont::OnDrag(event, point.x, point.y);
    return m_result;
}

DROPEFFECT CRGuiDropTarget::OnDragEnter(CWnd*, COleDataObject* dataObject, DWORD keyState, CPoint point)
{
    // The data object is borrowed for this one notification: widgets reach it through the member
    // during OnDrag.
    m_dataObject = dataObject;
    m_keyState = keyState;
    const DROPEFFECT result = Dispatch(RGD_ENTER, point);
    m_dataObject = nullptr;
    m_keyState = 0;
    return result;
}

DROPEFFECT CRGuiDropTarget::OnDragOver(CWnd*, COleDataObject* dataObject, DWORD keyState, CPoint point)
{
    m_dataObject = dataObject;
    m_keyState = keyState;
    const DROPEFFECT result = Dispatch(RGD_OVER, point);
    m_dataObject = nullptr;
    m_keyState = 0;
    return result;
}

void CRGuiDropTarget::OnDragLeave(CWnd*)
{
    // A leave carries no position, so (0, 0) is passed: an accepting widget not covering that
    // point hears RGD_GONE.
    Dispatch(RGD_LEAVE, CPoint(0, 0));
}

DROPEFFECT CRGuiDropTarget::OnDropEx(CWnd*, COleDataObject* dataObject, DROPEFFECT dropDefault,
                                     DROPEFFECT dropList, CPoint point)
{
    m_dataObject = dataObject;
    m_defaultEffect = dropDefault;
    m_allowed = dropList;
    const DROPEFFECT result = Dispatch(RGD_DROP, point);
    m_dataObject = nullptr;
    m_defaultEffect = 0;
    m_allowed = 0;
    m_accepting = nullptr;
    return result;
}

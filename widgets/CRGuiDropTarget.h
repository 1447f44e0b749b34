// CRGuiDropTarget.h: the drop target of a root window: it turns drag notifications over the
// root into CRGui::OnDrag calls on the widgets under the pointer. A widget accepts by calling
// SetResult during its OnDrag; it then hears the next notification first (RGD_GONE once the
// pointer has left it). Nobody accepting answers DROPEFFECT_NONE, and a drop then does
// nothing.
#pragma once

#include "platform/mfc/COleDropTarget.h"

class CRGui;
class CRGuiRoot;

class CRGuiDropTarget : public COleDropTarget {
public:
    explicit CRGuiDropTarget(CRGuiRoot* root);

    // Accepts the current notification with `effect` for `widget`.
    void SetResult(DROPEFFECT effect, CRGui* widget);
    // Forgets the accepting widget when it lies in `w` (a subtree about to be deleted).
    void Forget(const CRGui* w);

    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;

    DROPEFFECT m_result = 0;
    DROPEFFECT m_defaultEffect = 0;
    DROPEFFECT m_allowed = 0;
    DWORD m_keyState = 0;
    COleDataObject* m_dataObject = nullptr;
    CRGui* m_accepting = nullptr;
    CRGuiRoot* m_root;

private:
    DROPEFFECT Dispatch(int event, CPoint point);
};

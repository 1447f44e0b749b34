// CRGuiRootDrop.h: the drop-down list window of a root: a pop-up root of its own that shows the
// choices of a combo or edit-drop below (or above) the owner widget, and reports the user's
// choice back to the owning root as a posted RGC_DROPSELECT (-1 = cancelled).
#pragma once

#include "widgets/CRGuiRoot.h"

class CRGuiVScroll;

struct CRGuiDropItem {
    int indent = 0;
    BOOL selectable = TRUE;
    CString text;
    CString text2; // kept, not drawn
};

class CRGuiRootDrop : public CRGuiRoot {
public:
    explicit CRGuiRootDrop(CRGuiRoot* ownerRoot);
    ~CRGuiRootDrop() override;

    void DeleteItems();
    void Show(CRGui* owner, int current, int maxRows, BOOL activate);
    void Close();
    // The list's key handling (Tab, Return, Escape, Up, Down); TRUE when taken.
    BOOL HandleKey(UINT vk);
    // Keeps the current item in view (the scroll model follows).
    void EnsureCurrentVisible();

    // The container part.
    void Draw(const RECT* clip) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;

    int m_current = 0;
    int m_rows = 1;
    int m_first = 0;
    int m_maxRows = 6;
    BOOL m_above = FALSE;
    BOOL m_barShown = FALSE;
    RECT m_barRect{};
    CRGui* m_owner = nullptr;
    CRGuiRoot* m_ownerRoot;
    CRGuiVScroll* m_scroll = nullptr;
    CTypedPtrArray<CPtrArray, CRGuiDropItem*> m_items;

protected:
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* newWnd);
    DECLARE_MESSAGE_MAP()

private:
    int ItemCount() const { return static_cast<int>(m_items.GetSize()); }
    void PostSelect(int index);
};

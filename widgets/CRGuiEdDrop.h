// CRGuiEdDrop.h: a text field with a drop button offering suggestions: the user types any
// text or chooses one. The list opens on the suggestion that equals the typed text, else on
// the first one that begins with it.
#pragma once

#include "widgets/CRGuiEdit.h"

class CRGuiEdDrop : public CRGuiEdit {
public:
    CRGuiEdDrop();

    void Draw(const RECT* clip) override;
    BOOL CanLoseFocus() override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    void BeginEdit() override;
    virtual int GetItemCount() = 0;
    virtual void GetItemText(int i, CString& text) = 0;
    virtual void GetItemValue(int i, CString& text);

    // Fills and shows the drop list for the editor's current text.
    void OpenDropList();
    // The row the list opens on for `current`: the exact match, else the first prefix
    // match, else -1.
    int FindStartRow(const char* current);

    int m_maxRows = 6;
    BOOL m_pressed = FALSE;
    BOOL m_buttonOnlyFocused = FALSE;
    BOOL m_busy = FALSE;
    CString m_prompt = "Select or enter";
};

// CRGuiCombo.h: the drop-down choice. It shows the chosen item's text and a drop button that
// opens the root's drop-down list. A choice changes the current selection; the value is
// stored when the focus leaves (or at once with commit-on-choice), and Escape goes back to
// the selection the combo had when it gained the focus. Subclasses supply the items and the
// bound value.
#pragma once

#include "widgets/CRGui.h"

class CRGuiCombo : public CRGui {
public:
    CRGuiCombo();

    // The current item's value text (its display text with text-as-label); empty outside
    // the items.
    void GetText(CString& text) override;
    void Draw(const RECT* clip) override;
    BOOL CanLoseFocus() override;
    BOOL CancelEdit() override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    BOOL OnChar(UINT ch) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    BOOL Refresh(int flags) override;
    // "MaxRows"; the rest as every widget.
    BOOL LoadProperty(CRStrmIn* in) override;
    void CalcSize(int cx, int cy) override;
    void Accept(CRGuiVisitor* v) override;

    virtual void OpenDropList();
    virtual int GetCurSel();
    // Makes `sel` current and writes its value text to the bound value; FALSE with a message
    // in `error` to refuse.
    virtual BOOL StoreSel(int sel, CString& error);
    virtual int GetItemCount() = 0;
    virtual void GetItemText(int i, CString& text) = 0;
    virtual void GetItemValue(int i, CString& text);
    // Re-reads the bound value into both selections; TRUE when it changed.
    virtual BOOL LoadSel(int flags) = 0;
    virtual CString GetBoundText() = 0;
    virtual void SetBoundText(const char* text) = 0;

    // What the field shows: the current item, else the bound text, else the prompt.
    CString GetShownText();
    // Whether the drop button is drawn now.
    BOOL IsButtonShown();

    int m_curSel = -1;
    int m_committedSel = -1;
    int m_maxRows = 6;
    BOOL m_commitOnChoice = FALSE;
    BOOL m_pressed = FALSE;
    BOOL m_buttonOnlyFocused = FALSE;
    BOOL m_textAsLabel = FALSE;
    BOOL m_busy = FALSE;
    CString m_prompt = "Select item";

protected:
    void InvalidateButton();
};

// The press on a drop button shared by the combo and the edit-drop: focus first; then, when
// the widget is editable and not busy and the point is on the button, close its open list or
// start tracking the button. TRUE when the button was pressed.
BOOL PressDropButton(CRGui* widget, BOOL busy, BOOL* pressed, int x, int y);

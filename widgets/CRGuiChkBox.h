// CRGuiChkBox.h: the two-state check box. A subclass binds it to stored data: StoreCheck
// writes a new state, LoadCheck re-reads it. Space or a release inside the square toggles;
// Escape puts back the state the box had when it gained the focus (writing it again).
#pragma once

#include "widgets/CRGui.h"

class CRGuiChkBox : public CRGui {
public:
    CRGuiChkBox();

    void Draw(const RECT* clip) override;
    BOOL CanLoseFocus() override;
    BOOL CancelEdit() override;
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    BOOL OnChar(UINT ch) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    BOOL Refresh(int flags) override;
    void CalcSize(int cx, int cy) override;
    void Accept(CRGuiVisitor* v) override;
    virtual int GetCheck();
    // Sets the current state to `check` and writes it to the bound data.
    virtual BOOL StoreCheck(int check) = 0;
    // Re-reads the bound data into the current state; TRUE when it changed.
    virtual BOOL LoadCheck(int flags) = 0;

    // Stores the opposite state and repaints; answers the new state.
    int Toggle();

    int m_check = 0;
    int m_checkAtFocus = 0;
};

// CRGuiYesNo.h: the Yes / No choice: two radio marks with their words, value 1 (yes), 0 (no)
// or 2 (unset, neither marked). A press on a word or the Space, Y and N keys store a value at
// once (unless read-only); Escape before leaving puts back the value it had when it took the
// focus. Subclasses bind the value (ValueStore, ValueLoad).
#pragma once

#include "widgets/CRGui.h"

class CRGuiYesNo : public CRGui {
public:
    CRGuiYesNo();

    // Width as offered; the line height (and frames when framed). Lays out both choices.
    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    BOOL CanLoseFocus() override;
    BOOL CancelEdit() override;
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    // Space toggles (unset becomes yes), Y / y store yes, N / n store no.
    BOOL OnChar(UINT ch) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    BOOL Refresh(int flags) override;

    int ValueGet() { return m_value; }
    // Writes a value (unchanged: nothing); TRUE when written.
    virtual BOOL ValueStore(int value) = 0;
    // Re-reads the bound value; TRUE when the shown value or read-only state changed.
    virtual BOOL ValueLoad(int flags) = 0;

    int m_value = 2;
    int m_committed = 2;
    RECT m_rectYes = {0, 0, 0, 0}; // relative to the widget's corner
    RECT m_rectNo = {0, 0, 0, 0};

private:
    void Store(int value);
};

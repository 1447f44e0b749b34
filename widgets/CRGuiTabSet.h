// CRGuiTabSet.h: a row of slanted tabs. A click on another enabled tab selects it and sends
// its command (RGC_COMMAND, command, 0) to the parent, which swaps the content below.
#pragma once

#include "widgets/CRGui.h"

#include "platform/mfc/CArray.h"

struct CRGuiTabInfo {
    int left = 0;  // horizontal extent relative to the tab set, set by layout
    int right = 0;
    BOOL enabled = TRUE;
    int command = 0;
    CString caption;
};

class CRGuiTabSet : public CRGui {
public:
    CRGuiTabSet() = default;
    ~CRGuiTabSet() override;

    void Draw(const RECT* clip) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    // Each tab as wide as its caption plus twice the gap and twice the slant; the offered
    // width is ignored.
    void CalcSize(int cx, int cy) override;

    // Appends an enabled tab.
    void AddTab(int nCmd, const char* caption);
    // The colours DrawTab uses for tab i.
    void GetTabColors(int i, COLORREF* outline, COLORREF* fill, COLORREF* text, COLORREF* band) const;
    // Tab i's rectangle in root client coordinates (the full height of the set).
    void GetTabRect(int i, RECT* out) const;

    int m_selected = -1;
    int m_pressed = -1;
    int m_inset = 0;
    int m_band = 0;
    COLORREF m_outlineColor = 0xFFFFFF;
    COLORREF m_selectedFill = 0xC0C0C0;
    COLORREF m_unselectedFill = 0x808080;
    COLORREF m_disabledTextColor = 0xFFFFFF;
    COLORREF m_textColor = 0x000000;
    COLORREF m_bandColor = 0xFFFFFF;
    CTypedPtrArray<CPtrArray, CRGuiTabInfo*> m_tabs;
};

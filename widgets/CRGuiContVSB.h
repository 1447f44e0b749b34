// CRGuiContVSB.h: a container that stacks its children top to bottom inside a band with its
// own vertical scroll bar; it scrolls by wheel, bar and EnsureVisible, and keeps its scroll
// offset across layouts (corrected only when the content shrinks).
#pragma once

#include "widgets/CRGuiCont.h"

class CRGuiVScroll;

class CRGuiContVSB : public CRGuiCont {
public:
    CRGuiContVSB();
    ~CRGuiContVSB() override;

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    void EnsureVisible(const RECT* rect = nullptr) override;

    int m_offset = 0;        // pixels of content scrolled off the top
    int m_childWidth = 0;
    BOOL m_barShown = FALSE;
    RECT m_barRect{};        // set while drawing
    CRGuiVScroll* m_scroll = nullptr; // created on first need, owned

private:
    void Scrolled();
    // The content rectangle inside the list frame and the scroll bar strip at its right.
    void GetBands(RECT* content, RECT* bar);
};

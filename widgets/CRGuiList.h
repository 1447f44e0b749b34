// CRGuiList.h: the scrolling list: rows of equal pitch under a header band, a vertical
// scroll bar at the right when they do not all fit. Only the rows of the page are drawn and
// receive the mouse; rows scrolled out keep their places above and below the body.
#pragma once

#include "widgets/CRGuiCont.h"

class CRGuiVScroll;

class CRGuiList : public CRGuiCont {
public:
    CRGuiList();
    ~CRGuiList() override;

    void Draw(const RECT* clip) override;
    BOOL IsRectVisible(const RECT* rect = nullptr) override;
    void EnsureVisible(const RECT* rect = nullptr) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    void CalcSize(int cx, int cy) override;
    void Accept(CRGuiVisitor* v) override;

    virtual int GetRowHeight();
    virtual int GetHeaderHeight();
    virtual void DrawHeader(const RECT* clip);
    virtual BOOL OnHeaderMouse(int event, UINT flags, int x, int y);
    virtual void DrawBack(RECT* rect, BOOL focusWithin);
    virtual int GetMarginY();
    virtual int GetMarginX();

    // Scrolls the row into the page; TRUE when the list scrolled.
    BOOL EnsureRowVisible(int row);

    int m_first = 0;
    int m_page = 1;
    int m_rowHeight = 0;
    int m_rowWidth = 0;
    BOOL m_hasBar = FALSE;
    COLORREF m_bkColor = 0xF0F0F0;
    COLORREF m_lineColor = 0xFFFFFF;
    RECT m_header{};
    RECT m_barRect{};
    CString m_title;
    CRGuiVScroll* m_scroll = nullptr;

protected:
    // With more than a page of n rows: the scroll bar (made once) set to them and the first
    // row clamped so that the last page is full; else no bar and the first row 0.
    void ScrollSet(int n);
    // Moves the first row to the scroll model's position, re-lays out and repaints.
    void FollowScroll();
};

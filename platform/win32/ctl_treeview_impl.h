// ctl_treeview_impl.h: the state of one tree view window and its layout, shared by the message
// handling (ctl_treeview.cpp) and the drawing (ctl_treeview_draw.cpp).
#pragma once

#include "platform/win32/ctl_treeview.h"
#include "platform/win32/gdi.h"
#include "platform/win32/tree_model.h"

#include <map>
#include <string>
#include <vector>

namespace vt::win32::detail {

class TreeView {
public:
    explicit TreeView(HWND hwnd) : m_hwnd(hwnd) {}
    ~TreeView();
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // What the model does not keep: the state bits other than selection, drop highlight and
    // expansion, and the child count the caller set (-2: not set, taken from the children).
    struct Extra {
        UINT state = 0;
        int children = -2;
    };
    // Where the parts of one row are, in client coordinates.
    struct RowLayout {
        RECT row;            // the whole row across the body
        int column = -1;     // the indent column of the item's own line and button (-1: none)
        int contentLeft = 0; // where the state image, image and label start
        RECT stateIcon;      // empty without a state image
        RECT icon;           // empty without a normal image list
        RECT label;
    };

    // Items.
    HTREEITEM Insert(const TVINSERTSTRUCT* is);
    bool Delete(HTREEITEM item);
    bool Expand(HTREEITEM item, UINT code, bool byUser);
    bool Select(HTREEITEM item, UINT action);
    bool SetDropHighlight(HTREEITEM item);
    bool GetItem(TVITEM* item) const;
    bool SetItem(const TVITEM* item);
    HTREEITEM GetNext(UINT relation, HTREEITEM item) const;
    UINT State(HTREEITEM item) const;
    bool HasButton(HTREEITEM item) const;
    void FillNoticeItem(TVITEM& out, HTREEITEM item) const;
    void CollectSubtree(HTREEITEM item, std::vector<HTREEITEM>& out) const;

    // Notices to the parent (0 when it is gone).
    LRESULT Notify(UINT code, NMHDR* header);
    LRESULT NotifySimple(UINT code);
    LRESULT NotifyTree(UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem, POINT drag = {});

    // Layout and scrolling.
    int ItemHeight() const;
    int Indent() const;
    int ScrollBarWidth() const; // 0 when every row fits
    int BodyWidth() const;
    int ClientHeight() const;
    int VisibleCount() const; // whole rows that fit
    int RowOf(HTREEITEM item, const std::vector<HTREEITEM>& rows) const;
    int LabelWidth(HTREEITEM item) const;
    RowLayout Layout(HTREEITEM item, int row) const;
    HTREEITEM HitTest(TVHITTESTINFO* info) const;
    bool GetItemRect(HTREEITEM item, bool textOnly, RECT* rect) const;
    bool EnsureVisible(HTREEITEM item);
    void SetTop(int top);
    void Invalidate();
    HFONT Font() const;
    HFONT BoldFont() const;
    int FontHeight() const;
    bool LinesAtRoot() const;

    // Input.
    void OnLButtonDown(int x, int y);
    void OnLButtonDblClk(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp();
    void OnRButtonDown(int x, int y);
    void OnRButtonUp();
    void OnKeyDown(UINT vk);
    void OnChar(UINT ch);
    void OnVScroll(int code, int pos);
    bool OnScrollBarPress(int x, int y);
    void EndPress();

    // Drawing.
    void Paint(HDC dc);
    void PaintRow(HDC dc, HTREEITEM item, int row, const std::vector<HTREEITEM>& rows);
    void PaintScrollBar(HDC dc);
    LRESULT CreateDragImage(HTREEITEM item);

    HWND m_hwnd;
    TreeModel m_model;
    std::map<HTREEITEM, Extra> m_extra;
    HIMAGELIST m_normal = nullptr;
    HIMAGELIST m_state = nullptr;
    HFONT m_font = nullptr;
    mutable HFONT m_bold = nullptr; // made from the font on demand, owned
    int m_indent = -1;      // -1: the default for the image list
    mutable int m_fontHeight = -1; // the font's cell height, measured once per font
    int m_itemHeight = -1;  // -1: the default for the font and images
    int m_top = 0;          // the first row shown
    COLORREF m_bk = CLR_NONE, m_text = CLR_NONE;
    bool m_redraw = true;
    bool m_focus = false;

    // A button press in progress: the item pressed (a drag may start from it) and where.
    bool m_lPress = false, m_rPress = false;
    HTREEITEM m_pressItem = nullptr;
    POINT m_pressPt;
    // A drag of the scroll bar's thumb: the grab offset from the thumb's top.
    bool m_thumbDrag = false;
    int m_thumbGrab = 0;
    // Type-ahead search: the letters typed and when the last one came.
    std::string m_search;
    uint64_t m_searchTime = 0;
};

} // namespace vt::win32::detail

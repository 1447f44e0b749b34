// ctl_treeview.h: the SysTreeView32: the tree view window class, its messages, styles and
// notices (WM_NOTIFY with NMHDR and NMTREEVIEW).
//
// The control keeps its items in a TreeModel: texts with a normal and a selected image and an
// lParam under parents, expanded or collapsed, one caret (selected) item and one drop-highlighted
// item. It draws lines, +/- buttons, state and normal images and labels, scrolls vertically when
// the rows do not fit (its own bar at the right edge of the client area), and takes the mouse
// and the keys as the standard control does. Notices go to the parent as WM_NOTIFY (wParam = the
// control id, lParam = the NMHDR) and only while the parent is a window.
//
// Error contract: messages with a handle that is not an item of this control answer 0 / FALSE /
// null and change nothing. TVM_EXPAND answers FALSE when nothing changes (an item without
// children, or already in the asked state) and sends TVN_ITEMEXPANDING/TVN_ITEMEXPANDED only
// until the item has once been expanded (TVIS_EXPANDEDONCE), as the standard control does;
// expansion by the mouse or the keys always notifies. TVM_SETITEM leaves TVIS_SELECTED,
// TVIS_DROPHILITED and TVIS_FOCUSED to TVM_SELECTITEM. Not offered: text and child-count
// callbacks (TVN_GETDISPINFO), label editing, horizontal scrolling, item heights other than one
// row (iIntegral), and the TVS_CHECKBOXES, TVS_TRACKSELECT and TVS_SINGLEEXPAND behaviours.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/imagelist.h"
#include "platform/win32/tree_model.h"
#include "platform/win32/types.h"

#define WC_TREEVIEW "SysTreeView32"
#define WC_TREEVIEWA WC_TREEVIEW

// The header of every WM_NOTIFY notice.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
typedef NMHDR* LPNMHDR;

// Notices common to the controls that send WM_NOTIFY.
#define NM_FIRST (0u - 0u)
#define NM_OUTOFMEMORY (NM_FIRST - 1u)
#define NM_CLICK (NM_FIRST - 2u)
#define NM_DBLCLK (NM_FIRST - 3u)
#define NM_RETURN (NM_FIRST - 4u)
#define NM_RCLICK (NM_FIRST - 5u)
#define NM_RDBLCLK (NM_FIRST - 6u)
#define NM_SETFOCUS (NM_FIRST - 7u)
#define NM_KILLFOCUS (NM_FIRST - 8u)

// Tree view styles.
#ifndef TVS_HASBUTTONS
#define TVS_HASBUTTONS 0x0001u
#define TVS_HASLINES 0x0002u
#define TVS_LINESATROOT 0x0004u
#define TVS_EDITLABELS 0x0008u
#define TVS_DISABLEDRAGDROP 0x0010u
#define TVS_SHOWSELALWAYS 0x0020u
#define TVS_RTLREADING 0x0040u
#define TVS_NOTOOLTIPS 0x0080u
#define TVS_CHECKBOXES 0x0100u
#define TVS_TRACKSELECT 0x0200u
#define TVS_SINGLEEXPAND 0x0400u
#define TVS_INFOTIP 0x0800u
#define TVS_FULLROWSELECT 0x1000u
#define TVS_NOSCROLL 0x2000u
#define TVS_NONEVENHEIGHT 0x4000u
#endif

// Item fields (TVITEM::mask).
#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u
#define TVIF_INTEGRAL 0x0080u

// Item states (TVITEM::state).
#define TVIS_FOCUSED 0x0001u
#define TVIS_SELECTED 0x0002u
#define TVIS_CUT 0x0004u
#define TVIS_DROPHILITED 0x0008u
#define TVIS_BOLD 0x0010u
#define TVIS_EXPANDED 0x0020u
#define TVIS_EXPANDEDONCE 0x0040u
#define TVIS_EXPANDPARTIAL 0x0080u
#define TVIS_OVERLAYMASK 0x0F00u
#define TVIS_STATEIMAGEMASK 0xF000u
#define TVIS_USERMASK 0xF000u
#ifndef INDEXTOSTATEIMAGEMASK
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)
#define INDEXTOOVERLAYMASK(i) (static_cast<UINT>(i) << 8)
#endif

#define I_CHILDRENCALLBACK (-1)
// Text asked of the parent on demand: not offered; an item inserted with it has no text.
#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))

// TVM_EXPAND codes beside TVE_COLLAPSE, TVE_EXPAND and TVE_TOGGLE (tree_model.h).
#define TVE_EXPANDPARTIAL 0x4000u
#define TVE_COLLAPSERESET 0x8000u

// TVM_GETNEXTITEM and TVM_SELECTITEM relations.
#define TVGN_ROOT 0x0000u
#define TVGN_NEXT 0x0001u
#define TVGN_PREVIOUS 0x0002u
#define TVGN_PARENT 0x0003u
#define TVGN_CHILD 0x0004u
#define TVGN_FIRSTVISIBLE 0x0005u
#define TVGN_NEXTVISIBLE 0x0006u
#define TVGN_PREVIOUSVISIBLE 0x0007u
#define TVGN_DROPHILITE 0x0008u
#define TVGN_CARET 0x0009u
#define TVGN_LASTVISIBLE 0x000Au

// Why the selection changed (NMTREEVIEW::action of TVN_SELCHANGING/TVN_SELCHANGED).
#define TVC_UNKNOWN 0x0000u
#define TVC_BYMOUSE 0x0001u
#define TVC_BYKEYBOARD 0x0002u

// TVM_SETIMAGELIST / TVM_GETIMAGELIST.
#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

// TVM_HITTEST answers (TVHITTESTINFO::flags).
#define TVHT_NOWHERE 0x0001u
#define TVHT_ONITEMICON 0x0002u
#define TVHT_ONITEMLABEL 0x0004u
#define TVHT_ONITEMINDENT 0x0008u
#define TVHT_ONITEMBUTTON 0x0010u
#define TVHT_ONITEMRIGHT 0x0020u
#define TVHT_ONITEMSTATEICON 0x0040u
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100u
#define TVHT_BELOW 0x0200u
#define TVHT_TORIGHT 0x0400u
#define TVHT_TOLEFT 0x0800u

// Messages (the 8-bit forms).
#define TV_FIRST 0x1100u
#define TVM_INSERTITEM (TV_FIRST + 0)
#define TVM_INSERTITEMA TVM_INSERTITEM
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEM (TV_FIRST + 12)
#define TVM_GETITEMA TVM_GETITEM
#define TVM_SETITEM (TV_FIRST + 13)
#define TVM_SETITEMA TVM_SETITEM
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_CREATEDRAGIMAGE (TV_FIRST + 18)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SETITEMHEIGHT (TV_FIRST + 27)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)
#define TVM_SETBKCOLOR (TV_FIRST + 29)
#define TVM_SETTEXTCOLOR (TV_FIRST + 30)
#define TVM_GETBKCOLOR (TV_FIRST + 31)
#define TVM_GETTEXTCOLOR (TV_FIRST + 32)

// Notices (the 8-bit forms).
#define TVN_FIRST (0u - 400u)
#define TVN_SELCHANGING (TVN_FIRST - 1u)
#define TVN_SELCHANGED (TVN_FIRST - 2u)
#define TVN_GETDISPINFO (TVN_FIRST - 3u)
#define TVN_SETDISPINFO (TVN_FIRST - 4u)
#define TVN_ITEMEXPANDING (TVN_FIRST - 5u)
#define TVN_ITEMEXPANDED (TVN_FIRST - 6u)
#define TVN_BEGINDRAG (TVN_FIRST - 7u)
#define TVN_BEGINRDRAG (TVN_FIRST - 8u)
#define TVN_DELETEITEM (TVN_FIRST - 9u)
#define TVN_BEGINLABELEDIT (TVN_FIRST - 10u)
#define TVN_ENDLABELEDIT (TVN_FIRST - 11u)
#define TVN_KEYDOWN (TVN_FIRST - 12u)
#define TVN_SELCHANGINGA TVN_SELCHANGING
#define TVN_SELCHANGEDA TVN_SELCHANGED
#define TVN_ITEMEXPANDINGA TVN_ITEMEXPANDING
#define TVN_ITEMEXPANDEDA TVN_ITEMEXPANDED
#define TVN_BEGINDRAGA TVN_BEGINDRAG
#define TVN_BEGINRDRAGA TVN_BEGINRDRAG
#define TVN_DELETEITEMA TVN_DELETEITEM

// One item's fields: `mask` says which are read or written; `hItem` names the item.
struct TVITEM {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};
typedef TVITEM TVITEMA;
typedef TVITEM* LPTVITEM;
typedef TVITEM TV_ITEM;

struct TVITEMEX {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
    int iIntegral = 1;
};
typedef TVITEMEX TVITEMEXA;
typedef TVITEMEX* LPTVITEMEX;

// TVM_INSERTITEM: under `hParent` (TVI_ROOT or null: top level) after `hInsertAfter`
// (TVI_FIRST, TVI_LAST, TVI_SORT or a child of that parent).
struct TVINSERTSTRUCT {
    TVINSERTSTRUCT() : itemex() {}
    HTREEITEM hParent = nullptr;
    HTREEITEM hInsertAfter = TVI_LAST;
    union {
        TVITEMEX itemex;
        TVITEM item;
    };
};
typedef TVINSERTSTRUCT TVINSERTSTRUCTA;
typedef TVINSERTSTRUCT* LPTVINSERTSTRUCT;
typedef TVINSERTSTRUCT TV_INSERTSTRUCT;

// The notices TVN_SELCHANGING/ED, TVN_ITEMEXPANDING/ED, TVN_BEGINDRAG, TVN_BEGINRDRAG and
// TVN_DELETEITEM. Items carry TVIF_HANDLE | TVIF_STATE | TVIF_PARAM (TVN_DELETEITEM:
// itemOld with TVIF_HANDLE | TVIF_PARAM); `ptDrag` is the client point where a drag began.
struct NMTREEVIEW {
    NMHDR hdr;
    UINT action = 0;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
typedef NMTREEVIEW NMTREEVIEWA;
typedef NMTREEVIEW* LPNMTREEVIEW;
typedef NMTREEVIEW NM_TREEVIEW;

// TVN_KEYDOWN: a key went down in the control (sent before the control acts on it).
struct NMTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey = 0;
    UINT flags = 0;
};
typedef NMTVKEYDOWN* LPNMTVKEYDOWN;

// TVM_HITTEST: `pt` in client coordinates in; `flags` (TVHT_*) and `hItem` out.
struct TVHITTESTINFO {
    POINT pt;
    UINT flags = 0;
    HTREEITEM hItem = nullptr;
};
typedef TVHITTESTINFO* LPTVHITTESTINFO;
typedef TVHITTESTINFO TV_HITTESTINFO;

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterTreeViewClass();

} // namespace vt::win32

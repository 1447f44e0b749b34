// handles.h: the handle types of windows, drawing and menus (HDC, HPEN, HBRUSH, HFONT,
// HBITMAP, HRGN, HCURSOR, HICON, HMENU). Each is a distinct pointer type; any drawing object
// converts to HGDIOBJ.
#pragma once

#include "platform/win32/types.h"

struct HDC__;
typedef HDC__* HDC;
struct HPEN__;
typedef HPEN__* HPEN;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HFONT__;
typedef HFONT__* HFONT;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
struct HRGN__;
typedef HRGN__* HRGN;
typedef void* HGDIOBJ;
struct HCURSOR__;
typedef HCURSOR__* HCURSOR;
typedef HCURSOR HICON;
struct HMENU__;
typedef HMENU__* HMENU;

#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEA MAKEINTRESOURCE
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#endif

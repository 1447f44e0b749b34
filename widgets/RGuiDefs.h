// RGuiDefs.h: the event codes every widget codes against: widget commands, mouse events,
// draw-state bits, drag events, mouse-handler answers, and the message that carries commands.
#pragma once

#include "platform/win32/message.h"

// Posted to a root (wParam = RGuiCmd, lParam = argument) and to a root's parent window
// (wParam = command id of a button or tab, lParam = its data).
#define WM_RGUI_COMMAND (WM_USER + 100)

#ifndef ID_EDIT_COPY
#define ID_EDIT_COPY 0xE122
#endif

// The root's repeat timer (scroll arrows held down).
#define RGUI_TIMER_ID 5003
// The control id a dialog gives the "RGuiRoot" custom control it attaches a root to.
#define RGUI_ROOT_CONTROL_ID 5000

// Widget commands, carried by CRGui::OnCommand, the mouse handlers and the root's
// DispatchCommand / PostCommand. Codes from 25 upward belong to the application.
enum RGuiCmd {
    RGC_COMMAND = 0,
    RGC_BTNDOWN = 1,
    RGC_BTNUP = 2,
    RGC_BTNCANCEL = 3,
    RGC_CONTEXTMENU = 4,
    RGC_EDITCHANGE = 5,
    RGC_VALUECHANGED = 6,
    RGC_DROPSELECT = 7,
    RGC_FOCUSDEFERRED = 8,
    RGC_HDRAG = 9,
    RGC_HSCROLL = 10,
    RGC_SCROLLLINES = 11,
    RGC_FOCUSNEXT = 12,
    RGC_FOCUSPREV = 13,
    RGC_REPAINT = 14,
    RGC_CANCEL = 15,
    RGC_RELAYOUT = 16,
    RGC_REFRESH = 17,
    RGC_SHOWFOCUS = 18,
    RGC_VALIDATE = 19,
    RGC_VDRAG = 20,
    RGC_VSCROLL = 21,
    RGC_WMCOMMAND = 22,
    RGC_UPDATECMDUI = 23,
};

// Mouse events, (event, MK_ flags, x, y) in root client coordinates.
enum RGuiMouse {
    RGM_LDBLCLK = 0,
    RGM_LDOWN = 1,
    RGM_LUP = 2,
    RGM_MOVE = 3,
    RGM_RDBLCLK = 4,
    RGM_RDOWN = 5,
    RGM_RUP = 6,
    RGM_TIMER = 7,
};

// Draw-state bits of CRGui::GetDrawState.
enum RGuiState : unsigned {
    RGS_FOCUS = 1,
    RGS_FRAMED = 2,
    RGS_READONLY = 4,
    RGS_FOCUSWITHIN = 8,
};

// Drag events of CRGui::OnDrag. RGD_GONE replaces the event for the widget that accepted the
// previous one when the point has left it.
enum RGuiDrag {
    RGD_ENTER = 0,
    RGD_OVER = 1,
    RGD_LEAVE = 2,
    RGD_GONE = 3,
    RGD_DROP = 4,
};

// What a mouse handler answers for an event or a command.
enum RGuiMsResult {
    RGMR_USED = 0,          // used, the handler stays
    RGMR_USED_REMOVE = 1,   // used, the handler goes
    RGMR_UNUSED_REMOVE = 2, // the handler goes, the event goes on
    RGMR_UNUSED = 3,        // the event goes on, the handler stays
};

// The deepest level a focusable widget may have (the focus path holds 15 child indices).
#define RGUI_MAX_LEVEL 15

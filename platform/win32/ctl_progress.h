// ctl_progress.h: the msctls_progress32: the progress bar window class and its messages.
//
// Keeps a range (0 to 100 at first), a position inside it and a step (10 at first), and draws
// the part of the bar up to the position: in blocks, or as one smooth bar with PBS_SMOOTH;
// from the bottom up with PBS_VERTICAL. Every setter answers the previous value (the range
// setters the previous range as MAKELONG(low, high), cut to 16 bits each). Positions are kept
// inside the range; PBM_STEPIT past the end wraps round from the start (and below the start
// round from the end) instead of stopping. PBS_MARQUEE and PBM_SETMARQUEE are accepted and
// change nothing.
#pragma once

#include "platform/win32/message.h"
#include "platform/win32/types.h"

#ifndef PROGRESS_CLASS
#define PROGRESS_CLASS "msctls_progress32"
#endif

// Styles.
#ifndef PBS_SMOOTH
#define PBS_SMOOTH 0x01u
#define PBS_VERTICAL 0x04u
#define PBS_MARQUEE 0x08u
#endif

// Messages.
#ifndef PBM_SETRANGE
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETMARQUEE (WM_USER + 10)
#define PBM_GETSTEP (WM_USER + 13)
#endif

// PBM_GETRANGE fills this when lParam points to one.
struct PBRANGE {
    int iLow = 0;
    int iHigh = 0;
};
typedef PBRANGE* PPBRANGE;

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterProgressClass();

} // namespace vt::win32

// CProgressCtrl.h: CProgressCtrl, the C++ object over a progress bar (msctls_progress32; see
// platform/win32/ctl_progress.h).
#pragma once

#include "platform/mfc/CWnd.h"
#include "platform/win32/ctl_progress.h"

// Turns each call into a message to the progress bar window, which holds the position, range and
// step; the C++ object keeps no copy of them.
class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Both limits share one LPARAM as 16-bit halves, so an upper limit such as 70000 needs
    // SetRange32.
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange(int& lower, int& upper) const;
    // Each answers the previous position.
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    // A negative delta moves the bar back; it travels through the unsigned WPARAM by cast.
    int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
    int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

// CDateTimeCtrl.h: the MFC class of the SysDateTimePick32 control (platform/win32/ctl_datetime.h).
#pragma once

#include "platform/mfc/COleDateTime.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/ctl_datetime.h"

// Reads and sets the picker's time by messages, converting between COleDateTime and the SYSTEMTIME
// that the control works with.
class CDateTimeCtrl : public CWnd {
public:
    BOOL GetTime(COleDateTime& time) const
    {
        SYSTEMTIME st;
        // An answer other than GDT_VALID, such as GDT_NONE from a cleared check box, leaves `time`
        // as the caller had it.
        if (::SendMessage(m_hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID)
            return FALSE;
        time = COleDateTime(st);
        return time.GetStatus() == COleDateTime::valid;
    }
    BOOL SetTime(const COleDateTime& time)
    {
        SYSTEMTIME st;
        if (!time.GetAsSystemTime(st))
            return FALSE;
        return ::SendMessage(m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)) != 0;
    }
};

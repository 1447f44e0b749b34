// ctl_datetime.h: the SysDateTimePick32: a date-and-time picker window class and its messages.
//
// Holds one SYSTEMTIME (the creation time at first) and shows it as text: the time "HH:MM:SS"
// with DTS_TIMEFORMAT or DTS_UPDOWN, the date "YYYY-MM-DD" otherwise. The up and down keys
// move the field under the caret (Left and Right choose hours, minutes or seconds; for a date
// the day) by one. Every change made by the user, and every DTM_SETSYSTEMTIME, tells the
// parent with WM_NOTIFY DTN_DATETIMECHANGE (an NMDATETIMECHANGE with dwFlags GDT_VALID) only
// for the user's changes, as the real control does.
//
// Error contract: DTM_SETSYSTEMTIME answers FALSE (nothing changed) for a time out of range
// (hour > 23, minute or second > 59, month not 1..12, day not in the month); DTM_GETSYSTEMTIME
// answers GDT_VALID and fills the SYSTEMTIME that lParam points to.
#pragma once

#include "platform/win32/ctl_treeview.h"
#include "platform/win32/message.h"
#include "platform/win32/time.h"
#include "platform/win32/types.h"

#ifndef DATETIMEPICK_CLASS
#define DATETIMEPICK_CLASS "SysDateTimePick32"
#endif

#define DTS_UPDOWN 0x0001u
#define DTS_SHOWNONE 0x0002u
#define DTS_SHORTDATEFORMAT 0x0000u
#define DTS_LONGDATEFORMAT 0x0004u
#define DTS_TIMEFORMAT 0x0009u

#define DTM_FIRST 0x1000u
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)

#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1

#define DTN_FIRST (0U - 740U)
#define DTN_DATETIMECHANGE (DTN_FIRST + 1)

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags = GDT_VALID;
    SYSTEMTIME st;
};
typedef NMDATETIMECHANGE* LPNMDATETIMECHANGE;

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterDateTimePickClass();
// The text the picker shows (for tests and the terminal).
std::string DateTimePickText(HWND picker);

} // namespace vt::win32

// CDataExchange.h: dialog data exchange: CDataExchange and the DDX_/DDV_ functions that move
// values between a window's controls and its members (UpdateData).
//
// UpdateData(FALSE) puts the members into the controls; UpdateData(TRUE) reads and checks
// them. A value that cannot be read (a bad number, a text too long, a number out of range)
// shows the message the framework shows for it ("Please enter an integer." ...), gives the
// focus back to its control (an edit gets its text selected) and makes UpdateData answer
// FALSE. Fail() is how every check ends; it shows nothing of its own. Failures are returned,
// not thrown: once the exchange has failed, the DDX_/DDV_ calls after it do nothing, so one
// bad field gives one message.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    UINT m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
    BOOL m_bFailed = FALSE; // set by Fail: UpdateData answers FALSE

    // The control `id` of the window, remembered as the one a failure goes back to.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Ends the exchange as failed: the focus goes back to the last prepared control.
    void Fail();
};

// Text and numbers in a control's text. Numbers: int/long/short/BYTE/UINT (DWORD) as decimal
// (spaces around them allowed), double and float as numbers.
void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, LPTSTR value, int maxLen);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, long& value);
void DDX_Text(CDataExchange* pDX, int id, unsigned long& value);
void DDX_Text(CDataExchange* pDX, int id, short& value);
void DDX_Text(CDataExchange* pDX, int id, BYTE& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
// A check box's state (0, 1, 2).
void DDX_Check(CDataExchange* pDX, int id, int& value);
// The index of the checked radio button in the group that starts at `id` (it must have
// WS_GROUP): radio buttons up to the next WS_GROUP control, others passed over; -1 for none.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
// Ties `control` to the control `id` (SubclassWindow) the first time.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// Combo and list boxes: the selected index, or the selected text.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBString(CDataExchange* pDX, int id, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
void DDX_LBString(CDataExchange* pDX, int id, CString& value);
void DDX_LBStringExact(CDataExchange* pDX, int id, CString& value);

// Checks on values read (when saving); when loading, DDV_MaxChars limits the edit instead.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);

// CDataExchange.cpp: the data exchange object and the DDX_/DDV_ functions.
#include "platform/mfc/CDataExchange.h"

#include "platform/mfc/CWnd.h"
#include "platform/mfc/RadioGroup.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/resources.h"
#include "platform/win32/ui.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr LRESULT kError = CB_ERR; // also LB_ERR

// The messages the framework shows for values it cannot take.
const char* const kParseInt = "Please enter an integer.";
const char* const kParseUInt = "Please enter a positive integer.";
const char* const kParseReal = "Please enter a number.";
const char* const kParseByte = "Please enter an integer between 0 and 255.";
// FailRange fills %1 with the lower limit and %2 with the upper one; in kStringSize DDV_MaxChars
// fills in the greatest length.
const char* const kIntRange = "Please enter an integer between %1 and %2.";
const char* const kRealRange = "Please enter a number between %1 and %2.";
const char* const kStringSize = "Please enter no more than %1 characters.";

// The buffer has one byte more than the reported length for the terminator. The string is then cut
// to the count really copied, because the reported length may be larger than the text; a failed
// read gives an empty string.
std::string TextOf(HWND hwnd)
{
    const int n = ::GetWindowTextLength(hwnd);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    const int got = ::GetWindowText(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

void SetTextIfChanged(HWND hwnd, const char* text)
{
    // Setting the same text again would only flicker and notify.
    if (TextOf(hwnd) != text)
        ::SetWindowText(hwnd, text);
}

// The message box comes first, so that the focus set by Fail is not taken away again by the box.
// Nothing is thrown: control returns to the caller, and the later steps stop because they test
// m_bFailed.
void Complain(CDataExchange* pDX, const char* message)
{
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Judges what the number parsers left unread: "12 " is taken, "12a" is refused.
bool OnlySpaces(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == 0;
}

// A whole decimal number, spaces around it allowed.
bool ParseSigned(const std::string& text, long long minVal, long long maxVal, long long& out)
{
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t')
        ++s;
    if (!*s)
        return false;
    // strtoll reports overflow through errno but never clears it, so an old ERANGE would make a
    // good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s, &end, 10);
    // The ERANGE test is needed besides the limits: an overflowing text is clamped to the largest
    // long long, which the limits of DDX_Text for long would let through.
    if (end == s || errno == ERANGE || !OnlySpaces(end) || v < minVal || v > maxVal)
        return false;
    out = v;
    return true;
}

bool ParseUnsigned(const std::string& text, unsigned long long maxVal, unsigned long long& out)
{
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t')
        ++s;
    // strtoull accepts a minus sign and wraps the value around: "-1" would become the largest
    // 64-bit number, which passes the limit used for unsigned long.
    if (!*s || *s == '-')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s, &end, 10);
    if (end == s || errno == ERANGE || !OnlySpaces(end) || v > maxVal)
        return false;
    out = v;
    return true;
}

bool ParseReal(const std::string& text, double& out)
{
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t')
        ++s;
    if (!*s)
        return false;
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    // strtod turns a number too large for a double into infinity and also accepts words such as
    // "inf" and "nan"; isfinite refuses them all.
    if (end == s || !OnlySpaces(end) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// The exchange of one number with an edit control: `parse` reads the edit's text into `value`
// (false for a text it cannot take, which shows `message`), `format` writes the value back.
template <class Parse, class Format>
void ExchangeNumber(CDataExchange* pDX, int id, const char* message, Parse parse, Format format)
{
    // This test must precede PrepareEditCtrl, which would otherwise replace the recorded id of the
    // control that failed.
    if (pDX->m_bFailed)
        return;
    HWND hwnd = pDX->PrepareEditCtrl(id);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        // The parse lambdas assign the variable only on success, so a refused text leaves its
        // former value.
        if (!parse(TextOf(hwnd)))
            Complain(pDX, message);
    } else {
        SetTextIfChanged(hwnd, format().c_str());
    }
}

// The limits passed in are those of T, so the cast after parsing loses nothing: for a short,
// "40000" is above 32767 and is refused before the cast.
template <class T> void ExchangeSigned(CDataExchange* pDX, int id, T& value, long long minVal, long long maxVal,
                                       const char* message)
{
    ExchangeNumber(
        pDX, id, message,
        [&](const std::string& text) {
            long long v = 0;
            if (!ParseSigned(text, minVal, maxVal, v))
                return false;
            value = static_cast<T>(v);
            return true;
        },
        [&] { return std::to_string(static_cast<long long>(value)); });
}

template <class T> void ExchangeUnsigned(CDataExchange* pDX, int id, T& value, unsigned long long maxVal,
                                         const char* message)
{
    ExchangeNumber(
        pDX, id, message,
        [&](const std::string& text) {
            unsigned long long v = 0;
            if (!ParseUnsigned(text, maxVal, v))
                return false;
            value = static_cast<T>(v);
            return true;
        },
        [&] { return std::to_string(static_cast<unsigned long long>(value)); });
}

template <class T> void ExchangeReal(CDataExchange* pDX, int id, T& value, int digits)
{
    ExchangeNumber(
        pDX, id, kParseReal,
        [&](const std::string& text) {
            double v = 0;
            if (!ParseReal(text, v))
                return false;
            value = static_cast<T>(v);
            return true;
        },
        [&] {
            char text[64];
            // With the digits the type is sure to hold, 0.1 shows as "0.1" rather than with a tail
            // of rounding noise. Large values change to exponent form, as a float 1234567 with 6
            // digits gives "1.23457e+06", which ParseReal can read back.
            std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
            return std::string(text);
        });
}

// The window's controls from `first` on, in the window's order.
std::vector<HWND> ControlsFrom(HWND first)
{
    // Runs to the last sibling, past the end of a radio group; DDX_Radio does the cutting.
    std::vector<HWND> out;
    for (HWND c = first; c; c = ::GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

// Asks the control itself instead of comparing class names or styles, so a control of another
// class counts too if it answers with this code.
bool IsRadio(HWND hwnd)
{
    return (::SendMessage(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

// The format must match T, since the limits go through snprintf's variable arguments. Limits 1 and
// 100 with "%d" give "Please enter an integer between 1 and 100."
template <class T> void FailRange(CDataExchange* pDX, const char* pattern, T minVal, T maxVal, const char* format)
{
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed)
        return; // values put into the controls are not checked
    char lo[64], hi[64];
    std::snprintf(lo, sizeof lo, format, minVal);
    std::snprintf(hi, sizeof hi, format, maxVal);
    const std::string message = vt::win32::FormatInserts(pattern, {lo, hi});
    Complain(pDX, message.c_str());
}

// The control an exchange step works on; null once the exchange has failed or when the
// dialog has no such control.
HWND ControlToExchange(CDataExchange* pDX, int id)
{
    return pDX->m_bFailed ? nullptr : pDX->PrepareCtrl(id);
}

// The selected index of a list or combo box, read with `getSel` or set with `setSel`.
void ExchangeIndex(CDataExchange* pDX, int id, int& index, UINT getSel, UINT setSel)
{
    HWND hwnd = ControlToExchange(pDX, id);
    if (!hwnd)
        return;
    // With nothing selected the control answers -1, which lands in the index; sending -1 back
    // clears the selection, so that state survives both directions.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(hwnd, getSel, 0, 0));
    else
        ::SendMessage(hwnd, setSel, static_cast<WPARAM>(index), 0);
}

} // namespace

// The flag sets the direction for all steps run with this object: TRUE reads the controls into the
// variables, FALSE fills the controls. A null window is allowed; no control is then found and the
// steps do nothing, except that DDX_Control fails.
CDataExchange::CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd)
{
}

// The id is recorded even when the control does not exist, because Fail and DDV_MaxChars refer to
// the latest step. A DDV_ call therefore belongs directly after the DDX_ call of its control.
HWND CDataExchange::PrepareCtrl(int id)
{
    HWND hwnd = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    m_idLastControl = static_cast<UINT>(id);
    m_bEditLastControl = FALSE;
    return hwnd;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND hwnd = PrepareCtrl(id);
    // Must follow PrepareCtrl, which resets the flag.
    m_bEditLastControl = TRUE;
    return hwnd;
}

// The flag is set before any early return, so the failure counts even without a window or control
// to focus. An edit control also gets its whole text selected, ready to be typed over.
void CDataExchange::Fail()
{
    m_bFailed = TRUE;
    if (!m_pDlgWnd || !m_idLastControl)
        return;
    HWND last = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<int>(m_idLastControl));
    if (!last)
        return;
    ::SetFocus(last);
    if (m_bEditLastControl)
        ::SendMessage(last, EM_SETSEL, 0, -1);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    if (pDX->m_bFailed)
        return;
    HWND hwnd = pDX->PrepareEditCtrl(id);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        const std::string text = TextOf(hwnd);
        value = CString(text.c_str(), static_cast<int>(text.size()));
    } else {
        SetTextIfChanged(hwnd, value.GetString());
    }
}

// maxLen counts the terminator: with 8, at most 7 characters are stored and a longer text is cut
// without a message. When filling the control, the buffer must already hold a terminated string.
void DDX_Text(CDataExchange* pDX, int id, LPTSTR value, int maxLen)
{
    if (pDX->m_bFailed || !value || maxLen <= 0)
        return;
    HWND hwnd = pDX->PrepareEditCtrl(id);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        ::GetWindowText(hwnd, value, maxLen);
    } else {
        SetTextIfChanged(hwnd, value);
    }
}

void DDX_Text(CDataExchange* pDX, int id, int& value) { ExchangeSigned(pDX, id, value, INT32_MIN, INT32_MAX, kParseInt); }

// These limits equal those of long long, so for this type ERANGE alone catches numbers that are
// too large or too small.
void DDX_Text(CDataExchange* pDX, int id, long& value) { ExchangeSigned(pDX, id, value, INT64_MIN, INT64_MAX, kParseInt); }

void DDX_Text(CDataExchange* pDX, int id, short& value) { ExchangeSigned(pDX, id, value, INT16_MIN, INT16_MAX, kParseInt); }

void DDX_Text(CDataExchange* pDX, int id, UINT& value) { ExchangeUnsigned(pDX, id, value, UINT32_MAX, kParseUInt); }

void DDX_Text(CDataExchange* pDX, int id, unsigned long& value)
{
    ExchangeUnsigned(pDX, id, value, UINT64_MAX, kParseUInt);
}

void DDX_Text(CDataExchange* pDX, int id, BYTE& value) { ExchangeUnsigned(pDX, id, value, 255, kParseByte); }

void DDX_Text(CDataExchange* pDX, int id, double& value) { ExchangeReal(pDX, id, value, DBL_DIG); }

void DDX_Text(CDataExchange* pDX, int id, float& value) { ExchangeReal(pDX, id, value, FLT_DIG); }

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    HWND hwnd = ControlToExchange(pDX, id);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessage(hwnd, BM_GETCHECK, 0, 0));
    } else {
        // The caller's variable is corrected too, not just the state sent; 0, 1 and 2 are
        // unchecked, checked and indeterminate.
        if (value < 0 || value > 2)
            value = 0; // not a check state
        ::SendMessage(hwnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

// Takes the id of the group's first control, describes the controls up to the next group as plain
// items, and leaves the meaning of the value to the RadioGroup functions. Both directions share
// this gathering.
void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    if (pDX->m_bFailed)
        return;
    HWND first = pDX->PrepareCtrl(id);
    if (!first)
        return;
    std::vector<HWND> controls = ControlsFrom(first);
    std::vector<vt::mfc::RadioGroupItem> items;
    for (HWND c : controls) {
        vt::mfc::RadioGroupItem item;
        item.style = static_cast<uint32_t>(::GetWindowLongPtr(c, GWL_STYLE));
        // The first control is exempt, since it normally carries WS_GROUP itself; the next one
        // with that style opens another group.
        if (!items.empty() && (item.style & WS_GROUP))
            break;
        item.isRadio = IsRadio(c);
        // The check state is asked of radio buttons alone, as other controls may give that message
        // number another meaning.
        item.checked = item.isRadio && ::SendMessage(c, BM_GETCHECK, 0, 0) != 0;
        items.push_back(item);
    }
    // items cannot be empty here: first is not null, and the loop can break only after one item is
    // stored.
    items[0].style |= WS_GROUP; // the group starts here whatever the first control's style says
    const size_t n = vt::mfc::RadioGroupLength(items);
    items.resize(n);
    if (pDX->m_bSaveAndValidate) {
        value = vt::mfc::ReadRadioGroup(items);
        return;
    }
    // The copy shows which buttons really change, so the others get no message. items[i] and
    // controls[i] name the same control because both lists were filled in the same order.
    std::vector<vt::mfc::RadioGroupItem> before = items;
    vt::mfc::WriteRadioGroup(items, value);
    for (size_t i = 0; i < n; ++i)
        if (items[i].isRadio && items[i].checked != before[i].checked)
            ::SendMessage(controls[i], BM_SETCHECK, items[i].checked ? 1 : 0, 0);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    // A control object that already has a window was bound by an earlier exchange, so repeated
    // exchanges in either direction leave it alone.
    if (pDX->m_bFailed || control.m_hWnd)
        return;
    HWND hwnd = pDX->PrepareCtrl(id);
    if (!hwnd || !control.SubclassWindow(hwnd))
        pDX->Fail(); // a control the template lacks, or one another object holds
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index)
{
    ExchangeIndex(pDX, id, index, CB_GETCURSEL, CB_SETCURSEL);
}

// Filling selects the first item that begins with the text, ignoring case: "Re" can select "Red".
// Use DDX_CBStringExact where the whole item must match.
void DDX_CBString(CDataExchange* pDX, int id, CString& value)
{
    HWND hwnd = ControlToExchange(pDX, id);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        const std::string text = TextOf(hwnd);
        value = CString(text.c_str(), static_cast<int>(text.size()));
    } else if (::SendMessage(hwnd, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
               kError) {
        ::SetWindowText(hwnd, value.GetString()); // the edit's text (a drop-down list ignores it)
    }
}

void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value)
{
    HWND hwnd = ControlToExchange(pDX, id);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        // Reading has no search in it, so both variants share one path.
        DDX_CBString(pDX, id, value);
        return;
    }
    // Starting at -1 searches the whole list from its first item; the match covers the full text
    // but ignores case.
    const LRESULT i = ::SendMessage(hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(value.GetString()));
    if (i == kError)
        ::SetWindowText(hwnd, value.GetString());
    else
        ::SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index)
{
    ExchangeIndex(pDX, id, index, LB_GETCURSEL, LB_SETCURSEL);
}

void DDX_LBString(CDataExchange* pDX, int id, CString& value)
{
    HWND hwnd = ControlToExchange(pDX, id);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        const LRESULT i = ::SendMessage(hwnd, LB_GETCURSEL, 0, 0);
        if (i == kError) {
            // Without a selection the variable is emptied rather than left with its former text.
            value.Empty();
            return;
        }
        const LRESULT n = ::SendMessage(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // LB_GETTEXT also writes a terminator, hence the extra byte; a failed length query still
        // leaves room for that one.
        std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
        ::SendMessage(hwnd, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        value = text.c_str();
    } else if (::SendMessage(hwnd, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
               kError) {
        ::SendMessage(hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0); // no item starts so: none selected
    }
}

void DDX_LBStringExact(CDataExchange* pDX, int id, CString& value)
{
    HWND hwnd = ControlToExchange(pDX, id);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        DDX_LBString(pDX, id, value);
        return;
    }
    const LRESULT i = ::SendMessage(hwnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(value.GetString()));
    ::SendMessage(hwnd, LB_SETCURSEL, static_cast<WPARAM>(i == kError ? -1 : i), 0);
}

// Works in both directions: reading refuses a text longer than maxChars (exactly maxChars is
// accepted), and filling tells the edit control to stop typing at that length.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars)
{
    if (pDX->m_bFailed)
        return;
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > maxChars) {
            const std::string n = std::to_string(maxChars);
            const std::string message = vt::win32::FormatInserts(kStringSize, {n.c_str()});
            Complain(pDX, message.c_str());
        }
        return;
    }
    // The limit goes to the control prepared last, so another DDX_ call in between would send it
    // to the wrong control or to none.
    if (pDX->m_idLastControl && pDX->m_bEditLastControl && pDX->m_pDlgWnd) {
        HWND last = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, static_cast<int>(pDX->m_idLastControl));
        if (last)
            ::SendMessage(last, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
    }
}

// Both limits are allowed values: with 1 and 100, 100 passes and 101 fails. While the controls are
// being filled, FailRange ignores the failure.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (value < minVal || value > maxVal)
        FailRange(pDX, kIntRange, minVal, maxVal, "%d");
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (value < minVal || value > maxVal)
        FailRange(pDX, kIntRange, minVal, maxVal, "%u");
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    if (value < minVal || value > maxVal)
        FailRange(pDX, kIntRange, minVal, maxVal, "%ld");
}

void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    DDV_MinMaxUInt(pDX, value, minVal, maxVal);
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal)
{
    if (value < minVal || value > maxVal)
        FailRange(pDX, kRealRange, minVal, maxVal, "%g");
}

void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal)
{
    // The comparison is made in float, and the limits are widened just for the message, so
    // FailRange gets the double that "%g" expects.
    if (value < minVal || value > maxVal)
        FailRange(pDX, kRealRange, static_cast<double>(minVal), static_cast<double>(maxVal), "%g");
}

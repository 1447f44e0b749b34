// ComboWindow.h: the combo box calls the foundation's combo helpers use, sent to a real
// COMBOBOX window (for the tests of those helpers).
#pragma once

#include "platform/win32/ctl_combobox.h"
#include "platform/win32/window.h"

#include <string>

namespace vt::testing {

// A drop-down list combo box of its own (a pop-up window), destroyed with the object.
struct Combo {
    HWND h = nullptr;
    explicit Combo(DWORD style = 0)
    {
        h = CreateWindowEx(0, "COMBOBOX", "", WS_POPUP | CBS_DROPDOWNLIST | style, 0, 0, 120, 200, nullptr, nullptr,
                           nullptr, nullptr);
    }
    ~Combo() { DestroyWindow(h); }
    void ResetContent() { SendMessage(h, CB_RESETCONTENT, 0, 0); }
    int AddString(const char* s) { return static_cast<int>(SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    int SetItemData(int i, DWORD_PTR d) { return static_cast<int>(SendMessage(h, CB_SETITEMDATA, i, static_cast<LPARAM>(d))); }
    DWORD_PTR GetItemData(int i) const { return static_cast<DWORD_PTR>(SendMessage(h, CB_GETITEMDATA, i, 0)); }
    int GetCount() const { return static_cast<int>(SendMessage(h, CB_GETCOUNT, 0, 0)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(h, CB_GETCURSEL, 0, 0)); }
    int SetCurSel(int i) { return static_cast<int>(SendMessage(h, CB_SETCURSEL, i, 0)); }
    std::string Text(int i) const
    {
        char buffer[128] = {};
        SendMessage(h, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
};

} // namespace vt::testing

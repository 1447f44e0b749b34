// WindowFixture.h: shared helpers of the window stand-in's tests: a window class that logs
// its messages, and a fixture that fails when a test leaves windows behind.
#pragma once

#include "platform/win32/display.h"
#include "platform/win32/gdi.h"
#include "platform/win32/message.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vt::win32::testing {

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every window of class "VtLogWindow" logs the messages it gets into Log(); a test may add a
// handler per message that answers instead of DefWindowProc.
inline std::vector<Logged>& Log()
{
    static std::vector<Logged> log;
    return log;
}
inline std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>>& Handlers()
{
    static std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> handlers;
    return handlers;
}

inline LRESULT CALLBACK LogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back(Logged{hwnd, message, wParam, lParam});
    auto it = Handlers().find(message);
    if (it != Handlers().end())
        return it->second(hwnd, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

inline void RegisterLogClass(const char* name, UINT style = CS_DBLCLKS, HBRUSH background = nullptr)
{
    WNDCLASS wc;
    wc.style = style;
    wc.lpfnWndProc = LogProc;
    wc.lpszClassName = name;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    RegisterClass(&wc); // a second registration answers ERROR_CLASS_ALREADY_EXISTS: fine here
}

// The messages of one kind in the log, in order.
inline std::vector<Logged> Messages(UINT message)
{
    std::vector<Logged> out;
    for (const Logged& l : Log())
        if (l.message == message)
            out.push_back(l);
    return out;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterLogClass("VtLogWindow");
        Log().clear();
        Handlers().clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(WindowCount(), 0u) << "a test left windows behind";
        Handlers().clear();
    }
    // A visible top-level window with a client area of cx x cy at screen (x, y) (no frame).
    static HWND TopLevel(int x, int y, int cx, int cy, DWORD style = WS_POPUP | WS_VISIBLE)
    {
        return CreateWindowEx(0, "VtLogWindow", "top", style, x, y, cx, cy, nullptr, nullptr, nullptr, nullptr);
    }
    static HWND Child(HWND parent, int id, int x, int y, int cx, int cy, DWORD style = WS_CHILD | WS_VISIBLE, DWORD ex = 0)
    {
        return CreateWindowEx(ex, "VtLogWindow", "child", style, x, y, cx, cy, parent,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
};

// The colour of the pixel at (x, y) of a PNG file (a screenshot); CLR_INVALID when it cannot be
// read.
inline COLORREF PngPixel(const std::string& png, int x, int y)
{
    HBITMAP bitmap = LoadPngBitmap(png);
    if (!bitmap)
        return CLR_INVALID;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bitmap);
    COLORREF c = GetPixel(mem, x, y);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bitmap);
    return c;
}

} // namespace vt::win32::testing

// window_test.cpp: classes, creation and destruction order, C++ subclassing, text and the
// window tree.
#include "WindowFixture.h"

#include "platform/win32/error.h"

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// Tests the life of a window through the fixture's message log and its table of handlers: class
// registration and lookup, creation, destruction, and the tree with its texts and ids. Handlers()
// lets a test answer a message in the window's place, and Log() keeps what arrived and in which
// order. Recorder stands between the sender and the class procedure to show that a C++ object is
// asked first and can change the answer.
class WindowClassTest : public WindowTest {};

TEST_F(WindowClassTest, RegisteringAnExistingClassAnswers1410)
{
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VtTwiceRegistered";
    wc.style = CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS;
    EXPECT_NE(RegisterClass(&wc), 0);
    wc.lpszClassName = "VTTWICEREGISTERED"; // names compare without case
    // Cleared first, so that the code read below can only come from the refused call.
    SetLastError(0);
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    WNDCLASS got;
    ASSERT_TRUE(GetClassInfo(nullptr, "vttwiceregistered", &got));
    EXPECT_EQ(got.style, static_cast<UINT>(CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS));
    SetLastError(0);
    EXPECT_EQ(CreateWindowEx(0, "VtNoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

// Handles are compared as plain values, so this also works after the windows are destroyed, which
// is when the log is read.
std::string Name(HWND w, HWND top, HWND a, HWND b, HWND owned)
{
    return w == top ? "top" : w == a ? "a" : w == b ? "b" : w == owned ? "owned" : "?";
}

TEST_F(WindowClassTest, CreationAndDestructionSendTheirMessagesInOrder)
{
    HWND top = TopLevel(10, 10, 200, 100);
    EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(Log()[1].message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(Log()[2].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(Log()[2].lParam, MAKELPARAM(200, 100));
    EXPECT_EQ(Log()[3].message, static_cast<UINT>(WM_MOVE));
    HWND a = Child(top, 1, 0, 0, 50, 50);
    HWND b = Child(a, 2, 5, 5, 10, 10);
    HWND owned = CreateWindowEx(0, "VtLogWindow", "owned", WS_POPUP, 0, 0, 10, 10, a, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top); // the owner is the top-level window
    Log().clear();
    EXPECT_TRUE(DestroyWindow(top));
    std::vector<std::string> order;
    for (const Logged& l : Log())
        if (l.message == WM_DESTROY || l.message == WM_NCDESTROY)
            order.push_back((l.message == WM_DESTROY ? "destroy " : "ncdestroy ") + Name(l.hwnd, top, a, b, owned));
    // The owned popup is finished completely before its owner starts. WM_DESTROY then runs from
    // the parent down to b, and WM_NCDESTROY from b back up, so a parent outlives its children.
    EXPECT_EQ(order, (std::vector<std::string>{"destroy owned", "ncdestroy owned", "destroy top", "destroy a", "destroy b",
                                               "ncdestroy b", "ncdestroy a", "ncdestroy top"}));
    for (HWND w : {top, a, b, owned})
        EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowClassTest, CreateRefusedByTheWindowLeavesNothing)
{
    struct Case {
        UINT message;
        LRESULT answer;
    } cases[] = {{WM_NCCREATE, FALSE}, {WM_CREATE, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Without this the WM_NCCREATE refusal of the first row would still be in place, and the
        // second row would never get as far as WM_CREATE.
        Handlers().clear();
        Handlers()[c.message] = [&](HWND, WPARAM, LPARAM) { return c.answer; };
        EXPECT_EQ(TopLevel(0, 0, 10, 10), nullptr);
        EXPECT_EQ(WindowCount(), 0u);
    }
}

class Recorder : public WindowObject {
public:
    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        seen.push_back(message);
        // The added 1000 marks an answer that came through this object: the handler's 7 reaches
        // the sender as 1007.
        if (message == WM_USER)
            return 1000 + CallOriginalProc(hwnd, message, wParam, lParam);
        return CallOriginalProc(hwnd, message, wParam, lParam);
    }
    std::vector<UINT> seen;
};

TEST_F(WindowClassTest, ACppObjectSeesEveryMessageFirstAndReachesTheOriginalProcedure)
{
    Recorder early;
    // Attached before the window exists, because WM_NCCREATE is sent during creation and could not
    // be seen by an object attached afterwards.
    AttachObjectToNextWindow(&early);
    HWND w = TopLevel(0, 0, 10, 10, WS_POPUP);
    ASSERT_FALSE(early.seen.empty());
    EXPECT_EQ(early.seen.front(), static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(GetWindowObject(w), &early);
    Handlers()[WM_USER] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 7; };
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 1007);
    EXPECT_EQ(Messages(WM_USER).size(), 1u); // the class procedure ran once, through the object

    Recorder later;
    EXPECT_TRUE(SubclassWindow(w, &later));
    SendMessage(w, WM_USER, 0, 0);
    EXPECT_EQ(later.seen.back(), static_cast<UINT>(WM_USER));
    // Both recorders are locals, so the window has to go before they do. Its last message must
    // still reach the object that took over.
    DestroyWindow(w);
    EXPECT_EQ(later.seen.back(), static_cast<UINT>(WM_NCDESTROY));
}

TEST_F(WindowClassTest, TreeTextAndDialogItems)
{
    HWND top = TopLevel(0, 0, 100, 100);
    HWND first = Child(top, 5000, 0, 0, 10, 10);
    HWND second = Child(top, 1, 0, 0, 10, 10);
    EXPECT_EQ(GetParent(first), top);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetDlgItem(top, 5000), first);
    EXPECT_EQ(GetDlgItem(top, 2), nullptr);
    EXPECT_EQ(GetDlgCtrlID(second), 1);
    EXPECT_EQ(GetWindow(top, GW_CHILD), first); // the first child created stays on top
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_TRUE(IsChild(top, second));

    char buffer[8];
    EXPECT_TRUE(SetWindowText(first, "Hello, world"));
    EXPECT_EQ(GetWindowTextLength(first), 12);
    EXPECT_EQ(GetWindowText(first, buffer, sizeof buffer), 7); // cut to the buffer, ended with a zero
    EXPECT_STREQ(buffer, "Hello, ");
    EXPECT_EQ(GetWindowText(top, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "top");
    EXPECT_EQ(GetWindowLongPtr(first, GWL_STYLE) & WS_CHILD, static_cast<LONG_PTR>(WS_CHILD));
    DestroyWindow(top);
}

} // namespace

// CRDlgAnchors_test.cpp: anchored controls of a real resizable window follow its client size;
// the size grip sits in the corner and answers its hit test as the bottom-right corner.
#include "foundation/CRDlgAnchors.h"

#include <gtest/gtest.h>

#include "platform/mfc/CDialog.h"
#include "platform/win32/ctl_scrollbar.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"
#include "testing/UiScript.h"

#include <string>

namespace {

// Checks that child controls, registered by id with anchor flags, keep their place, move or
// stretch as a real window changes size, and that the size grip stays in the corner and can drive
// the resize itself. The Dialog fixture's window runs on plain DefWindowProc, so its tests call
// anchors.OnSize() by hand after each size change. The last test uses a CDialog subclass instead,
// where WM_SIZE reaches the anchors through the message map. Controls are registered with Add,
// tied to the window by Init, and placed by OnSize, which reports whether anything moved.
enum { kFixed = 101, kCorner = 102, kStretch = 103, kRight = 104, kLate = 105 };

// A resizable top-level window with a client area of 300 x 200 and child controls.
struct Dialog {
    // Holds a window created outside it, so the destructor takes the handle back with Detach
    // before destroying the window; its child controls go with it.
    CWnd wnd;
    Dialog()
    {
        // A class name can be registered only once per process, while each test builds its own
        // Dialog, so later instances skip the registration.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc;
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = "VtAnchorDialog";
            RegisterClass(&wc);
            registered = true;
        }
        // This is the wanted client area. AdjustWindowRectEx grows it by the frame, which can make
        // left and top negative, so the window size is taken as right - left and bottom - top.
        RECT r{0, 0, 300, 200};
        AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
        HWND h = CreateWindowEx(0, "VtAnchorDialog", "anchors", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        wnd.Attach(h);
        // In the 300 x 200 client area kCorner ends at 290,190, ten from both far edges, and
        // kStretch spans 10,40 to 290,160.
        Child(kFixed, 10, 10, 80, 20);
        Child(kCorner, 220, 170, 70, 20);
        Child(kStretch, 10, 40, 280, 120);
        Child(kRight, 220, 10, 70, 20);
        Child(kLate, 10, 170, 80, 20);
    }
    ~Dialog() { ::DestroyWindow(wnd.Detach()); }
    void Child(int id, int x, int y, int w, int h)
    {
        // For a WS_CHILD window the menu argument carries the control id, which GetDlgItem later
        // looks up; intptr_t widens the int to pointer size first.
        CreateWindowEx(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE, x, y, w, h, wnd.m_hWnd,
                       reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    // Makes the client area w x h.
    void Resize(int w, int h)
    {
        RECT r{0, 0, w, h};
        AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
        ::SetWindowPos(wnd.m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    }
    RECT Where(int id)
    {
        RECT r;
        ::GetWindowRect(::GetDlgItem(wnd.m_hWnd, id), &r);
        // GetWindowRect answers in screen coordinates; converting to client ones makes the result
        // independent of where the window stands.
        wnd.ScreenToClient(&r);
        return r;
    }
};

// Comparing rectangles as text makes a failed check print all four edges: a control at 10,10 of
// size 80 x 20 reads "10,10,90,30".
std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

} // namespace

TEST(CRDlgAnchors, ControlsFollowTheClientSize)
{
    Dialog dlg;
    CRDlgAnchors anchors(FALSE);
    anchors.Add(kFixed, 0);
    anchors.Add(kCorner, ANCHOR_MOVE_X | ANCHOR_MOVE_Y);
    anchors.Add(kStretch, ANCHOR_SIZE_X | ANCHOR_SIZE_Y);
    anchors.Add(kRight, ANCHOR_MOVE_X);
    EXPECT_FALSE(anchors.OnSize()) << "no dialog yet";
    anchors.Init(&dlg.wnd);
    EXPECT_FALSE(anchors.OnSize()) << "the size it started with";

    // A control moved after Init by its dialog is still recorded where it was at Init.
    ::MoveWindow(::GetDlgItem(dlg.wnd.m_hWnd, kLate), 10, 175, 80, 20, FALSE);
    // The baseline for kLate is therefore top 175, not the 170 it was created with: a client 40
    // higher puts it at 175 + 40 = 215.
    anchors.Add(kLate, ANCHOR_MOVE_Y); // added after Init: its rectangle is taken now

    // The rows run in order on one window, yet the expected places depend only on the difference
    // from 300 x 200. For 270 x 180 that is -30, -20: kCorner goes from 220,170 to 190,150, and
    // kStretch keeps its top left while its far corner goes from 290,160 to 260,140. The last row
    // repeats the size before it, so OnSize must report no move.
    struct Case {
        int w, h;
        bool moves;
        const char *fixed, *corner, *stretch, *right, *late;
    } cases[] = {
        {330, 240, true, "10,10,90,30", "250,210,320,230", "10,40,320,200", "250,10,320,30", "10,215,90,235"},
        {330, 200, true, "10,10,90,30", "250,170,320,190", "10,40,320,160", "250,10,320,30", "10,175,90,195"},
        {270, 180, true, "10,10,90,30", "190,150,260,170", "10,40,260,140", "190,10,260,30", "10,155,90,175"},
        {300, 200, true, "10,10,90,30", "220,170,290,190", "10,40,290,160", "220,10,290,30", "10,175,90,195"},
        {300, 200, false, "10,10,90,30", "220,170,290,190", "10,40,290,160", "220,10,290,30", "10,175,90,195"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        dlg.Resize(c.w, c.h);
        EXPECT_EQ(anchors.OnSize(), c.moves ? TRUE : FALSE);
        EXPECT_EQ(Text(dlg.Where(kFixed)), c.fixed);
        EXPECT_EQ(Text(dlg.Where(kCorner)), c.corner);
        EXPECT_EQ(Text(dlg.Where(kStretch)), c.stretch);
        EXPECT_EQ(Text(dlg.Where(kRight)), c.right);
        EXPECT_EQ(Text(dlg.Where(kLate)), c.late);
    }
    anchors.Invalidate();
}

TEST(CRDlgAnchors, GripSitsInTheCornerAndResizesFromIt)
{
    Dialog dlg;
    CRDlgAnchors anchors(TRUE);
    ASSERT_NE(anchors.GetGrip(), nullptr);
    EXPECT_EQ(anchors.GetGrip()->GetSafeHwnd(), nullptr) << "its window comes with Init";
    anchors.Init(&dlg.wnd);
    HWND grip = ::GetDlgItem(dlg.wnd.m_hWnd, 59936);
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip, anchors.GetGrip()->GetSafeHwnd());
    // The grip's size comes from the system metrics, so the expected corner is computed; with 17
    // for both it would span 283,183 to 300,200.
    int cx = ::GetSystemMetrics(SM_CXHSCROLL), cy = ::GetSystemMetrics(SM_CYVSCROLL);
    EXPECT_EQ(Text(dlg.Where(59936)), Text(RECT{300 - cx, 200 - cy, 300, 200}));

    POINT inside{300 - cx / 2, 200 - cy / 2};
    // WM_NCHITTEST carries screen coordinates, so the client point must be converted before it is
    // packed.
    dlg.wnd.ClientToScreen(&inside);
    EXPECT_EQ(::SendMessage(grip, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTBOTTOMRIGHT);

    // Pressing on the grip and dragging resizes the dialog from its bottom-right corner.
    POINT at{cx / 2, cy / 2};
    // The points are relative to the grip. Press, move and release are each pumped before the next
    // step, and the move of 40,30 turns the 300 x 200 client area into 340 x 230.
    vt::win32::test::MouseInput(grip, WM_LBUTTONDOWN, at.x, at.y);
    vt::win32::test::PumpMessages();
    vt::win32::test::MouseInput(grip, WM_MOUSEMOVE, at.x + 40, at.y + 30);
    vt::win32::test::PumpMessages();
    vt::win32::test::MouseInput(grip, WM_LBUTTONUP, at.x + 40, at.y + 30);
    vt::win32::test::PumpMessages();
    RECT client;
    dlg.wnd.GetClientRect(&client);
    EXPECT_EQ(client.right, 340);
    EXPECT_EQ(client.bottom, 230);
    // Nothing in the fixture's window tells the anchors about the drag, so the call is made here.
    // It also moves the grip, which was never passed to Add.
    EXPECT_TRUE(anchors.OnSize());
    EXPECT_EQ(Text(dlg.Where(59936)), Text(RECT{340 - cx, 230 - cy, 340, 230})) << "the grip stays in the corner";
}

TEST(CRWndSzGrip, ClientHitsAnswerAsTheBottomRightCorner)
{
    Dialog dlg;
    // A plain bar answers its client area as such: the grip turns that into the corner, and
    // passes any other answer on.
    CRWndSzGrip grip;
    ASSERT_TRUE(grip.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, RECT{10, 100, 110, 117}, &dlg.wnd, 300));
    // The bar is 100 x 17, so 50,8 lies in its middle and 500,500 far beyond it.
    POINT inside{50, 8}, outside{500, 500};
    grip.ClientToScreen(&inside);
    EXPECT_EQ(grip.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTBOTTOMRIGHT);
    LRESULT beyond = grip.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(outside.x, outside.y));
    EXPECT_NE(beyond, HTCLIENT);
    EXPECT_NE(beyond, HTBOTTOMRIGHT);
}

namespace {

// The id 200 and the caption are what CAnchoredDlg and the script below refer to, and
// WS_THICKFRAME is what makes the dialog resizable. Positions are in dialog units that depend on
// the font, so the test compares places before and after instead of fixed pixels.
const char* const kAnchorScript = R"(
200 DIALOGEX 0, 0, 200, 120
STYLE WS_POPUP | WS_CAPTION | WS_THICKFRAME
CAPTION "Resizable"
FONT 8, "MS Shell Dlg"
BEGIN
    EDITTEXT 1001, 7, 7, 186, 80
    DEFPUSHBUTTON "OK", IDOK, 90, 96, 50, 14
    PUSHBUTTON "Cancel", IDCANCEL, 143, 96, 50, 14
END
)";

// A resizable dialog as the dialog bases use the anchors: registered in its set-up, attached
// when it initialises, asked on every size change.
class CAnchoredDlg : public CDialog {
public:
    CAnchoredDlg() : CDialog(200) {}
    CRDlgAnchors anchors{TRUE};
    // Counts the size changes that really moved controls; read after DoModal has returned.
    int moves = 0;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        anchors.Add(1001, ANCHOR_SIZE_X | ANCHOR_SIZE_Y);
        anchors.Add(IDOK, ANCHOR_MOVE_X | ANCHOR_MOVE_Y);
        anchors.Add(IDCANCEL, ANCHOR_MOVE_X | ANCHOR_MOVE_Y);
        // A WM_SIZE that arrives before this point does no harm: without a dialog anchors.OnSize()
        // returns FALSE and the handler below skips its work.
        anchors.Init(this);
        return TRUE;
    }

protected:
    afx_msg void OnSize(UINT type, int cx, int cy)
    {
        CDialog::OnSize(type, cx, cy);
        if (anchors.OnSize()) {
            ++moves;
            anchors.Invalidate();
        }
    }
    DECLARE_MESSAGE_MAP()
};

// OnSize is not virtual, so this map entry is what routes WM_SIZE to it.
BEGIN_MESSAGE_MAP(CAnchoredDlg, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

} // namespace

TEST(CRDlgAnchors, ModalDialogResizedByItsGrip)
{
    std::string error;
    HINSTANCE module = vt::win32::LoadResourceModuleFromText(kAnchorScript, "anchors.rc", "", &error);
    ASSERT_NE(module, nullptr) << error;
    // The resource handle decides where CDialog finds template 200, so the old one is kept and put
    // back for later tests.
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(module);
    {
        // The inner block ends the script and the dialog before the module with their template is
        // freed.
        vt::testing::UiScript script;
        // Filled while the dialog is open and checked after DoModal, when its controls no longer
        // exist.
        RECT okBefore{}, okAfter{}, editBefore{}, editAfter{}, gripAfter{};
        RECT client{};
        script.dialogAs<CAnchoredDlg>(200, "Resizable", [&](CAnchoredDlg& d) {
            auto where = [&](int id) {
                RECT r;
                ::GetWindowRect(::GetDlgItem(d.m_hWnd, id), &r);
                d.ScreenToClient(&r);
                return r;
            };
            okBefore = where(IDOK);
            editBefore = where(1001);
            HWND grip = ::GetDlgItem(d.m_hWnd, 59936);
            ASSERT_NE(grip, nullptr);
            // The pointer's path in screen points: the grip moves with the corner under it.
            POINT start{4, 4};
            ::ClientToScreen(grip, &start);
            // Offsets count from the starting screen point and are converted anew each time. Once
            // the first move has shifted the grip by 30,10, the offset 60,25 becomes 34,19 within
            // the grip, not 64,29.
            auto mouse = [&](UINT message, int dx, int dy) {
                POINT p{start.x + dx, start.y + dy};
                ::ScreenToClient(grip, &p);
                vt::win32::test::MouseInput(grip, message, p.x, p.y);
                vt::win32::test::PumpMessages();
            };
            mouse(WM_LBUTTONDOWN, 0, 0);
            mouse(WM_MOUSEMOVE, 30, 10);
            mouse(WM_MOUSEMOVE, 60, 25);
            mouse(WM_LBUTTONUP, 60, 25);
            d.GetClientRect(&client);
            okAfter = where(IDOK);
            editAfter = where(1001);
            gripAfter = where(59936);
            d.EndDialog(IDOK);
        });
        CAnchoredDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_GT(dlg.moves, 0) << "the size changes reached the anchors through WM_SIZE";
        // OK moves with the corner and keeps its size, while the edit control keeps its top left
        // and only its far edges move by 60 and 25.
        EXPECT_EQ(Text(okAfter), Text(RECT{okBefore.left + 60, okBefore.top + 25, okBefore.right + 60,
                                           okBefore.bottom + 25}));
        EXPECT_EQ(Text(editAfter), Text(RECT{editBefore.left, editBefore.top, editBefore.right + 60,
                                             editBefore.bottom + 25}));
        EXPECT_EQ(gripAfter.right, client.right);
        EXPECT_EQ(gripAfter.bottom, client.bottom);
    }
    AfxSetResourceHandle(previous);
    FreeResourceModule(module);
}

// keynote_drag_child.cpp: a program the tests start to play Plansmith's part of a drag between
// programs: it shows a keynote tree of Plansmith's kind, presses on the keynote given, moves
// off the items and releases outside its own windows; the drop goes, through the drop channel,
// to the process and point named on the command line.
//
//     vt-keynote-drag-child <pid> <x> <y> <item text>
//     vt-keynote-drag-child x11 <x> <y> <item text>
//
// With "x11" the program shows its window on the X display DISPLAY names and releases at the
// screen point (x, y); nothing names the receiver: the display finds the process whose
// top-level window is there.
//
// Prints "done=<the tree's OLE drag ended> beeps=<beeps> dragging=<still dragging>" and ends
// with 0, 2 for a bad command line, or 3 when the X display cannot be opened.
#include "keynotes/CMyTreeCtrl.h"

#include "platform/win32/display.h"
#include "platform/win32/dropchannel.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <pid> <x> <y> <item text>\n", argv[0]);
        return 2;
    }
    const bool x11 = std::string(argv[1]) == "x11";
    const int pid = x11 ? 0 : std::atoi(argv[1]);
    const POINT at{std::atoi(argv[2]), std::atoi(argv[3])};
    const std::string itemText = argv[4];
    if (x11 && !vt::win32::OpenX11Display()) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 3;
    }

    CWnd frame;
    if (!frame.CreateEx(0, AfxRegisterWndClass(0), "QRV KeyNote-Tree", WS_POPUP | WS_VISIBLE, 0, 0, 320, 260, nullptr,
                        nullptr))
        return 1;
    CMyTreeCtrl tree(CMyTreeCtrl::Variant::Plansmith);
    if (!tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 300, 240),
                     &frame, 112))
        return 1;
    HTREEITEM division = tree.InsertAtLevel("01 - GENERAL REQUIREMENTS", 0, 0, 0);
    HTREEITEM section = tree.InsertAtLevel("01 10 00 - Summary", 1, 1, 1);
    HTREEITEM keynote = tree.InsertAtLevel(itemText.c_str(), 2, 2, 3);
    tree.Expand(division, TVE_EXPAND);
    tree.Expand(section, TVE_EXPAND);
    vt::win32::test::PumpMessages();

    // Released on none of this program's windows: the other process's window is there (on the
    // X display the release point itself; headless, the one the finder names).
    POINT release{1000, 900};
    if (x11) {
        release = at;
    } else {
        vt::win32::SetForeignDropFinder([&](const std::string&, POINT, vt::win32::ForeignDrop& target) {
            target.pid = pid;
            target.pt = at;
            return true;
        });
    }
    std::vector<vt::win32::DragStep> steps{{vt::win32::DragStep::Move, release, MK_LBUTTON},
                                           {vt::win32::DragStep::Release, release, 0}};
    size_t next = 0;
    vt::win32::SetDragPath([&](vt::win32::DragStep& step) {
        if (next >= steps.size())
            return false;
        step = steps[next++];
        return true;
    });

    CRect row;
    tree.GetItemRect(keynote, &row, TRUE);
    const CPoint press(row.left + 10, row.CenterPoint().y); // a long label runs past the window
    const int beeps = vt::win32::test::BeepCount();
    auto mouse = [&](UINT message, CPoint p) {
        vt::win32::test::MouseInput(tree.m_hWnd, message, p.x, p.y);
        vt::win32::test::PumpMessages();
    };
    mouse(WM_LBUTTONDOWN, press);
    mouse(WM_MOUSEMOVE, press + CPoint(8, 0));
    mouse(WM_MOUSEMOVE, CPoint(40, 230)); // below the last item: the OLE drag starts
    std::printf("done=%d beeps=%d dragging=%d\n", tree.OleDragDone() ? 1 : 0, vt::win32::test::BeepCount() - beeps,
                tree.IsDragging() ? 1 : 0);
    std::fflush(stdout);
    tree.DestroyWindow();
    frame.DestroyWindow();
    if (x11) vt::win32::CloseDisplay();
    return 0;
}

// CRDlgAnchors.cpp: dialog resize anchors and the size grip (see CRDlgAnchors.h).
#include "foundation/CRDlgAnchors.h"

#include "platform/win32/sysparams.h"

namespace {

// Used both to create the grip's window and to anchor it, so that OnSize finds it by this id like
// the dialog's own controls.
const UINT kGripId = 59936;
const DWORD kGripStyle = 0x5000001C; // child, visible, size box with the grip, bottom-right aligned

} // namespace

BEGIN_MESSAGE_MAP(CRWndSzGrip, CScrollBar)
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

LRESULT CRWndSzGrip::OnNcHitTest(CPoint point)
{
    LRESULT hit = CScrollBar::OnNcHitTest(point);
    return hit == HTCLIENT ? HTBOTTOMRIGHT : hit;
}

CRDlgAnchors::CRDlgAnchors(BOOL withGrip)
{
    if (withGrip)
        grip = new CRWndSzGrip;
}

CRDlgAnchors::~CRDlgAnchors()
{
    delete grip;
    while (anchors) {
        Anchor* next = anchors->next;
        delete anchors;
        anchors = next;
    }
}

void CRDlgAnchors::TakeRect(Anchor* anchor)
{
    // The rectangle is kept in the dialog's client coordinates, which MoveWindow expects for a
    // child window. It stays empty when there is no dialog or no such control.
    anchor->rect = RECT{};
    CWnd* control = dialog ? dialog->GetDlgItem(static_cast<int>(anchor->id)) : nullptr;
    if (!control)
        return;
    control->GetWindowRect(&anchor->rect);
    dialog->ScreenToClient(&anchor->rect);
}

void CRDlgAnchors::Add(UINT id, UINT flags)
{
    // New entries go to the head of the list. An id added twice keeps both entries, and OnSize
    // then applies the older one last.
    anchors = new Anchor{id, flags, RECT{}, anchors};
    if (dialog)
        TakeRect(anchors);
}

void CRDlgAnchors::Init(CWnd* dlg)
{
    dialog = dlg;
    dialog->GetClientRect(&initialClient);
    // A second call takes the current layout as the new base but does not make the grip's window
    // again.
    if (grip && !grip->GetSafeHwnd()) {
        RECT r{initialClient.right - ::GetSystemMetrics(SM_CXHSCROLL),
               initialClient.bottom - ::GetSystemMetrics(SM_CYVSCROLL), initialClient.right, initialClient.bottom};
        if (grip->Create(kGripStyle, r, dialog, kGripId))
            Add(kGripId, ANCHOR_MOVE_X | ANCHOR_MOVE_Y);
    }
    for (Anchor* a = anchors; a; a = a->next)
        TakeRect(a);
}

BOOL CRDlgAnchors::OnSize()
{
    if (!dialog)
        return FALSE;
    RECT client;
    dialog->GetClientRect(&client);
    // The change is measured from the size at Init and applied to the recorded rectangle, so
    // repeated calls do not add up. If the client width goes from 400 to 460, dx is 60: a control
    // from 300 to 380 moves to 360 to 440 with ANCHOR_MOVE_X, while one from 10 to 380 stretches
    // to 10 to 440 with ANCHOR_SIZE_X.
    int dx = client.right - initialClient.right;
    int dy = client.bottom - initialClient.bottom;
    BOOL moved = FALSE;
    for (Anchor* a = anchors; a; a = a->next) {
        CWnd* control = dialog->GetDlgItem(static_cast<int>(a->id));
        if (!control)
            continue;
        RECT r = a->rect;
        if (dx != 0) {
            if (a->flags & ANCHOR_MOVE_X)
                r.left += dx;
            if (a->flags & (ANCHOR_MOVE_X | ANCHOR_SIZE_X))
                r.right += dx;
        }
        if (dy != 0) {
            if (a->flags & ANCHOR_MOVE_Y)
                r.top += dy;
            if (a->flags & (ANCHOR_MOVE_Y | ANCHOR_SIZE_Y))
                r.bottom += dy;
        }
        // Compared with where the control is now, not with its recorded place: a dialog brought
        // back to its first size puts its controls back too.
        RECT now;
        control->GetWindowRect(&now);
        dialog->ScreenToClient(&now);
        if (!::EqualRect(&now, &r)) {
            control->MoveWindow(&r, TRUE);
            moved = TRUE;
        }
    }
    return moved;
}

void CRDlgAnchors::Invalidate()
{
    if (!dialog)
        return;
    for (Anchor* a = anchors; a; a = a->next)
        if (CWnd* control = dialog->GetDlgItem(static_cast<int>(a->id)))
            control->Invalidate(TRUE);
    dialog->Invalidate(TRUE);
}

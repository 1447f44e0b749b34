// CRDlgAnchors.h: anchors that keep a resizable dialog's controls in place: each anchored
// control follows the change of the dialog's client size on its right and bottom sides by
// moving or stretching; and the size grip put into the dialog's bottom-right corner.
#pragma once

#include "platform/mfc/CScrollBar.h"
#include "platform/mfc/CWnd.h"

// Anchor flags (combinable).
#define ANCHOR_MOVE_X 1u    // moves right with the width change
#define ANCHOR_SIZE_X 2u    // its right side stretches with the width change
#define ANCHOR_MOVE_Y 4u    // moves down with the height change
#define ANCHOR_SIZE_Y 8u    // its bottom side stretches with the height change

// The size grip: a size-box scroll bar that answers the hit test of its client area as the
// bottom-right corner, so that dragging it resizes the dialog.
class CRWndSzGrip : public CScrollBar {
protected:
    afx_msg LRESULT OnNcHitTest(CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CRDlgAnchors {
public:
    // With a grip, its object is made now and its window at Init.
    explicit CRDlgAnchors(BOOL withGrip);
    ~CRDlgAnchors();
    CRDlgAnchors(const CRDlgAnchors&) = delete;
    CRDlgAnchors& operator=(const CRDlgAnchors&) = delete;

    // Anchors the control; once a dialog is attached its rectangle is taken at once.
    void Add(UINT id, UINT flags);
    // Attaches the dialog: its client rectangle now is the base of every later size change;
    // makes the grip's window; takes the rectangle of every anchored control.
    void Init(CWnd* dialog);
    // Puts every anchored control where the client size's change since Init says; TRUE when
    // a control moved.
    BOOL OnSize();
    // Invalidates every anchored control and then the dialog, with erasing.
    void Invalidate();

    CRWndSzGrip* GetGrip() const { return grip; }

private:
    struct Anchor {
        UINT id;
        UINT flags;
        RECT rect;
        Anchor* next;
    };
    void TakeRect(Anchor* anchor);

    CWnd* dialog = nullptr;
    RECT initialClient{};
    CRWndSzGrip* grip = nullptr;
    Anchor* anchors = nullptr; // newest first
};

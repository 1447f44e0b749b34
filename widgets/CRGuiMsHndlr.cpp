// CRGuiMsHndlr.cpp: the mouse handlers: button presses, context menus, dragged bars with an
// inverted tracking line, and scroll-bar tracking with auto-repeat on the root's timer.
#include "widgets/CRGuiMsHndlr.h"

#include "widgets/CRGui.h"
#include "widgets/CRGuiChkBox.h"
#include "widgets/CRGuiRoot.h"

namespace {

// Tracks the mouse for a widget from a press, or from hovering over a dragged bar, until the
// action ends. The handlers turn events into calls on their target and answer with an RGMR code,
// where the _REMOVE codes mean that the handler is finished. They test against rectangles copied
// at construction, so a later layout does not move them. Both scroll-bar handlers hit-test the
// press in the constructor and then share TrackScroll, which changes the scroll model first and
// tells the target afterwards.
BOOL Inside(const RECT& r, int x, int y)
{
    POINT p = {x, y};
    return ::PtInRect(&r, p);
}

} // namespace

CRGuiMsHndlr::CRGuiMsHndlr(CRGui* target) : m_root(target ? target->GetRoot() : nullptr), m_target(target) {}

int CRGuiMsHndlr::OnCommand(int, INT_PTR)
{
    return RGMR_UNUSED;
}

CRGuiMsHndlrBtn::CRGuiMsHndlrBtn(CRGui* target, const RECT* rect) : CRGuiMsHndlr(target), m_rect(*rect) {}

int CRGuiMsHndlrBtn::OnMouse(int event, UINT, int x, int y)
{
    // Any event outside cancels the press, a release included, so RGC_BTNUP is sent only when the
    // button comes up inside.
    if (!Inside(m_rect, x, y)) {
        m_target->OnCommand(RGC_BTNCANCEL, 0, 0);
        return RGMR_UNUSED_REMOVE;
    }
    if (event == RGM_LDOWN) {
        m_target->OnCommand(RGC_BTNDOWN, 0, 0);
        return RGMR_USED;
    }
    if (event == RGM_LUP) {
        m_target->OnCommand(RGC_BTNUP, 0, 0);
        return RGMR_USED_REMOVE;
    }
    return RGMR_USED;
}

CRGuiMsHndlrChkBox::CRGuiMsHndlrChkBox(CRGuiChkBox* target, const RECT* square)
    : CRGuiMsHndlr(target), m_box(target), m_square(*square)
{
}

int CRGuiMsHndlrChkBox::OnMouse(int event, UINT, int x, int y)
{
    // The pointer may leave the square and return, since only the place of the left release
    // counts; a right release ends the handler without a toggle.
    if (event != RGM_LUP && event != RGM_RUP)
        return RGMR_USED;
    if (event == RGM_LUP && Inside(m_square, x, y))
        m_box->Toggle();
    return RGMR_USED_REMOVE;
}

CRGuiMsHndlrCMenu::CRGuiMsHndlrCMenu(CRGui* target, const RECT* rect) : CRGuiMsHndlr(target), m_rect(*rect) {}

int CRGuiMsHndlrCMenu::OnMouse(int event, UINT, int x, int y)
{
    if (!Inside(m_rect, x, y))
        return RGMR_USED_REMOVE;
    if (event == RGM_RUP) {
        m_point = {x, y};
        // The target receives the address of a member, which is valid only while this handler
        // exists.
        m_target->OnCommand(RGC_CONTEXTMENU, reinterpret_cast<INT_PTR>(&m_point), 0);
        return RGMR_USED_REMOVE;
    }
    return RGMR_USED;
}

CRGuiMsHndlrDrag::CRGuiMsHndlrDrag(CRGui* target, const RECT* bar, int code, BOOL horizontal)
    : CRGuiMsHndlr(target), m_start(horizontal ? bar->left : bar->top), m_bar(*bar), m_code(code),
      m_horizontal(horizontal)
{
    m_takesCapture = TRUE;
    if (m_root)
        m_root->SetCursorShape(horizontal ? 1 : 2);
}

void CRGuiMsHndlrDrag::TrackLine(int at)
{
    if (!m_root)
        return;
    if (m_horizontal)
        m_root->DrawTrackLineV(at);
    else
        m_root->DrawTrackLineH(at);
}

int CRGuiMsHndlrDrag::OnMouse(int event, UINT, int x, int y)
{
    const int c = m_horizontal ? x : y;
    if (!m_dragging) {
        // Until the button goes down the handler only hovers, and leaving the bar puts the cursor
        // back and ends it.
        if (!Inside(m_bar, x, y)) {
            if (m_root)
                m_root->SetCursorShape(0);
            return RGMR_UNUSED_REMOVE;
        }
        if (event == RGM_LDOWN) {
            // Keeps the distance from the pointer to the bar's start, so that the bar does not
            // jump to the pointer: a bar at 100 pressed at 103 gives -3, and a release at 150
            // reports 147.
            m_grab = m_start - c;
            m_dragging = TRUE;
            TrackLine(m_start);
            return RGMR_USED;
        }
        return event == RGM_RDOWN ? RGMR_UNUSED_REMOVE : RGMR_USED;
    }
    if (event == RGM_MOVE) {
        TrackLine(c + m_grab);
        return RGMR_USED;
    }
    if (event == RGM_LUP) {
        TrackLine(-1);
        if (m_root)
            m_root->SetCursorShape(0);
        m_dragging = FALSE;
        m_target->OnCommand(m_code, c + m_grab, 0);
        return RGMR_USED_REMOVE;
    }
    return RGMR_USED;
}

namespace {

// The tracking shared by both bars: `Model` is CRGuiVScroll or CRGuiHScroll, `along` the
// coordinate along the bar, `thickness` the bar's size across it.
template <class Model>
int TrackScroll(CRGuiRoot* root, CRGui* target, const RECT& bar, Model* model, const Model& saved, int part,
                int grab, BOOL& repeating, int event, int x, int y, int along, int thickness, int scrollCode,
                int backStep, int fwdStep)
{
    if (part == 3) {
        if (event != RGM_LUP && event != RGM_MOVE)
            return RGMR_USED;
        // The pointer may stray by the bar's thickness on each side: a vertical bar from x 200 to
        // 216 still follows from 184 up to 231.
        RECT near = bar;
        ::InflateRect(&near, thickness, thickness);
        if (Inside(near, x, y)) {
            model->DragTo(&bar, along - grab);
        } else {
            // The thumb jumps back while the pointer strays.
            model->m_pos = saved.m_pos;
            model->m_thumbOffset = 0;
        }
        target->OnCommand(scrollCode, 0, 0);
        if (event == RGM_LUP) {
            model->m_thumbOffset = 0;
            return RGMR_USED_REMOVE;
        }
        return RGMR_USED;
    }
    // Arrows and page areas act only on a release or a timer tick, so a click shorter than the
    // first tick makes its single step at the release.
    if (event != RGM_LUP && event != RGM_TIMER)
        return RGMR_USED;
    // The hit is taken again at the current pointer place, so a pointer that has left the pressed
    // part makes no step.
    model->HitTest(&bar, x, y, nullptr);
    const BOOL onPart = part != 0 && model->m_hit == part;
    if (onPart) {
        switch (part) {
        case 1: model->m_pos -= backStep; break;
        case 2: model->m_pos -= model->m_page; break;
        case 4: model->m_pos += model->m_page; break;
        case 5: model->m_pos += fwdStep; break;
        default: break;
        }
        model->Clamp();
    }
    int answer;
    if (event == RGM_TIMER && onPart) {
        // The first tick on the part resets the timer to half of m_repeatDelay, 200 for a delay of
        // 400, and the flag keeps later ticks from setting it again.
        if (!repeating && root) {
            repeating = TRUE;
            root->SetTimer(root->m_repeatDelay / 2);
        }
        answer = RGMR_USED;
    } else {
        // A release, or a tick with the pointer off the part, ends the tracking; the hit is
        // cleared before the target is told, so that its repaint shows no pressed arrow.
        model->m_hit = 0;
        if (root)
            root->KillTimer();
        answer = RGMR_USED_REMOVE;
    }
    target->OnCommand(scrollCode, 0, 0);
    return answer;
}

} // namespace

CRGuiMsHndlrVSB::CRGuiMsHndlrVSB(CRGui* target, const RECT* bar, CRGuiVScroll* model, int x, int y)
    : CRGuiMsHndlr(target), m_bar(*bar), m_model(model), m_saved(*model)
{
    m_takesCapture = TRUE;
    // m_saved was copied in the initialiser list, before this call changes the model, so a
    // straying thumb drag returns to the position held at the press.
    model->HitTest(bar, x, y, &m_grab);
    // The pressed part is kept here because later hit tests overwrite the model's m_hit.
    m_part = model->m_hit;
    model->m_thumbOffset = 0;
    // Only the arrows start a timer; a page area moves by one page, at the release.
    if ((m_part == 1 || m_part == 5) && m_root)
        m_root->SetTimer(-1);
}

CRGuiMsHndlrVSB::~CRGuiMsHndlrVSB()
{
    // Also stops the timer when the handler is deleted in the middle of a press, before
    // TrackScroll has reached its own KillTimer.
    if ((m_part == 1 || m_part == 5) && m_root)
        m_root->KillTimer();
}

int CRGuiMsHndlrVSB::OnMouse(int event, UINT, int x, int y)
{
    return TrackScroll(m_root, m_target, m_bar, m_model, m_saved, m_part, m_grab, m_repeating, event, x, y, y,
                       m_bar.right - m_bar.left, RGC_VSCROLL, m_model->m_step, m_model->m_step);
}

CRGuiMsHndlrHSB::CRGuiMsHndlrHSB(CRGui* target, const RECT* bar, CRGuiHScroll* model, int x, int y)
    : CRGuiMsHndlr(target), m_bar(*bar), m_model(model), m_saved(*model)
{
    // As for the vertical bar, the grab and the pressed part are fixed once, at the press.
    model->HitTest(bar, x, y, &m_grab);
    m_part = model->m_hit;
    model->m_thumbOffset = 0;
    if ((m_part == 1 || m_part == 5) && m_root)
        m_root->SetTimer(-1);
}

CRGuiMsHndlrHSB::~CRGuiMsHndlrHSB()
{
    if ((m_part == 1 || m_part == 5) && m_root)
        m_root->KillTimer();
}

int CRGuiMsHndlrHSB::OnMouse(int event, UINT, int x, int y)
{
    // Here x runs along the bar and the height is its thickness; the left arrow moves by
    // m_backStep and the right one by m_fwdStep.
    return TrackScroll(m_root, m_target, m_bar, m_model, m_saved, m_part, m_grab, m_repeating, event, x, y, x,
                       m_bar.bottom - m_bar.top, RGC_HSCROLL, m_model->m_backStep, m_model->m_fwdStep);
}

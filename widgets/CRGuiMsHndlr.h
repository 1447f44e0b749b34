// CRGuiMsHndlr.h: mouse handlers. A press on an interactive part of a widget installs one in
// the root (CRGuiRoot::SetMouseHandler); it then sees every mouse event and command first and
// answers an RGuiMsResult that says whether the event was used and whether it is finished.
#pragma once

#include "widgets/CRGuiHScroll.h"
#include "widgets/CRGuiVScroll.h"
#include "widgets/RGuiDefs.h"

#include "platform/win32/types.h"

class CRGui;
class CRGuiChkBox;
class CRGuiRoot;

class CRGuiMsHndlr {
public:
    explicit CRGuiMsHndlr(CRGui* target);
    virtual ~CRGuiMsHndlr() = default;
    CRGuiMsHndlr(const CRGuiMsHndlr&) = delete;
    CRGuiMsHndlr& operator=(const CRGuiMsHndlr&) = delete;

    virtual int OnMouse(int event, UINT flags, int x, int y) = 0;
    // Commands always pass an installed handler.
    virtual int OnCommand(int code, INT_PTR arg);

    CRGui* GetTarget() const { return m_target; }

    CRGuiRoot* m_root = nullptr;
    // The root takes the mouse capture when it installs the handler.
    BOOL m_takesCapture = FALSE;

protected:
    CRGui* m_target;
};

// A button press: pressed look inside, a click on release inside, cancelled outside.
class CRGuiMsHndlrBtn : public CRGuiMsHndlr {
public:
    CRGuiMsHndlrBtn(CRGui* target, const RECT* rect);
    int OnMouse(int event, UINT flags, int x, int y) override;

private:
    RECT m_rect;
};

// A press on a check box: a left release inside the square toggles it; any release ends.
class CRGuiMsHndlrChkBox : public CRGuiMsHndlr {
public:
    CRGuiMsHndlrChkBox(CRGuiChkBox* target, const RECT* square);
    int OnMouse(int event, UINT flags, int x, int y) override;

private:
    CRGuiChkBox* m_box;
    RECT m_square;
};

// A context menu: RGC_CONTEXTMENU with the point on a right release inside.
class CRGuiMsHndlrCMenu : public CRGuiMsHndlr {
public:
    CRGuiMsHndlrCMenu(CRGui* target, const RECT* rect);
    int OnMouse(int event, UINT flags, int x, int y) override;

private:
    RECT m_rect;
    POINT m_point{};
};

// A bar dragged sideways (horizontal = TRUE) or up and down, shown by an inverted tracking
// line; on release the target gets `code` with the final coordinate.
class CRGuiMsHndlrDrag : public CRGuiMsHndlr {
public:
    CRGuiMsHndlrDrag(CRGui* target, const RECT* bar, int code, BOOL horizontal);
    int OnMouse(int event, UINT flags, int x, int y) override;

    int m_start;        // where the line starts (the bar's edge unless the creator sets it)
private:
    void TrackLine(int at);
    RECT m_bar;
    int m_code;
    BOOL m_horizontal;
    BOOL m_dragging = FALSE;
    int m_grab = 0;
};

class CRGuiMsHndlrHDrag : public CRGuiMsHndlrDrag {
public:
    CRGuiMsHndlrHDrag(CRGui* target, const RECT* bar, int code) : CRGuiMsHndlrDrag(target, bar, code, TRUE) {}
};

class CRGuiMsHndlrVDrag : public CRGuiMsHndlrDrag {
public:
    CRGuiMsHndlrVDrag(CRGui* target, const RECT* bar, int code) : CRGuiMsHndlrDrag(target, bar, code, FALSE) {}
};

// Tracks a press on a vertical scroll bar: thumb drags, arrows with auto-repeat, page areas.
class CRGuiMsHndlrVSB : public CRGuiMsHndlr {
public:
    CRGuiMsHndlrVSB(CRGui* target, const RECT* bar, CRGuiVScroll* model, int x, int y);
    ~CRGuiMsHndlrVSB() override;
    int OnMouse(int event, UINT flags, int x, int y) override;

private:
    RECT m_bar;
    CRGuiVScroll* m_model;
    CRGuiVScroll m_saved;
    int m_part = 0;
    int m_grab = 0;
    BOOL m_repeating = FALSE;
};

// The same for a horizontal bar; it holds no mouse capture.
class CRGuiMsHndlrHSB : public CRGuiMsHndlr {
public:
    CRGuiMsHndlrHSB(CRGui* target, const RECT* bar, CRGuiHScroll* model, int x, int y);
    ~CRGuiMsHndlrHSB() override;
    int OnMouse(int event, UINT flags, int x, int y) override;

private:
    RECT m_bar;
    CRGuiHScroll* m_model;
    CRGuiHScroll m_saved;
    int m_part = 0;
    int m_grab = 0;
    BOOL m_repeating = FALSE;
};

// CRGuiBtn.h: the push button of widget trees. It has no look of its own (look classes
// supply Draw); it tracks the mouse through a button handler and turns a click into
// RGC_COMMAND(command id, data), which bubbles up to the root and, unhandled, reaches the
// window hosting the root as WM_RGUI_COMMAND.
#pragma once

#include "widgets/CRGui.h"

class CRGuiBtn : public CRGui {
public:
    CRGuiBtn(int nCmd, int nData);

    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    // Press or hover (visible and enabled only) installs the tracking handler; the event is
    // never reported handled, so a press first takes the focus away from a field elsewhere.
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    // Read-only disables the button.
    void SetReadOnly(BOOL readOnly) override;
    void CalcSize(int cx, int cy) override;
    void Accept(CRGuiVisitor* v) override;
    // Sends the command up through the parent; nothing without a parent.
    virtual void Click();

    // Invalidates only when the flag changes.
    void SetEnabled(BOOL enabled);

    int m_cmd;
    BOOL m_pressed = FALSE;
    BOOL m_enabled = TRUE;
    BOOL m_hot = FALSE;
    BOOL m_visible = TRUE;
    int m_data;
};

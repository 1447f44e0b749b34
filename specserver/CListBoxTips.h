// CListBoxTips.h: a list box with a tooltip over the whole box.
//
// The owner sets tipText before the box is first painted. The first non-client paint with a
// text makes the tooltip (owned by the object), with the box as its one tool, and activates
// it; an empty text never makes one. Every message the box is offered through
// PreTranslateMessage is relayed to the tooltip first.
#pragma once

#include "platform/mfc/CListBox.h"
#include "platform/mfc/CToolTipCtrl.h"

class CListBoxTips : public CListBox {
    DECLARE_DYNAMIC(CListBoxTips)
public:
    CListBoxTips() = default;
    ~CListBoxTips() override;

    BOOL PreTranslateMessage(MSG* msg) override;

    CString tipText;
    CToolTipCtrl* tip = nullptr;

protected:
    afx_msg void OnNcPaint();
    DECLARE_MESSAGE_MAP()
};

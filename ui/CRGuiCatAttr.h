// CRGuiCatAttr.h: one property line of a product card: "<name>:" right-aligned in the label
// column, the value word-wrapped to its right (one block per item of a resolved pick list,
// else the display value).
#pragma once

#include "widgets/CRGui.h"

#include "platform/mfc/CArray.h"

class CQrvMemPropVal;

class CRGuiCatAttr : public CRGui {
public:
    explicit CRGuiCatAttr(CQrvMemPropVal* value);

    // The value's name followed by ":".
    CString GetLabel() const;

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;

    CQrvMemPropVal* m_value; // the manufacturer's document's; not owned

private:
    // The value blocks: the pick list's labels, or the display value.
    void Blocks(CStringArray& out) const;
    int m_labelWidth = 0;
};

// CRGuiSpltV.h: the splitter that puts two panes side by side with a vertical bar between
// them, dragged sideways; the split is a fraction of the width or a fixed width of the left
// pane.
#pragma once

#include "widgets/CRGuiSplt.h"

class CRGuiSpltV : public CRGuiSplt {
public:
    explicit CRGuiSpltV(double fraction) : CRGuiSplt(fraction, TRUE) { m_typeName = "SpltV"; }
};

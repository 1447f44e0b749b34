// CRGuiSpltH.h: the splitter that stacks two panes with a horizontal bar between them, dragged
// up and down; the split is a fraction of the height or a fixed height of the lower pane.
#pragma once

#include "widgets/CRGuiSplt.h"

class CRGuiSpltH : public CRGuiSplt {
public:
    explicit CRGuiSpltH(double fraction) : CRGuiSplt(fraction, FALSE) { m_typeName = "SpltH"; }
};

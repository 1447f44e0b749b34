// CQrvButton.h: the push button of the data-manager dialogs. A button the template declares
// owner-drawn gets a flat face in the image store's button colour (10) with a 3-D frame and
// its text centred in white (colour 11) in one process-wide 10-point "Arial"; other buttons
// bound to it keep the standard look.
#pragma once

#include "platform/mfc/CButton.h"

class CFont;

class CQrvButton : public CButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    // The font every button of the process shares, made on first use.
    static CFont* SharedFont();
};

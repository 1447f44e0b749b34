// CRGuiBtnImgProp.h: the picture button of the property rows: the row chooses the sprite from
// the button's command id (type name "BtnProp"); a tab stop only while it shows a picture,
// outlined when it has the focus.
#pragma once

#include "widgets/CRGuiBtn.h"

class CRGuiBtnImgProp : public CRGuiBtn {
public:
    CRGuiBtnImgProp(int nCmd, int nData);

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    BOOL IsTabStop() override;
    // The sprite the parent row gives for the command id; negative: no picture.
    virtual int GetImage();
};

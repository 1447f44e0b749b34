// CRGuiBtnImgLRowChk.h: the picture button of the check rows: the row chooses the sprite from
// the button's pressed state (type name "BtnManAsn"; never a tab stop).
#pragma once

#include "widgets/CRGuiBtn.h"

class CRGuiBtnImgLRowChk : public CRGuiBtn {
public:
    CRGuiBtnImgLRowChk(int nCmd, int nData);

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    // The sprite the parent row gives for the pressed state; negative: no picture (also
    // when the parent answers no pictures).
    virtual int GetImage();
};

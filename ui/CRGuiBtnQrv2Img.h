// CRGuiBtnQrv2Img.h: a button that is a picture only: the normal sprite, swapped for the
// pressed one while pressed; always the normal sprite's size.
#pragma once

#include "widgets/CRGuiBtn.h"

class CRGuiBtnQrv2Img : public CRGuiBtn {
public:
    CRGuiBtnQrv2Img(int nCmd, int normalSprite, int pressedSprite);

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;

    int m_normal;
    int m_pressedSprite;
};

// CRGuiBtnImgPropCat.h: the picture button of the catalogue property rows; it behaves as the
// property rows' one (the catalogue row answers its sprites).
#pragma once

#include "ui/CRGuiBtnImgProp.h"

class CRGuiBtnImgPropCat : public CRGuiBtnImgProp {
public:
    CRGuiBtnImgPropCat(int nCmd, int nData) : CRGuiBtnImgProp(nCmd, nData) {}
};

// CRGuiContH.h: a container that places its children side by side, each offered the width
// the ones before it left.
#pragma once

#include "widgets/CRGuiCont.h"

class CRGuiContH : public CRGuiCont {
public:
    CRGuiContH();
    void CalcSize(int cx, int cy) override;
};

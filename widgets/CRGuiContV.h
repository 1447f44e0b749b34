// CRGuiContV.h: a container that stacks its children top to bottom; one child may be named to
// stretch over the height the others leave.
#pragma once

#include "widgets/CRGuiCont.h"

class CRGuiContV : public CRGuiCont {
public:
    CRGuiContV();
    void CalcSize(int cx, int cy) override;

    int m_stretch = -1; // index of the child that takes the leftover height; -1: none
};

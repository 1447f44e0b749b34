// CRGuiBtnTxtProp.h: a text button in a 3-D frame (drawn as focused; sunken while pressed),
// its caption centred in the root's default font, in colour 24 over the background its
// ancestors choose. Its natural width is measured once.
#pragma once

#include "widgets/CRGuiBtn.h"

class CRGuiBtnTxtProp : public CRGuiBtn {
public:
    CRGuiBtnTxtProp(int nCmd, const char* caption, int nData);

    // The smaller of the natural width and the offered one; the offered height.
    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;

    int m_naturalCx = 0;
    CString m_caption;
};

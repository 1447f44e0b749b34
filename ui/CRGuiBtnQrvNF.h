// CRGuiBtnQrvNF.h: the flat band button: icon and caption on the band colour, its content one
// pixel lower while pressed.
#pragma once

#include "widgets/CRGuiBtn.h"

class CRGuiBtnQrvNF : public CRGuiBtn {
public:
    CRGuiBtnQrvNF(int nCmd, const char* caption, int sprite);

    // Icon + caption + three gaps, limited to the offered width (also when that is 0); the
    // offered height.
    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;

    int m_captionCx = 0, m_captionCy = 0;
    int m_sprite;
    CString m_caption;
};

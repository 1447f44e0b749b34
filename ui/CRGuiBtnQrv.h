// CRGuiBtnQrv.h: the data manager's face button: a grey gradient face (sprite 47, 46 while
// pressed) with an outline of cut corners, an optional icon and a caption; its frame and text
// take the disabled, hot or normal colour of the image store.
#pragma once

#include "widgets/CRGuiBtn.h"

class CRGuiBtnQrv : public CRGuiBtn {
public:
    CRGuiBtnQrv(int nCmd, const char* caption, int sprite);

    // Caption size + padding (size 0 across, size 1 up and down), plus the icon and a gap;
    // each limited to the offered value when that is not 0.
    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;

    int m_captionCx = 0, m_captionCy = 0;
    int m_sprite;
    CString m_caption;
};

// CRGuiBtnTxtCmd.h: the command text button: the framed text button in white on colour 10.
#pragma once

#include "ui/CRGuiBtnTxtProp.h"

class CRGuiBtnTxtCmd : public CRGuiBtnTxtProp {
public:
    CRGuiBtnTxtCmd(int nCmd, const char* caption, int nData);

    // Always colour 10, whatever the ancestors choose.
    void GetBkColor(CRGui* who, COLORREF* colour) override;
};

// CRGuiBtnTxtCmd.cpp: the command text button's colours.
#include "ui/CRGuiBtnTxtCmd.h"

#include "ui/CRGuiImgStore.h"

// Replaces the caption colour stored by the base constructor with store colour 11, and reports
// store colour 10 as the background.
CRGuiBtnTxtCmd::CRGuiBtnTxtCmd(int nCmd, const char* caption, int nData) : CRGuiBtnTxtProp(nCmd, caption, nData)
{
    m_color = CRGuiImgStore::Get()->m_colors[11];
}

void CRGuiBtnTxtCmd::GetBkColor(CRGui*, COLORREF* colour)
{
    *colour = CRGuiImgStore::Get()->m_colors[10];
}

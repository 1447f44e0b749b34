// CRGuiImgQrvGui.h: one sprite of the widget image store on a store colour: the fixed
// pictures of the panel windows, such as the banner over the division tree. With a fixed
// width (height) the widget takes the sprite's width (height), else what it is offered.
#pragma once

#include "widgets/CRGui.h"

class CRGuiImgQrvGui : public CRGui {
public:
    CRGuiImgQrvGui(int sprite, int colour, BOOL fixedWidth, BOOL fixedHeight);

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;

    int m_sprite;
    BOOL m_fixedWidth;
    BOOL m_fixedHeight;
    COLORREF m_background;
};

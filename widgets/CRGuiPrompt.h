// CRGuiPrompt.h: one child with a caption to its left. The caption ends and the child starts at
// fractions of the width that the user drags (two edges), kept as "Pcnt" layout state.
#pragma once

#include "widgets/CRGuiCont.h"

class CRGuiPrompt : public CRGuiCont {
public:
    CRGuiPrompt() = default;
    explicit CRGuiPrompt(const char* text, CRGui* child = nullptr);

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    void ExchangeCnfg(const char* path, CRGuiCnfg* store, BOOL save) override;

    // The x of the left (0) or right (1) edge.
    int EdgeX(int edge) const;

    int m_textOffset = 0;
    int m_dragged = 2;          // 0 left, 1 right, 2 none
    double m_left = 0.5;
    double m_right = 0.9;
    CString m_text;
};

// CRGuiColComboProp.h: a worksheet grid cell choosing a value from a list (editor kind 1). The
// value shown is its row's page value (the working copy's in the row under edit), the value
// written the working copy's; read-only outside the row under edit. The drop button shows
// only while the cell has the focus; downloaded lists arrive through the hosting panel.
#pragma once

#include "ui/CRGuiComboProp.h"

class CRGuiColComboProp : public CRGuiComboProp {
public:
    explicit CRGuiColComboProp(CQrvPropDefn* defn);

    void GetBkColor(CRGui* who, COLORREF* colour) override;
    BOOL IsCloneable() override { return TRUE; }
    // A cell on the same definition with the template's look and combo options.
    CRGui* Clone() override;
    void CalcSize(int cx, int cy) override;
    BOOL LoadSel(int flags) override;
    CQrvPropDefn* PropDefnGet() override { return m_defn; }
    CQrvPropVal* PropValGet() override;
    CQrvPropVal* PropValWrite() override;

    CQrvPropDefn* m_defn; // not owned
};

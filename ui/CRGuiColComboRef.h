// CRGuiColComboRef.h: a worksheet grid cell choosing a reference to another worksheet's page
// (editor kind 2), bound like CRGuiColComboProp: the row's page value, written into the
// working copy of the row under edit only.
#pragma once

#include "ui/CRGuiComboRef.h"

class CRGuiColComboRef : public CRGuiComboRef {
public:
    CRGuiColComboRef(CQrvPropDefn* defn, CQrvProject* project);

    void GetBkColor(CRGui* who, COLORREF* colour) override;
    BOOL IsCloneable() override { return TRUE; }
    CRGui* Clone() override;
    void CalcSize(int cx, int cy) override;
    BOOL LoadSel(int flags) override;
    CQrvPropDefn* PropDefnGet() override { return m_defn; }
    CQrvPropVal* PropValGet() override;
    CQrvPropVal* PropValWrite() override;

    CQrvPropDefn* m_defn; // not owned
};

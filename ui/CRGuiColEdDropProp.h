// CRGuiColEdDropProp.h: a worksheet grid cell typing a value with suggestions (editor kind
// 4), bound like CRGuiColEditProp: the row's page value, written into the working copy of the
// row under edit only; checking and storing are the edit-drop field's. The drop button shows
// only while the cell has the focus.
#pragma once

#include "ui/CRGuiEdDropProp.h"

class CRGuiColEdDropProp : public CRGuiEdDropProp {
public:
    explicit CRGuiColEdDropProp(CQrvPropDefn* defn);

    void GetBkColor(CRGui* who, COLORREF* colour) override;
    BOOL IsCloneable() override { return TRUE; }
    CRGui* Clone() override;
    void CalcSize(int cx, int cy) override;
    BOOL LoadText(int flags) override;
    CQrvPropDefn* PropDefnGet() override { return m_defn; }
    CQrvPropVal* PropValGet() override;
    CQrvPropVal* PropValWrite() override;

    CQrvPropDefn* m_defn; // not owned
};

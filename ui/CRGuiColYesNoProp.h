// CRGuiColYesNoProp.h: a worksheet grid cell choosing Yes or No (editor kind 6): an empty
// value shows neither (2), "true", "yes" or "1" in any case Yes (1), anything else No (0); a
// choice writes "true", "false" or the empty text into the working copy of the row under edit
// and sends RGC_VALUECHANGED to the row. Read-only outside the row under edit.
#pragma once

#include "ui/CRGuiYesNo.h"

class CQrvPropDefn;

class CRGuiColYesNoProp : public CRGuiYesNo {
public:
    explicit CRGuiColYesNoProp(CQrvPropDefn* defn);

    void GetBkColor(CRGui* who, COLORREF* colour) override;
    BOOL IsCloneable() override { return TRUE; }
    CRGui* Clone() override;
    void CalcSize(int cx, int cy) override;
    // The cell's background, then the two choices.
    void Draw(const RECT* clip) override;
    BOOL ValueStore(int value) override;
    BOOL ValueLoad(int flags) override;

    CQrvPropDefn* m_defn; // not owned
};

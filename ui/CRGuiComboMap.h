// CRGuiComboMap.h: the pick-only choice of a mapping row's fixed value (list code 5): items
// from the row definition's list, a choice written at once through the row. As wide as
// offered.
#pragma once

#include "ui/CRGuiComboList.h"

class CQrvPropDefn;

class CRGuiComboMap : public CRGuiComboList {
public:
    CRGuiComboMap();

    int GetItemCount() override;
    BOOL LoadSel(int flags) override;
    CString GetBoundText() override;
    void SetBoundText(const char* text) override;

    CQrvPropDefn* PropDefnGet();
};

// CRGuiComboList.h: a combo whose items are the Labels of a value list (none while it has
// none). Subclasses bind the chosen Label and choose the list.
#pragma once

#include "widgets/CRGuiCombo.h"

class CQrvList;

class CRGuiComboList : public CRGuiCombo {
public:
    CRGuiComboList();

    int GetItemCount() override;
    void GetItemText(int i, CString& text) override;

    // The first item whose Label is `text`; -1 when none.
    int FindLabel(const char* text);

    CQrvList* m_list = nullptr; // not owned
};

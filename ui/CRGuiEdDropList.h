// CRGuiEdDropList.h: a text field with suggestions taken from a value list: the Labels of the
// list in use (none while it has none). Subclasses bind the text and choose the list.
#pragma once

#include "widgets/CRGuiEdDrop.h"

class CQrvList;

class CRGuiEdDropList : public CRGuiEdDrop {
public:
    CRGuiEdDropList();

    int GetItemCount() override;
    void GetItemText(int i, CString& text) override;

    CQrvList* m_list = nullptr; // not owned
};

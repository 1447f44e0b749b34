// CRGuiComboRef.h: the reference choice of a page value (editor kind 2). Its items are built
// from the definition's property references whenever the list opens (and on the first load or
// store while there are none): for each reference whose worksheet has values, a heading that
// cannot be chosen, then one item per value. A choice is stored when the focus leaves: the
// value's RefSysNode, RefPage and Value take the item's (all emptied for no choice), then
// RGC_VALUECHANGED goes to the row. The list shows up to 15 rows; at most N wide.
#pragma once

#include "ui/CRGuiPropRefItem.h"
#include "widgets/CRGuiCombo.h"

#include <vector>

class CQrvProject;
class CQrvPropDefn;
class CQrvPropVal;

class CRGuiComboRef : public CRGuiCombo {
public:
    explicit CRGuiComboRef(CQrvProject* project);

    void OpenDropList() override;
    BOOL StoreSel(int sel, CString& error) override;
    int GetItemCount() override;
    void GetItemText(int i, CString& text) override;
    BOOL LoadSel(int flags) override;
    // A choice in the list (stored when the focus leaves) shows the page changed at once.
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    // Empty: the value is written through the selection only.
    CString GetBoundText() override;
    void SetBoundText(const char* text) override;
    void CalcSize(int cx, int cy) override;

    // The definition, the value shown and the value written: the row's.
    virtual CQrvPropDefn* PropDefnGet();
    virtual CQrvPropVal* PropValGet();
    virtual CQrvPropVal* PropValWrite();

    // Rebuilds the items from the definition's references and the project's worksheets.
    void BuildItems();

    CQrvProject* m_project;
    std::vector<CRGuiPropRefItem> m_items;
};

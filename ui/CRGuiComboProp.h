// CRGuiComboProp.h: the pick-only choice of a page value (editor kind 1). Its items are the
// downloaded list the row gives (SetList) for manufacturer and product lists, the
// definition's list otherwise; a choice is written at once as the value (RGC_VALUECHANGED to
// the row). A value that matches no item leaves the selection as it was. A value marked
// read-only makes the combo read-only for as long as it lives.
#pragma once

#include "ui/CRGuiComboList.h"

#include <memory>

class CQrvMemList;
class CQrvPropDefn;
class CQrvPropVal;

class CRGuiComboProp : public CRGuiComboList {
public:
    CRGuiComboProp();
    ~CRGuiComboProp() override;

    int GetItemCount() override;
    BOOL LoadSel(int flags) override;
    // A choice in the list (stored when the focus leaves) shows the page changed at once.
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    CString GetBoundText() override;
    void SetBoundText(const char* text) override;
    // min(offered, N, or wider for the list's widest Label).
    void CalcSize(int cx, int cy) override;
    // Nothing while the field waits for its downloaded list (busy).
    void OpenDropList() override;

    // The definition, the value shown and the value written: the row's.
    virtual CQrvPropDefn* PropDefnGet();
    virtual CQrvPropVal* PropValGet();
    virtual CQrvPropVal* PropValWrite();

    // Refills the owned list from a downloaded one; a single item different from the value
    // becomes the value (and the row hears RGC_VALUECHANGED 0).
    void SetList(const CQrvMemList* list);
    // The owned list for list types 1 and 3 (manufacturers, products), else the definition's.
    CQrvList* ListInUse();

    std::unique_ptr<CQrvList> m_ownedList;
};

// CRGuiEdDropProp.h: the text field with suggestions of a page value (editor kind 4). The
// suggestions are the definition's list, or, when it has none, the list downloaded for the
// row (SetList); typed text is checked and written like CRGuiEditProp's, without a notice
// while typing. A refresh restarts the in-place editor when it has the focus. The drop
// button is always shown.
#pragma once

#include "ui/CRGuiEdDropList.h"

#include <memory>

class CQrvList;
class CQrvMemList;
class CQrvPropDefn;
class CQrvPropVal;

class CRGuiEdDropProp : public CRGuiEdDropList {
public:
    CRGuiEdDropProp();
    ~CRGuiEdDropProp() override;

    int GetItemCount() override;
    BOOL StoreText(const char* text, CString& error) override;
    int GetMaxLength() override;
    BOOL LoadText(int flags) override;
    BOOL Refresh(int flags) override;
    // min(offered, N, or wider for the list's widest Label).
    void CalcSize(int cx, int cy) override;

    // The definition, the value shown and the value written: the row's.
    virtual CQrvPropDefn* PropDefnGet();
    virtual CQrvPropVal* PropValGet();
    virtual CQrvPropVal* PropValWrite();

    // Refills the owned list from a downloaded one; a single item different from the value
    // becomes the value (and the row hears RGC_VALUECHANGED 0).
    void SetList(const CQrvMemList* list);
    // Writes the text as the value and tells the row.
    void ValueStore(const char* text);
    // The definition's list, else the owned one; null when neither.
    CQrvList* ListInUse();

    std::unique_ptr<CQrvList> m_ownedList;
};

// CRGuiEdDropMap.h: the text field with suggestions of a mapping row's fixed value (list codes
// 2 and 3): suggestions from the row definition's list, the text checked against the
// definition and written through the row; the drop button shows only while it has the focus.
#pragma once

#include "ui/CRGuiEdDropList.h"

class CQrvPropDefn;

class CRGuiEdDropMap : public CRGuiEdDropList {
public:
    CRGuiEdDropMap();

    int GetItemCount() override;
    BOOL StoreText(const char* text, CString& error) override;
    int GetMaxLength() override;
    BOOL LoadText(int flags) override;
    // As offered, narrowed to LenMax characters.
    void CalcSize(int cx, int cy) override;

    // The row's fixed value and its write.
    virtual CString BoundTextGet();
    virtual void BoundTextSet(const char* text);

    CQrvPropDefn* PropDefnGet();
};

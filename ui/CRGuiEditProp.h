// CRGuiEditProp.h: the text field of a page value (editor kind 3: free text and numbers). It
// checks and writes like the mapping field, against the row's definition and into the row's
// value; typing marks the page changed at once (RGC_VALUECHANGED 0 to the row), a stored text
// sends RGC_VALUECHANGED (1 when the definition filters others). A value marked read-only
// makes the field read-only for as long as it lives. At most N wide.
#pragma once

#include "ui/CRGuiEditMap.h"

class CQrvPropVal;

class CRGuiEditProp : public CRGuiEditMap {
public:
    CRGuiEditProp();

    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    BOOL LoadText(int flags) override;
    void CalcSize(int cx, int cy) override;
    CQrvPropDefn* PropDefnGet() override;
    CString BoundTextGet() override;
    void BoundTextSet(const char* text) override;

    // The value shown and the value written: the row's (one value in a page row).
    virtual CQrvPropVal* PropValGet();
    virtual CQrvPropVal* PropValWrite();
};

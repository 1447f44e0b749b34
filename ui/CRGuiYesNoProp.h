// CRGuiYesNoProp.h: the Yes / No choice of a page value (editor kind 6): an empty value shows
// neither, "true", "yes" or "1" (any case) yes, anything else no; a choice writes "true",
// "false" or the empty text and sends RGC_VALUECHANGED to the row. A value marked read-only
// makes it read-only for as long as it lives. At most N wide, left-justified.
#pragma once

#include "ui/CRGuiYesNo.h"

class CQrvPropDefn;
class CQrvPropVal;

class CRGuiYesNoProp : public CRGuiYesNo {
public:
    CRGuiYesNoProp();

    void CalcSize(int cx, int cy) override;
    BOOL ValueStore(int value) override;
    BOOL ValueLoad(int flags) override;

    // The definition, the value shown and the value written: the row's.
    virtual CQrvPropDefn* PropDefnGet();
    virtual CQrvPropVal* PropValGet();
    virtual CQrvPropVal* PropValWrite();
};

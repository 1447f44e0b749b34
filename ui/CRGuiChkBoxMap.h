// CRGuiChkBoxMap.h: the read-only mark (R/O column) of a mapping row: the check state is the
// mapping's RdOnly, written through the row. Centred.
#pragma once

#include "widgets/CRGuiChkBox.h"

class CRGuiChkBoxMap : public CRGuiChkBox {
public:
    CRGuiChkBoxMap();

    BOOL StoreCheck(int check) override;
    // Takes the row's RdOnly when it differs from the shown state; TRUE then.
    BOOL LoadCheck(int flags) override;
};

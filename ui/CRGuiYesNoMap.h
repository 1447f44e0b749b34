// CRGuiYesNoMap.h: the Yes / No choice of a boolean mapping row's fixed value: no fixed value
// or an empty one shows neither; a choice writes "true", "false" or the empty text through the
// row. Left-justified.
#pragma once

#include "ui/CRGuiYesNo.h"

class CRGuiYesNoMap : public CRGuiYesNo {
public:
    CRGuiYesNoMap();

    BOOL ValueStore(int value) override;
    BOOL ValueLoad(int flags) override;
};

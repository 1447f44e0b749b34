// CAcadEntityPropertyPair.h: one property value of an entity wrapper: its text and the kind
// code handed to the data manager (4 for texts taken from entities as they are).
#pragma once

#include "platform/mfc/CString.h"

class CAcadEntityPropertyPair {
public:
    CAcadEntityPropertyPair() = default;
    CAcadEntityPropertyPair(const char* value_, int type_) : value(value_ ? value_ : ""), type(type_) {}

    CString value;
    int type = 0;
};

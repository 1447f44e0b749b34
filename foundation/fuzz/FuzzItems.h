// FuzzItems.h: reads every item of an object text reader the way the system's records do, for
// the object text fuzz targets; optionally lists the items for comparing two readings.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/CRStrmIn.h"

namespace vt::fuzz {

// Reads items to the end, calling every getter and keyword look-up on values; with `items`
// given, lists each item (name and "{", "}" or the value's type and text; doubles with the six
// decimals a copy writes).
inline void ReadItems(CRStrmIn& in, std::vector<std::string>* items = nullptr)
{
    static const CRKeyword kinds[] = {{1, "Door"}, {2, "Window"}, {3, "Wall"}, {0, nullptr}};
    int level = 0;
    for (;;) {
        if (!in.NextItem()) {
            if (level == 0)
                break;
            --level;
            if (items)
                items->push_back("}");
            continue;
        }
        std::string item = in.GetName().str() + " ";
        (void)in.MatchName(kinds);
        if (in.IsObject()) {
            ++level;
            if (items)
                items->push_back(item + "{");
            continue;
        }
        char number[400];
        switch (in.GetValue().type) {
        case CRStrmValInt: item += "int " + std::to_string(in.GetInt()); break;
        case CRStrmValDouble:
            std::snprintf(number, sizeof number, "%.6f", in.GetDouble());
            item += std::string("double ") + number;
            break;
        case CRStrmValIdent: item += "ident " + in.GetIdent().str(); break;
        case CRStrmValString: item += "string " + in.GetString().str(); break;
        case CRStrmValRaw: item += "raw " + in.GetRaw().str(); break;
        default: item += "other"; break;
        }
        (void)in.GetBool();
        (void)in.GetIdentOrNull();
        (void)in.MatchString(kinds);
        (void)in.MatchIdent(kinds);
        if (items)
            items->push_back(item);
    }
    for (int i = 0; i < in.GetErrorCount(); ++i) {
        (void)in.GetErrorMessage(i);
        (void)in.GetErrorContext(i);
    }
}

} // namespace vt::fuzz

// CRKeyword.cpp: keyword table lookups by name and by value.
#include "foundation/CRKeyword.h"

#include <cstring>

const CRKeyword* FindKeywordByName(const CRKeyword* table, const char* name, int* index)
{
    int i = 0;
    if (table && name) {
        for (const CRKeyword* k = table; k->name; ++k, ++i) {
            if (std::strcmp(k->name, name) == 0) {
                if (index)
                    *index = i;
                return k;
            }
        }
    } else if (table) {
        while (table[i].name)
            ++i;
    }
    if (index)
        *index = i;
    return nullptr;
}

const CRKeyword* FindKeywordByValue(const CRKeyword* table, int32_t value, int* index)
{
    int i = 0;
    if (table) {
        for (const CRKeyword* k = table; k->name; ++k, ++i) {
            if (k->value == value) {
                if (index)
                    *index = i;
                return k;
            }
        }
    }
    if (index)
        *index = i;
    return nullptr;
}

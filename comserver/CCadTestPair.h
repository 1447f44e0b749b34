// CCadTestPair.h: a name/value pair of the host-less CAD layer (named data, entity values and
// entity properties), and the ordered pair list with its first-match lookups.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CCadTestPair {
public:
    CCadTestPair() = default;
    CCadTestPair(const char* name_, const char* value_) : name(name_ ? name_ : ""), value(value_ ? value_ : "") {}

    CString name; // or key
    CString value;
};

// Owns its pairs, in insertion order; names need not be unique.
typedef CTypedPtrArray<CPtrArray, CCadTestPair*> CCadTestPairArray;

// The index of the first pair whose name equals the key exactly, -1 when none.
INT_PTR CadTestPairFind(const CCadTestPairArray& list, const char* key);
// Replaces the value of the first pair of that key and answers 1, else appends a new pair and
// answers 0.
int CadTestPairSet(CCadTestPairArray& list, const char* key, const char* value);
// Deletes the first pair of that key, closing the gap; 1 when one was deleted.
int CadTestPairDelete(CCadTestPairArray& list, const char* key);
// Deletes every pair and empties the list.
void CadTestPairArrayFree(CCadTestPairArray& list);

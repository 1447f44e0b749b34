// CCadTestPair.cpp: first-match lookups, replacement and removal in pair lists.
#include "comserver/CCadTestPair.h"

INT_PTR CadTestPairFind(const CCadTestPairArray& list, const char* key)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        // A null key is looked up as the empty name, so it can match a pair whose name is empty.
        if (list.GetAt(i)->name.Compare(key ? key : "") == 0)
            return i;
    }
    return -1;
}

int CadTestPairSet(CCadTestPairArray& list, const char* key, const char* value)
{
    INT_PTR i = CadTestPairFind(list, key);
    if (i >= 0) {
        list.GetAt(i)->value = value ? value : "";
        return 1;
    }
    // The list owns the new pair until CadTestPairDelete or CadTestPairArrayFree deletes it.
    list.Add(new CCadTestPair(key, value));
    return 0;
}

int CadTestPairDelete(CCadTestPairArray& list, const char* key)
{
    INT_PTR i = CadTestPairFind(list, key);
    if (i < 0)
        return 0;
    delete list.GetAt(i);
    list.RemoveAt(i);
    return 1;
}

void CadTestPairArrayFree(CCadTestPairArray& list)
{
    // RemoveAll drops only the pointers, so the pairs are deleted first.
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i)
        delete list.GetAt(i);
    list.RemoveAll();
}

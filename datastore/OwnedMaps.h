// OwnedMaps.h: freeing and copying the objects a typed string-to-pointer map owns (the
// record maps of sheets, pages, definitions and property values own their values).
#pragma once

#include "platform/mfc/CMap.h"
#include "platform/mfc/CString.h"

// Deletes every value of the map and empties it.
template <class T>
void OwnedMapFree(CTypedPtrMap<CMapStringToPtr, CString, T*>& map)
{
    POSITION pos = map.GetStartPosition();
    while (pos)
        delete map.GetNextValue(pos);
    map.RemoveAll();
}

// Makes target hold a copy of every value of source under the same key (its own values are
// freed first); copying a map onto itself changes nothing.
template <class T>
void OwnedMapCopy(CTypedPtrMap<CMapStringToPtr, CString, T*>& target,
                  const CTypedPtrMap<CMapStringToPtr, CString, T*>& source)
{
    if (&target == &source)
        return;
    OwnedMapFree(target);
    POSITION pos = source.GetStartPosition();
    while (pos) {
        CString key;
        T* value = nullptr;
        source.GetNextAssoc(pos, key, value);
        target.SetAt(key, new T(*value));
    }
}

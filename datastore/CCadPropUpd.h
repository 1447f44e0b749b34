// CCadPropUpd.h: one value to write into a CAD entity, lists of them, and the composite
// handle text of an entity inside an external reference ("outer|inner").
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

// States of an update.
enum {
    CAD_UPD_NONE = 0,    // nothing to write (no CAD property, or the value has no translation)
    CAD_UPD_WRITE = 1,   // to be written
    CAD_UPD_WRITTEN = 2, // written by the CAD layer
};

class CCadPropUpd {
public:
    CCadPropUpd(const char* key, const char* property, const char* value, int state);
    CCadPropUpd(const char* key, int state);

    int state;
    CString key;      // the worksheet property (DefID) the value comes from
    CString property; // the CAD property to write; empty in state 0
    CString value;    // the text to write, already translated for the CAD side
};

typedef CTypedPtrArray<CPtrArray, CCadPropUpd*> CCadPropUpdArray;

// Deletes every update (last first) and empties the list.
void CadPropUpdArrayFree(CCadPropUpdArray& list);

// out = first + "|" + second; a null text counts as empty.
void JoinHandleText(const char* first, const char* second, CString& out);
// Splits text at its last "|" found after the first character; FALSE, outputs untouched, when
// there is none. Either output may be null.
BOOL SplitHandleText(const char* text, CString* first, CString* second);

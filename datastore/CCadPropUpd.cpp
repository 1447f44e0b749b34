// CCadPropUpd.cpp: update records, their list clean-up and composite handle texts.
#include "datastore/CCadPropUpd.h"

#include <cstring>

CCadPropUpd::CCadPropUpd(const char* key_, const char* property_, const char* value_, int state_)
    : state(state_), key(key_ ? key_ : ""), property(property_ ? property_ : ""), value(value_ ? value_ : "")
{
}

CCadPropUpd::CCadPropUpd(const char* key_, int state_) : state(state_), key(key_ ? key_ : "") {}

void CadPropUpdArrayFree(CCadPropUpdArray& list)
{
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i)
        delete list.GetAt(i);
    // The pointers left in the list are dangling by now; emptying it makes a second call harmless.
    list.RemoveAll();
}

void JoinHandleText(const char* first, const char* second, CString& out)
{
    out = first ? first : "";
    out += "|";
    out += second ? second : "";
}

BOOL SplitHandleText(const char* text, CString* first, CString* second)
{
    if (!text)
        return FALSE;
    const size_t length = std::strlen(text);
    // The test comes before the decrement, so i runs from length - 1 down to 1 and an empty text
    // skips the loop. "a|b|c" splits into "a|b" and "c", "a|" into "a" and an empty text, while
    // "|b" is refused.
    for (size_t i = length; i-- > 1;) {
        if (text[i] != '|')
            continue;
        if (first)
            *first = CString(text, static_cast<int>(i));
        if (second)
            *second = text + i + 1;
        return TRUE;
    }
    return FALSE;
}

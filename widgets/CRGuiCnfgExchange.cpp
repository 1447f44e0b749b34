// CRGuiCnfgExchange.cpp: the layout-state walk and its text encodings.
#include "widgets/CRGuiCnfgExchange.h"

#include "widgets/CRGuiCont.h"

#include <climits>

// Visits a widget tree depth first, handing each widget its key before its children, whose keys
// extend it. Layout numbers travel as text such as 12;-5, which AppendInt builds and ParseInt
// reads back one number per call, moving the cursor past the separator.
void CRGuiCnfgExchange(CRGuiCnfg* store, CRGui* widget, const char* path, BOOL save)
{
    if (!widget)
        return;
    CString key = path ? path : "";
    if (!widget->m_typeName.IsEmpty())
        AppendPathPart(key, widget->m_typeName);
    widget->ExchangeCnfg(key, store, save);
    if (widget->IsContainer()) {
        CRGuiCont* cont = static_cast<CRGuiCont*>(widget);
        for (int i = 0; i < cont->GetCount(); ++i)
            CRGuiCnfgExchange(store, cont->GetChild(i), key, save);
    }
}

void AppendInt(CString& text, int v)
{
    if (!text.IsEmpty())
        text += ";";
    CString n;
    n.Format("%d", v);
    text += n;
}

int ParseInt(const char** cursor)
{
    const char* p = *cursor;
    long long v = 0;
    BOOL negative = FALSE;
    for (;; ++p) {
        if (*p == '-') {
            negative = TRUE;
        } else if (*p >= '0' && *p <= '9') {
            // Digits beyond this bound are consumed but not added, so v cannot overflow however
            // long the number is.
            if (v <= static_cast<long long>(INT_MAX) + 1)
                v = v * 10 + (*p - '0');
        } else {
            break;
        }
    }
    if (*p == ';')
        ++p;
    *cursor = p;
    // The bound above lets v reach 2147483648, so "-2147483648" comes back exactly as INT_MIN.
    if (negative)
        return v > static_cast<long long>(INT_MAX) ? INT_MIN : static_cast<int>(-v);
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

void AppendPathPart(CString& text, const char* name)
{
    if (!text.IsEmpty())
        text += "/";
    text += name;
}

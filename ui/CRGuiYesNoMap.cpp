// CRGuiYesNoMap.cpp: the mapping row's Yes / No fixed value.
#include "ui/CRGuiYesNoMap.h"

#include "ui/CRGuiMapHost.h"
#include "ui/QrvValueEditors.h"

#include "datastore/CQrvValue.h"

namespace {

// Keeps the choice in step with the fixed-value text of the mapping row's host; the table is
// indexed by the value, 0, 1 or 2.
const char* const kTexts[] = {"false", "true", ""};

} // namespace

CRGuiYesNoMap::CRGuiYesNoMap()
{
    m_justify = 0;
}

BOOL CRGuiYesNoMap::ValueStore(int value)
{
    if (value == m_value || value < 0 || value > 2)
        return FALSE;
    m_value = value;
    if (CRGuiMapHost* host = QrvMapHostOf(this))
        host->SetFixedValue(kTexts[value]);
    return TRUE;
}

BOOL CRGuiYesNoMap::ValueLoad(int)
{
    CRGuiMapHost* host = QrvMapHostOf(this);
    // Unset is the starting point, so no host, no fixed value and empty text all give 2.
    int value = 2;
    if (host && host->HasFixedValue()) {
        const CString text = host->GetFixedValue();
        if (!text.IsEmpty())
            value = IsTrueText(text) ? 1 : 0;
    }
    const BOOL changed = value != m_value;
    m_value = value;
    return changed;
}

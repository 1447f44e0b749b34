// CRGuiYesNoProp.cpp: the page value's Yes / No choice.
#include "ui/CRGuiYesNoProp.h"

#include "ui/CRGuiPropHost.h"
#include "ui/QrvValueEditors.h"

#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvValue.h"

namespace {

// Binds the choice to a page value held by the row's host, indexing the texts by value. ValueLoad
// reads through PropValGet, while ValueStore writes through PropValWrite and then reports the
// change. The getters answer null when the row has no host, and a subclass can override them to
// supply another source.
const char* const kTexts[] = {"false", "true", ""};

} // namespace

CRGuiYesNoProp::CRGuiYesNoProp()
{
    m_justify = 0;
}

CQrvPropDefn* CRGuiYesNoProp::PropDefnGet()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropDefnGet() : nullptr;
}

CQrvPropVal* CRGuiYesNoProp::PropValGet()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropValGet() : nullptr;
}

CQrvPropVal* CRGuiYesNoProp::PropValWrite()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropValWrite() : nullptr;
}

void CRGuiYesNoProp::CalcSize(int cx, int cy)
{
    const int n = QrvEditorWidth();
    CRGuiYesNo::CalcSize(cx < n ? cx : n, cy);
}

BOOL CRGuiYesNoProp::ValueStore(int value)
{
    if (value == m_value || value < 0 || value > 2)
        return FALSE;
    // Set before QrvValueChanged, so that whoever handles the notice finds the new value here.
    m_value = value;
    if (CQrvPropVal* target = PropValWrite())
        target->Value = kTexts[value];
    QrvValueChanged(this, PropDefnGet());
    return TRUE;
}

BOOL CRGuiYesNoProp::ValueLoad(int)
{
    const CQrvPropVal* source = PropValGet();
    const BOOL readOnly = QrvLoadReadOnly(this, source);
    const int value = !source || source->Value.IsEmpty() ? 2 : IsTrueText(source->Value) ? 1 : 0;
    // Both results are worked out before the return, so a read-only result does not keep m_value
    // from being updated.
    const BOOL changed = value != m_value;
    m_value = value;
    return readOnly || changed;
}

// CRGuiEditProp.cpp: the checked text field of a page value.
#include "ui/CRGuiEditProp.h"

#include "ui/CRGuiPropHost.h"
#include "ui/QrvValueEditors.h"
#include "widgets/CRGuiCont.h"

#include "datastore/CQrvPropVal.h"

// Binds the checked text field of the base class to a page value. The base keeps the compare,
// check and store sequence; the overrides here supply the definition and text from the row's host
// and write back with a notice. Typing is reported to the parent separately, before anything is
// stored.
CRGuiEditProp::CRGuiEditProp() = default;

CQrvPropDefn* CRGuiEditProp::PropDefnGet()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropDefnGet() : nullptr;
}

CQrvPropVal* CRGuiEditProp::PropValGet()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropValGet() : nullptr;
}

CQrvPropVal* CRGuiEditProp::PropValWrite()
{
    CRGuiPropHost* host = QrvPropHostOf(this);
    return host ? host->PropValWrite() : nullptr;
}

CString CRGuiEditProp::BoundTextGet()
{
    const CQrvPropVal* value = PropValGet();
    return value ? value->Value : CString();
}

void CRGuiEditProp::BoundTextSet(const char* text)
{
    CQrvPropVal* value = PropValWrite();
    // Without a value to write, no notice goes out either.
    if (!value)
        return;
    value->Value = text;
    QrvValueChanged(this, PropDefnGet());
}

BOOL CRGuiEditProp::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    // Typing and pasting: the page shows itself changed before the text is stored.
    if (code == RGC_EDITCHANGE && (arg == 0 || arg == 1)) {
        // Only a notice: the text is neither checked nor stored yet. The event counts as handled
        // even without a parent.
        if (CRGuiCont* parent = GetParentCont())
            parent->OnCommand(RGC_VALUECHANGED, 0, 0);
        return TRUE;
    }
    return CRGuiEditMap::OnCommand(code, arg, data);
}

BOOL CRGuiEditProp::LoadText(int flags)
{
    const BOOL readOnly = QrvLoadReadOnly(this, PropValGet());
    // Kept as a statement of its own: inside the || below, a changed read-only state would skip
    // loading the text.
    const BOOL text = CRGuiEditMap::LoadText(flags);
    return readOnly || text;
}

void CRGuiEditProp::CalcSize(int cx, int cy)
{
    const int n = QrvEditorWidth();
    // The offer is capped at n first; the base may then narrow it further to the definition's
    // length.
    CRGuiEditMap::CalcSize(cx < n ? cx : n, cy);
}

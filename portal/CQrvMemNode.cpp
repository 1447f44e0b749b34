// CQrvMemNode.cpp: links and exports of the system-breakdown nodes of the catalogue model.
#include "portal/CQrvMemNode.h"

#include "datastore/CQrvList.h"

// Turns the id references of definitions, property references, units and conversions into node
// pointers, and copies a list node into a CQrvList. The look-ups give null until the document's
// ids are registered. For definitions and units a missing list or unit does not affect the result,
// which comes from the base call.
BOOL CQrvMemPropDefn::ResolveRefs()
{
    list = LookupAs<CQrvMemList>(listREF);
    uom = LookupAs<CQrvMemUom>(uomREF);
    return CQrvMemCont::ResolveRefs();
}

void CQrvMemPropDefn::AddDisplay(const char* code)
{
    displayList.Add(CString(code));
}

BOOL CQrvMemPropDefn::IsInDisplayList(const char* code) const
{
    if (!code)
        return FALSE;
    for (INT_PTR i = 0; i < displayList.GetSize(); ++i) {
        if (displayList.GetAt(i).Compare(code) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL CQrvMemPropRef::ResolveRefs()
{
    propDefn = LookupAs<CQrvMemPropDefn>(pdREF);
    node = LookupAs<CQrvMemNode>(snREF);
    // With one end missing the result is FALSE, yet the pointer that was found stays set.
    return propDefn && node;
}

int CQrvMemList::ExportTo(CQrvList& target) const
{
    target.ItemsClear();
    target.Desc = desc;
    target.Title = title;
    int visited = 0;
    for (INT_PTR i = 0; i < children.GetSize(); ++i) {
        // Counted before the type test: three children of which two are list items return 3.
        ++visited;
        if (auto* item = dynamic_cast<CQrvMemListItem*>(children.GetAt(i)))
            target.ItemAdd(item->img, item->l);
    }
    return visited;
}

BOOL CQrvMemUom::ResolveRefs()
{
    preferred = LookupAs<CQrvMemUom>(preferredConversion);
    return CQrvMemCont::ResolveRefs();
}

BOOL CQrvMemUomConv::ResolveRefs()
{
    toUnit = LookupAs<CQrvMemUom>(toUnitREF);
    // Called before toUnit is tested, so history is resolved even when the unit is missing.
    BOOL own = CQrvMem::ResolveRefs();
    return own && toUnit;
}

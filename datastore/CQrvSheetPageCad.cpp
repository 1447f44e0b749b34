// CQrvSheetPageCad.cpp: a page's exchange of values with CAD entities through an entity
// mapping (taking values, building and recording updates, writing values, assigning
// entities), the page-number value and the comparison of pages.
#include "coordination/CCadEntity.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/CQrvStoreSeams.h"
#include "foundation/CRTraceLog.h"

namespace {

// Carries values between a worksheet page and CAD entities, with an entity mapping translating
// them each way, and compares pages value by value. Values taken by PropValFromEntity go through
// PropValSet and so enter the version history. Towards the entity there are two ways: CadEntitySet
// writes at once, while CadPropUpdBuild only lists updates, whose outcome LinksSet later turns
// into Link marks. ValuesDiffMark and DCmp walk Values and look up the same DefID on the other
// page.
const char* Txt(const char* s) { return s ? s : ""; }

} // namespace

int CQrvSheetPage::PageNumValueSet(const char* defId)
{
    // With add set, PropValGetAdd does not return null. The text is written straight into the
    // value, so no version is recorded and no time changes; page 7 gives "7", without a leading
    // zero.
    PropValGetAdd(defId, TRUE)->Value.Format("%d", Page);
    return 1;
}

void CQrvSheetPage::PropValFromEntity(const CQrvPropDefn* defn, CCadEntity* entity, const CQrvEntMapWks* map,
                                      __time64_t t, const char* user, int versionNumber)
{
    if (!defn || !entity || !map)
        return;
    // The definition's default stands unless a branch below replaces it, so it is also used when
    // the mapping lacks the property or the entity does not deliver it.
    CString text = defn->DefValue;
    const CQrvEntMapProp* prop = map->PropFind(defn->Name);
    if (prop) {
        switch (prop->SourceGet()) {
        case QRV_MAPSRC_FIXED: text = prop->QrvValue; break;
        case QRV_MAPSRC_CAD: {
            // Stored as the worksheet value the CAD value pairs with, so that the page matches
            // the entity it was taken from.
            CString cad;
            if (entity->GetPropValue(prop->CadID, cad))
                prop->QrvValueGet(cad, text);
            break;
        }
        default: break;
        }
    }
    // PropValSet overwrites the issue mark and its description, so the present ones are fetched
    // first and handed back to it.
    BOOL flag = FALSE;
    CString desc;
    CQrvPropVal* present = nullptr;
    if (Values.Lookup(defn->DefID, present)) {
        flag = present->IssueFlag;
        desc = present->IssueDesc;
    }
    CQrvPropVal* value = PropValSet(*defn, text, flag, desc, t, user, versionNumber);
    if (!prop)
        return;
    // Read-only goes first: such a value does not get Link set here, even when it came from a CAD
    // property.
    if (prop->RdOnly)
        value->RdOnly = TRUE;
    else if (prop->SourceGet() == QRV_MAPSRC_CAD)
        value->Link = 1;
}

BOOL CQrvSheetPage::LinksSet(const CCadPropUpdArray& updates)
{
    BOOL changed = FALSE;
    for (INT_PTR i = 0; i < updates.GetSize(); ++i) {
        const CCadPropUpd* upd = updates.GetAt(i);
        if (!upd)
            continue;
        // Any state but CAD_UPD_WRITTEN gives 2, including an update still waiting as
        // CAD_UPD_WRITE, so the updates must be carried out before this call.
        const int link = upd->state == CAD_UPD_WRITTEN ? 1 : 2;
        CQrvPropVal* value = PropValGetAdd(upd->key, TRUE);
        if (value->Link != link) {
            value->Link = link;
            changed = TRUE;
        }
    }
    return changed;
}

void CQrvSheetPage::ValuesDiffMark(CQrvSheet* sheetA, const CQrvSheet* sheetB, const CQrvSheetPage* other)
{
    // Pruning comes before the walk because it is handed this page's Values and may change them.
    if (sheetA && sheetB)
        sheetA->PropDefnsPrune(*sheetB, &Values);
    if (!other)
        return;
    POSITION pos = Values.GetStartPosition();
    while (pos) {
        CString defId;
        CQrvPropVal* value = nullptr;
        Values.GetNextAssoc(pos, defId, value);
        // MultVal is set here but not cleared, so calls against several pages in turn add up their
        // differences.
        if (value->MultVal)
            continue;
        CQrvPropVal* theirs = nullptr;
        if (other->Values.Lookup(defId, theirs) && theirs->Value.Compare(value->Value) != 0)
            value->MultVal = TRUE;
    }
}

BOOL CQrvSheetPage::DCmp(const CQrvSheetPage* other, const char* skipDefId, CMapStringToString& defaults)
{
    if (!other)
        return TRUE;
    POSITION pos = Values.GetStartPosition();
    while (pos) {
        CString defId;
        CQrvPropVal* value = nullptr;
        Values.GetNextAssoc(pos, defId, value);
        CQrvPropVal* theirs = nullptr;
        if (defId.Compare(Txt(skipDefId)) == 0 || !other->Values.Lookup(defId, theirs) || theirs->Value.IsEmpty())
            continue;
        CString mine = value->Value;
        CString fallback;
        // An empty value is compared through the default noted earlier. If one page supplied "A"
        // for a definition, a later page with "B" compares "A" with "B" and the result is FALSE.
        if (mine.IsEmpty() && defaults.Lookup(defId, fallback))
            mine = fallback;
        if (mine.Compare(theirs->Value) == 0)
            continue;
        if (!mine.IsEmpty()) {
            CRTraceLog::Get()->Printf("CQrvSheetPage::DCmp() page %d property %s \"%s\"<>\"%s\"\n", Page,
                                      defId.GetString(), mine.GetString(), theirs->Value.GetString());
            return FALSE;
        }
        // Reached only when this page has no text and no default to offer: the other page's text
        // becomes the default for later calls that pass the same map.
        defaults.SetAt(defId, theirs->Value);
    }
    return TRUE;
}

int CQrvSheetPage::CadPropUpdBuild(CQrvSheetPage* other, const CQrvEntMapWks* map, CCadPropUpdArray& out)
{
    CQrvSheet* sheet = other ? other->Sheet : Sheet;
    if (!sheet || !map)
        return 0;
    int count = 0;
    POSITION pos = Values.GetStartPosition();
    while (pos) {
        CString defId;
        CQrvPropVal* value = nullptr;
        Values.GetNextAssoc(pos, defId, value);
        if (other) {
            CQrvPropVal* theirs = nullptr;
            // A value the other page lacks counts as different and goes on to the mapping.
            if (other->Values.Lookup(defId, theirs) && theirs->Value.Compare(value->Value) == 0)
                continue;
        }
        const CQrvPropDefn* defn = sheet->PropDefnGet(defId);
        if (!defn)
            continue;
        const CQrvEntMapProp* prop = map->PropFind(defn->Name);
        if (!prop)
            continue;
        if (prop->CadID.IsEmpty()) {
            // No CAD property to write the value into.
            out.Add(new CCadPropUpd(defId, CAD_UPD_NONE));
        } else {
            CString cad;
            prop->CadValueGet(value->Value, cad);
            out.Add(new CCadPropUpd(defId, prop->CadID, cad, CAD_UPD_WRITE));
        }
        // Updates of state CAD_UPD_NONE count too, while entries already in out before the call do
        // not.
        ++count;
    }
    return count;
}

void CQrvSheetPage::CadEntitySet(CCadEntity* entity, const CQrvEntMapWks* map)
{
    if (!entity || !map || !Sheet)
        return;
    for (INT_PTR i = 0; i < map->Props.GetSize(); ++i) {
        const CQrvEntMapProp* prop = map->Props.GetAt(i);
        if (prop->QrvID.IsEmpty())
            continue;
        const CQrvPropDefn* defn = Sheet->PropDefnFindByName(prop->QrvID);
        if (!defn)
            continue;
        CQrvPropVal* value = nullptr;
        // A definition without a value on this page leaves the entity's property untouched,
        // whereas an empty value is still translated and written.
        if (!Values.Lookup(defn->DefID, value))
            continue;
        CString cad;
        prop->CadValueGet(value->Value, cad);
        entity->SetPropValue(prop->CadID, cad);
    }
}

void CQrvSheetPage::EntityAdd(CCadEntity* entity)
{
    if (!entity)
        return;
    auto* asn = new CQrvEntityAsn;
    asn->DwgDBID = QrvProjSeam()->EntityDwgDBID(entity);
    entity->GetHandle(asn->EntInstID);
    CString mapId;
    if (entity->GetMapId(mapId))
        asn->EntMapID = mapId;
    asn->PageSet(PageDBID);
    asn->SheetID = SheetID;
    EntityAsnAdd(asn); // once: an entity assigned again keeps one assignment
    // The assignment is deleted here, so the page's list must not keep this pointer.
    delete asn;
}

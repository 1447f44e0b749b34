// CQrvSheetMerge.cpp: the worksheet's page factories beyond PageNew (from an entity, copies,
// portal instances), the merges of page values (other copies, portal instances, id/text
// pairs, catalogue products, CAD entities), matching pages to entities, the catalogue filter
// query, and filling a worksheet from the catalogue.
#include "coordination/CCadEntity.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/CQrvStoreSeams.h"
#include "foundation/CRLogSet.h"
#include "foundation/DateText.h"
#include "foundation/SysGuid.h"
#include "foundation/SysText.h"
#include "platform/win32/time.h"

// Fills new and existing pages from entities, copies, portal instances, catalogue products and
// id/text pairs. A factory calls PageNew, which puts the still empty page into the list, notes its
// name, sets the values and then calls PageResortPage, which looks up the page's index by pointer.
// A merge finds its page by number, notes name and index, changes the values and calls PageResort
// with both. Since m_issueTotal is a running sum, methods that bring in issue marks correct it
// themselves. None of them calls PagePut or SheetPut itself.
void CQrvSheet::PageResortPage(CQrvSheetPage* page, const CString& oldName)
{
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
        if (m_pages.GetAt(i) == page) {
            PageResort(i, oldName);
            return;
        }
    }
}

void CQrvSheet::FromMem(const CQrvMemNode* node, const char* systemCode)
{
    QrvMemSeam()->SheetFromMem(*this, node, systemCode);
}

CQrvSheetPage* CQrvSheet::PageNewFromEntity(int origin, CCadEntity* entity, const CQrvEntMapWks* map, int versionNumber)
{
    const CString user = ProjDBaseGet()->UserIDGet();
    const __time64_t now = _time64(nullptr);
    CQrvSheetPage* page = PageNew(origin);
    if (!page)
        return nullptr;
    const CString before = PageNameOf(page);
    CreateGuidString(page->PageGUID);
    if (entity) {
        // This sets a flag of the whole worksheet, not of the page: the latest entity decides.
        MultEntPerPg = entity->IsMultEntPerPg() ? TRUE : FALSE;
        page->EntityAdd(entity);
        // An unmapped naming value is left to PageNameInit: its default is only the prefix
        // of each page's own name.
        const CQrvPropDefn* naming = PropDefnPageGet();
        POSITION pos = Defns.GetStartPosition();
        while (pos) {
            CString key;
            CQrvPropDefn* defn = nullptr;
            Defns.GetNextAssoc(pos, key, defn);
            if (defn == naming && !(map && map->PropFind(defn->Name)))
                continue;
            page->PropValFromEntity(defn, entity, map, now, user, versionNumber);
        }
    } else {
        PageDefaultsSet(page);
    }
    // Fills the name only when it is still empty, so a name mapped from the entity is kept and an
    // empty one gets the default.
    PageNameInit(page);
    PageResortPage(page, before);
    return page;
}

CQrvSheetPage* CQrvSheet::PageCopy(const CQrvSheetPage* source, int origin, int versionNumber)
{
    if (!source)
        return nullptr;
    const __time64_t now = _time64(nullptr);
    const CString user = ProjDBaseGet()->UserIDGet();
    CQrvSheetPage* page = PageNew(origin < 0 ? QRV_PAGE_MANUAL : origin);
    if (!page)
        return nullptr;
    const CString before = PageNameOf(page);
    page->ChgTime = page->CreateTime = now;
    page->ChgUser = page->CreateUser = user;
    CreateGuidString(page->PageGUID);
    // The definitions of this worksheet lead the copy: a source value without a definition here is
    // left out, and a definition without a source value gets none from this loop.
    POSITION pos = Defns.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropDefn* defn = nullptr;
        Defns.GetNextAssoc(pos, key, defn);
        CQrvPropVal* value = nullptr;
        if (source->Values.Lookup(key, value))
            page->PropValSet(*defn, value->Value, value->IssueFlag, value->IssueDesc, now, user, versionNumber);
    }
    // PageAdd counted the page before it had values, so the copied marks are added now: a copy
    // with a count of 3 raises the total by 3.
    m_issueTotal += page->IssueCntGet();
    // A name copied from the source is kept, so both pages can carry the same name; only a copy
    // without a name gets the default.
    PageNameInit(page);
    PageResortPage(page, before);
    return page;
}

CQrvSheetPage* CQrvSheet::PageNewFromInst(const CQrvMemInst* inst)
{
    if (!inst)
        return nullptr;
    CQrvSheetPage* page = PageNew(QRV_PAGE_EXTERN);
    if (!page)
        return nullptr;
    const CString before = PageNameOf(page);
    QrvMemSeam()->InstToPage(inst, *this, *page, FALSE);
    // The page keeps the instance's id as its GUID, so that a later merge finds it, unless a
    // page of the worksheet already carries it (the same instance taken in twice).
    const CString instID = QrvMemSeam()->InstID(inst);
    // The search has to run before the id is assigned below: the new page is already in the list
    // and would otherwise find itself.
    if (PageFindByGUID(instID) || instID.IsEmpty())
        CreateGuidString(page->PageGUID);
    else
        page->PageGUID = instID;
    // Gives each defined value its default again and empties the naming value, so the instance's
    // own values have to be merged in afterwards, through PageMergeInst.
    PageDefaultsSet(page);
    m_issueTotal += page->IssueCntGet();
    PageResortPage(page, before);
    return page;
}

// Leaves the issue total and the page order as they are. A caller that uses it directly on a
// listed page has to see to both, as PageMergeInst does.
void CQrvSheet::PageInstMerge(CQrvSheetPage* page, const CQrvMemInst* inst)
{
    if (!page || !inst)
        return;
    QrvMemSeam()->InstToPage(inst, *this, *page, TRUE);
}

CQrvSheetPage* CQrvSheet::PageMergeInst(int number, const CQrvMemInst* inst)
{
    INT_PTR index = -1;
    CQrvSheetPage* page = PageFind(number, &index);
    if (!page || !inst)
        return nullptr;
    const CString before = PageNameOf(page);
    const int issues = page->IssueCntGet();
    PageInstMerge(page, inst);
    // Only the change is added: 2 issues before and 5 after raise the total by 3.
    m_issueTotal += page->IssueCntGet() - issues;
    PageResort(index, before);
    return page;
}

CQrvSheetPage* CQrvSheet::PageMerge(const CQrvSheetPage* incoming, int versionNumber)
{
    INT_PTR index = -1;
    CQrvSheetPage* page = incoming ? PageFind(incoming->Page, &index) : nullptr;
    if (!page)
        return nullptr;
    const CString before = PageNameOf(page);
    // Taken before the loop, which overwrites the stored marks. An incoming count of 1 against a
    // stored 3 gives -2.
    const int difference = incoming->IssueCntGet() - page->IssueCntGet();
    const __time64_t now = _time64(nullptr);
    const CString user = ProjDBaseGet()->UserIDGet();
    page->ChgTime = now;
    page->ChgUser = user;
    POSITION pos = Defns.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropDefn* defn = nullptr;
        Defns.GetNextAssoc(pos, key, defn);
        // Creates the value even when the incoming copy has none, so the page ends up with one for
        // each definition.
        CQrvPropVal* stored = page->PropValGetAdd(key, TRUE);
        CQrvPropVal* theirs = nullptr;
        if (!incoming->Values.Lookup(key, theirs))
            continue;
        // A reference value keeps the page it refers to with it: a reference chosen again
        // stores its worksheet and page, not only the value shown.
        const bool sameRef = stored->RefSysNode.Compare(theirs->RefSysNode) == 0 &&
                             stored->RefPage.Compare(theirs->RefPage) == 0;
        // The negations compare the flags as true or false, so that two different nonzero values
        // count as equal. A value that is the same in all parts is skipped and does not get the
        // new time and user.
        if (!stored->IssueFlag == !theirs->IssueFlag && stored->Value.Compare(theirs->Value) == 0 &&
            stored->IssueDesc.Compare(theirs->IssueDesc) == 0 && sameRef)
            continue;
        page->PropValSet(*defn, theirs->Value, theirs->IssueFlag, theirs->IssueDesc, now, user, versionNumber);
        // PropValSet is not given the reference, so its two parts are copied separately. Without
        // this a reference that differs would be found different again at the next merge.
        stored->RefSysNode = theirs->RefSysNode;
        stored->RefPage = theirs->RefPage;
    }
    m_issueTotal += difference;
    PageResort(index, before);
    return page;
}

CQrvSheetPage* CQrvSheet::PageValuesSetById(int number, const CMapStringToString& values, int versionNumber)
{
    INT_PTR index = -1;
    CQrvSheetPage* page = PageFind(number, &index);
    if (!page)
        return nullptr;
    const CString before = PageNameOf(page);
    const __time64_t now = _time64(nullptr);
    const CString user = ProjDBaseGet()->UserIDGet();
    page->ChgTime = now;
    page->ChgUser = user;
    POSITION pos = values.GetStartPosition();
    while (pos) {
        CString defId, text;
        values.GetNextAssoc(pos, defId, text);
        // Pairs whose DefID has no definition in this worksheet are ignored.
        const CQrvPropDefn* defn = PropDefnGet(defId);
        if (!defn)
            continue;
        BOOL flag = FALSE;
        CString desc;
        CQrvPropVal* present = nullptr;
        if (page->Values.Lookup(defId, present)) {
            // PropValSet takes the issue mark along with the text, so the present mark is read
            // first and handed back; a value not yet on the page starts without one. The issue
            // total therefore needs no correction.
            flag = present->IssueFlag;
            desc = present->IssueDesc;
        }
        page->PropValSet(*defn, text, flag, desc, now, user, versionNumber);
    }
    PageResort(index, before);
    return page;
}

CQrvSheetPage* CQrvSheet::PageValuesSetByName(int number, const CQrvMemPmNode* product)
{
    INT_PTR index = -1;
    CQrvSheetPage* page = PageFind(number, &index);
    // Without a product the page is returned unchanged; null means only that no page has the
    // number.
    if (!page || !product)
        return page;
    const CString before = PageNameOf(page);
    CMapStringToString found;
    if (QrvMemSeam()->ProductValues(product, found) > 0) {
        POSITION pos = Defns.GetStartPosition();
        while (pos) {
            CString key;
            CQrvPropDefn* defn = nullptr;
            Defns.GetNextAssoc(pos, key, defn);
            CString value;
            // The catalogue's values are keyed by the ProductDesc text, so two definitions with
            // the same ProductDesc both take the value.
            if (!found.Lookup(defn->ProductDesc, value))
                continue;
            defn->ValueSet(*page->PropValGetAdd(key, TRUE), value);
        }
    }
    PageResort(index, before);
    return page;
}

CQrvSheetPage* CQrvSheet::PageValuesFromEntity(int number, CCadEntity* entity, const CQrvEntMapWks* map,
                                               int versionNumber, CRLogSet* log)
{
    INT_PTR index = -1;
    CQrvSheetPage* page = PageFind(number, &index);
    if (!page || !entity || !map)
        return nullptr;
    const CString user = ProjDBaseGet()->UserIDGet();
    const __time64_t now = _time64(nullptr);
    const CString before = PageNameOf(page);
    page->ChgTime = now;
    page->ChgUser = user;
    bool changed = false;
    POSITION pos = Defns.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropDefn* defn = nullptr;
        Defns.GetNextAssoc(pos, key, defn);
        const CQrvEntMapProp* prop = map->PropFind(defn->Name);
        if (!prop || prop->SourceGet() != QRV_MAPSRC_CAD)
            continue;
        CQrvPropVal* value = page->PropValGetAdd(key, TRUE);
        // A CAD update is still waiting to be applied. The entity holds the older text, and taking
        // it would overwrite the value that is meant to go to the drawing.
        if (value->Link == 2)
            continue;
        CString cad, text;
        if (!entity->GetPropValue(prop->CadID, cad))
            continue;
        // The CAD text is translated first, so that the comparison is between two texts in the
        // page's form.
        prop->QrvValueGet(cad, text);
        if (text.Compare(value->Value) == 0)
            continue;
        if (log) {
            // The heading with worksheet and page is logged once, before the first change. Logging
            // has to come before PropValSet, while the value still holds the old text.
            if (!changed)
                log->AddWarningF("    Sheet \"%s\", Page %d", Name.GetString(), page->Page);
            log->AddWarningF("      Property \"%s\" changed from \"%s\" to \"%s\"", defn->Name.GetString(),
                             value->Value.GetString(), text.GetString());
        }
        changed = true;
        // The issue text is passed as a copy of its own, because it comes from the very value that
        // is being set.
        value = page->PropValSet(*defn, text, value->IssueFlag, CString(value->IssueDesc), now, user, versionNumber);
        value->Link = 1;
    }
    PageResort(index, before);
    // Null can mean that nothing differed as well as that the page, entity or map was missing.
    // ChgTime and ChgUser are set on a found page even when no value changed.
    return changed ? page : nullptr;
}

// Only a real difference gives FALSE. Definitions not mapped to CAD, values missing on the page
// and properties missing on the entity are skipped, so a map without CAD properties matches any
// page.
BOOL CQrvSheet::PageMatchesEntity(const CQrvSheetPage* page, CCadEntity* entity, const CQrvEntMapWks* map) const
{
    if (!page || !entity || !map)
        return TRUE;
    POSITION pos = Defns.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropDefn* defn = nullptr;
        Defns.GetNextAssoc(pos, key, defn);
        const CQrvEntMapProp* prop = map->PropFind(defn->Name);
        if (!prop || prop->SourceGet() != QRV_MAPSRC_CAD)
            continue;
        CQrvPropVal* value = nullptr;
        if (!page->Values.Lookup(key, value))
            continue;
        CString cad, text;
        if (!entity->GetPropValue(prop->CadID, cad))
            continue;
        prop->QrvValueGet(cad, text);
        if (text.Compare(value->Value) != 0)
            return FALSE;
    }
    return TRUE;
}

CQrvSheetPage* CQrvSheet::PageFindForEntity(CCadEntity* entity, const CQrvEntMapWks* map)
{
    if (!entity || !map)
        return nullptr;
    if (map->PropMch) {
        for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
            if (PageMatchesEntity(m_pages.GetAt(i), entity, map))
                return m_pages.GetAt(i);
        }
        return nullptr;
    }
    // Without matching, null is the normal result and does not mean a failed search: the pages
    // have been given the drawing and the entity.
    const CString dwgId = QrvProjSeam()->EntityDwgDBID(entity);
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
        CQrvSheetPage* page = m_pages.GetAt(i);
        page->DwgAdd(dwgId);
        page->CadEntitySet(entity, map);
    }
    return nullptr;
}

void CQrvSheet::PageEntityAdd(int number, CCadEntity* entity)
{
    if (CQrvSheetPage* page = PageFind(number))
        page->EntityAdd(entity);
}

BOOL CQrvSheet::PageLinksSet(int number, const CCadPropUpdArray& updates)
{
    CQrvSheetPage* page = PageFind(number);
    return page ? page->LinksSet(updates) : FALSE;
}

void CQrvSheet::CatalogFilterGet(const CQrvSheetPage* page, CString& out) const
{
    out.Empty();
    if (!page)
        return;
    CTypedPtrArray<CPtrArray, CQrvPropDefn*> defns;
    PropDefnListGet(defns);
    // Counts the pairs written, not the definitions, so skipped ones leave no gap. Size 10 and
    // Type A give &p[0]=Size&v[0]=10&p[1]=Type&v[1]=A even with an unfiltered definition between
    // them.
    int counter = 0;
    for (INT_PTR i = 0; i < defns.GetSize(); ++i) {
        const CQrvPropDefn* defn = defns[i];
        CQrvPropVal* value = nullptr;
        if (defn->PmFilter.IsEmpty() || !page->Values.Lookup(defn->DefID, value) || value->Value.IsEmpty())
            continue;
        CString name, text, pair;
        // Both parts are encoded, since an ampersand or equals sign in a name or value would
        // otherwise split the query.
        UrlEncode(defn->ProductDesc, name);
        UrlEncode(value->Value, text);
        pair.Format("&p[%d]=%s&v[%d]=%s", counter, name.GetString(), counter, text.GetString());
        out += pair;
        ++counter;
    }
}

// CQrvProjectEvents.cpp: the project's side of the links between worksheet pages and drawing
// entities: pages for added entities, values of changed entities sent into their pages and on
// to the other entities of those pages, erases and their undoing, an edited page written into
// every entity assigned to it, manual assignment, and the check of a drawing's assignments
// during project validation. What follows from a drawing waits as a transaction for that
// drawing's save; drawings that are not open are reached through a factory made for one
// operation.
#include "coordination/CQrvProject.h"

#include "coordination/CCadFactory.h"
#include "coordination/CQrvEntPgSel.h"
#include "coordination/CQrvEntityDlt.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvTrx.h"
#include "coordination/CQrvUiSeam.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheetPage.h"
#include "foundation/CRLogSet.h"
#include "foundation/CRTraceLog.h"
#include "platform/win32/ui.h"

namespace {

// A drawing's factory for one operation: the open drawing's own, or one made for its file
// (deleted with this object, which stores the file).
class DwgAccess {
public:
    // An open drawing returns before `owned` is set, so the destructor leaves the interface's
    // factory alone. Callers must test `factory` before use: it stays null when the drawing has no
    // record or OpenCadFactory gives nothing, and an interface may itself have none.
    DwgAccess(CQrvProject* project, const char* dwgDBID)
    {
        if (CQrvInterfaceX* iface = project->FindInterface(dwgDBID)) {
            factory = iface->m_factory;
            path = iface->m_dwgPath;
            open = TRUE;
            return;
        }
        CQrvDwgInfo dwg;
        if (!ProjDBaseGet()->DwgGet(dwgDBID, &dwg))
            return; // no record: the drawing is passed over
        path = dwg.Pathname;
        factory = OpenCadFactory(path);
        owned = factory != nullptr;
    }
    ~DwgAccess()
    {
        // Runs at the end of the scope holding the object. In the loops below that is the end of
        // one round, so a closed drawing's factory is gone before the next drawing is reached.
        if (owned)
            delete factory;
    }
    // A copy would delete an owned factory twice.
    DwgAccess(const DwgAccess&) = delete;
    DwgAccess& operator=(const DwgAccess&) = delete;

    CCadFactory* factory = nullptr;
    CString path;
    // Not the opposite of `owned`: both are FALSE for a closed drawing whose factory could not be
    // had.
    BOOL open = FALSE;
    BOOL owned = FALSE;
};

// Tells the user what a refused write of entity values means; other results say nothing.
void SetValuesMessage(int result, CCadFactory* factory)
{
    const char* format = nullptr;
    switch (result) {
    case CAD_SETVAL_NODWG:
        format = "Drawing \"%s\" not found\nThe changes you made were NOT updated to the CAD system";
        break;
    case CAD_SETVAL_DELETED:
        format = "Warning, some of the CAD entities in  \"%s\"\nhave been deleted outside of QRV.";
        break;
    case CAD_SETVAL_READONLY:
        format = "Drawing \"%s\" was unavailable for updating\nThe changes you made were NOT updated to the CAD system";
        break;
    default:
        return;
    }
    // Without a factory the name stays empty and the message shows "" in its place.
    CString name;
    if (factory)
        factory->GetName(name);
    CString text;
    text.Format(format, name.GetString());
    AfxMessageBox(text, MB_OK);
}

// Appends to `out` without emptying it. A null `except` takes the handle of each assignment.
void HandlesOf(const CQrvEntityAsnArray& asns, const char* except, CStringArray& out)
{
    for (INT_PTR i = 0; i < asns.GetSize(); ++i) {
        if (except && asns[i]->EntInstID.Compare(except) == 0)
            continue;
        out.Add(asns[i]->EntInstID);
    }
}

} // namespace

int CQrvProject::GetEntityAsns(const char* dwgDBID, const char* entInstId, const char* pageDBID,
                               CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& out)
{
    EntityAsnArrayFree(out);
    ProjDBaseGet()->EntityAsnFind(dwgDBID, entInstId, pageDBID, out);
    // Assignments still waiting as transactions are listed too, so an entity assigned since the
    // drawing's last save is found by OnEntityChg.
    m_trxMgr->CollectPendingAsns(dwgDBID, entInstId, pageDBID, out);
    return static_cast<int>(out.GetSize());
}

// The mapping found still belongs to `map` and goes when the map is deleted. `index` is written
// only on a hit, so callers set their own starting value.
CQrvEntMapWks* CQrvProject::FindMapWks(CQrvEntMap* map, const char* sheetID, INT_PTR* index)
{
    if (!map)
        return nullptr;
    INT_PTR at = -1;
    CQrvEntMapWks* wks = map->WksFind(sheetID, &at);
    if (!wks) {
        // With no mapping under the worksheet's own id, the product type of its menu node is
        // tried. This mirrors OnEntityAdd, which goes from a mapping's product type to the node's
        // worksheet.
        if (CQrvMenuNode* node = FindMenuNode(sheetID))
            wks = map->WksFindByProdType(node->ProdType, &at);
    }
    if (wks && index)
        *index = at;
    return wks;
}

// Takes the worksheet mappings one by one: finds the worksheet, picks or makes a page, then queues
// one transaction for the page and one for the assignment. Answers how many mappings gave a page;
// those pages are appended to `pages`.
int CQrvProject::OnEntityAdd(CQrvEntMap* map, CCadEntity* entity, CQrvSheetPageArray& pages)
{
    if (!map || !entity)
        return 0;
    // Must come before the loop, which looks up menu nodes by product type.
    LoadMenuTree();
    {
        CQrvEntPgSel tree;
        // Has to finish before the loop below, which reads SelectedPage from the same mappings.
        if (tree.Build(map, this)) {
            // The choices land in the worksheet mappings' SelectedPage; the answer says nothing.
            CQrvResourceGuard guard(GetResourceModule());
            QrvUi()->RunEntPgSel(&tree, this);
        }
    }
    const CString dwgDBID = EntityDwgDBID(entity);
    int count = 0;
    for (INT_PTR i = 0; i < map->Wks.GetSize(); ++i) {
        CQrvEntMapWks* wks = map->Wks[i];
        CString sheetID = wks->WksID;
        CQrvMenuNode* node = nullptr;
        // A node found by product type wins over the mapping's WksID; the WksID serves only when
        // the type is empty or has no node.
        if (!wks->ProdType.IsEmpty() && m_nodesByProduct.Lookup(wks->ProdType, node) && node)
            sheetID = node->SheetID;
        CQrvSheet* sheet = GetOrAddSheet(sheetID);
        if (!sheet) {
            CRTraceLog::Get()->Printf("CQrvProject::OnEntityAdd - NO Worksheet for WksID=\"%s\", ProdType=\"%s\"\n",
                                      wks->WksID.GetString(), wks->ProdType.GetString());
            continue;
        }
        CQrvSheetPage* page = nullptr;
        // A page left null after this choice means a new one is made below. That covers a
        // single-page worksheet with no page found for the entity, and any PageAsn value other
        // than these two.
        if (wks->PageAsn == QRV_PAGEASN_SINGLE) {
            page = sheet->PageFindForEntity(entity, wks);
        } else if (wks->PageAsn == QRV_PAGEASN_SELECT) {
            // For example, 0 skips the worksheet, 3 looks for page 3, and -1 leaves the page null
            // so that a new one is made. A positive number whose page is not found also ends in a
            // new page.
            if (wks->SelectedPage == 0)
                continue; // no page wanted in this worksheet
            if (wks->SelectedPage > 0)
                page = sheet->PageGet(wks->SelectedPage);
        }
        BOOL isNew = FALSE;
        // Stays 0 for an existing page, whose transaction then carries no change of counts. A new
        // page with 2 issues adds 2 issues and 1 page to the live counts now, and its transaction
        // carries the same 2 and 1.
        int issues = 0;
        if (!page) {
            page = sheet->PageNewFromEntity(QRV_PAGE_ENTASN, entity, wks, m_pageVersion);
            if (!page)
                continue;
            isNew = TRUE;
            issues = page->IssueCntGet();
            AddLiveCounts(sheet->SheetID, issues, 1);
        }
        pages.Add(page);
        AddTrx(new CQrvTrxPageAddUpd(this, page, dwgDBID, issues, isNew ? 1 : 0));
        auto* asnTrx = new CQrvTrxEntityAsn(this, entity, page);
        AddTrx(asnTrx);
        if (isNew) {
            NotifyPanels(QrvUi()->PageVisitor(QrvPageAdded, nullptr, page).get());
        } else {
            // The assignment lives inside the transaction just queued, so this line relies on the
            // object still existing after AddTrx.
            PageAsnAdd(&asnTrx->m_asn);
            NotifyPanels(QrvUi()->PageVisitor(QrvPageChanged, nullptr, page).get());
            // The entity joins the page: it takes the page's values.
            page->CadEntitySet(entity, wks);
        }
        ++count;
    }
    return count;
}

// Copies no values between entity and pages itself. When the worksheet is not found the page in
// memory is not touched, but the assignment is queued and the page counted all the same.
int CQrvProject::AddEntityToPages(CCadEntity* entity, CQrvSheetPageArray& pages)
{
    for (INT_PTR i = 0; i < pages.GetSize(); ++i) {
        CQrvSheetPage* page = pages[i];
        if (CQrvSheet* sheet = GetSheet(page->SheetID))
            sheet->PageEntityAdd(page->Page, entity);
        AddTrx(new CQrvTrxEntityAsn(this, entity, page));
    }
    return static_cast<int>(pages.GetSize());
}

// Runs through each page the entity is assigned to, stored or pending. The answer is a flag, not a
// count: 1 when at least one page took values, else 0.
int CQrvProject::OnEntityChg(CQrvEntMap* map, CCadEntity* entity)
{
    if (!map || !entity)
        return 0;
    const CString dwgDBID = EntityDwgDBID(entity);
    CString handle;
    entity->GetHandle(handle);
    CQrvEntityAsnArray asns;
    GetEntityAsns(dwgDBID, handle, nullptr, asns);
    int result = 0;
    for (INT_PTR i = 0; i < asns.GetSize(); ++i) {
        const CQrvEntityAsn* asn = asns[i];
        CQrvSheet* sheet = GetSheet(asn->SheetID);
        CQrvEntMapWks* wks = FindMapWks(map, asn->SheetID, nullptr);
        // An assignment without a worksheet or mapping is passed over; the rest of the list is
        // still handled.
        if (!sheet || !wks)
            continue;
        CQrvSheetPage* page = sheet->PageValuesFromEntity(asn->Page, entity, wks, m_pageVersion, nullptr);
        if (!page)
            continue;
        // The page exists already, so the transaction adds none to the page count.
        AddTrx(new CQrvTrxPageAddUpd(this, page, dwgDBID, 0, 0));
        sheet->SpecDirty = TRUE;
        // Only the worksheet's record is written here; the page itself waits in the transaction
        // queued above.
        WriteSheet(sheet);
        PushEntityValues(page, entity, wks);
        NotifyPanels(QrvUi()->PageVisitor(QrvPageChanged, nullptr, page).get());
        result = 1;
    }
    EntityAsnArrayFree(asns);
    return result;
}

int CQrvProject::PagesFromRecoveredDwg(const char* dwgDBID, CCadFactory* factory)
{
    if (!factory)
        return 0;
    CQrvEntityAsnArray asns;
    // Reads the stored assignments only, unlike GetEntityAsns, which adds the pending ones.
    ProjDBaseGet()->EntityAsnListGet(dwgDBID, asns);
    int changed = 0;
    for (INT_PTR i = 0; i < asns.GetSize(); ++i) {
        const CQrvEntityAsn* asn = asns[i];
        CQrvSheet* sheet = GetSheet(asn->SheetID);
        // Each lookup from here runs only if the one before it succeeded, so a non-null page
        // guarantees that sheet, map, mapping and entity were all found.
        CQrvEntMap* map = sheet ? EntMapFileGet()->MapGet(asn->EntMapID) : nullptr;
        CQrvEntMapWks* wks = map ? FindMapWks(map, asn->SheetID, nullptr) : nullptr;
        CCadEntity* entity = wks ? factory->EntityFromHandle(asn->EntInstID) : nullptr;
        CQrvSheetPage* page =
            entity ? sheet->PageValuesFromEntity(asn->Page, entity, wks, m_pageVersion, nullptr) : nullptr;
        if (page) {
            AddTrx(new CQrvTrxPageAddUpd(this, page, dwgDBID, 0, 0));
            sheet->SpecDirty = TRUE;
            WriteSheet(sheet);
            NotifyPanels(QrvUi()->PageVisitor(QrvPageChanged, nullptr, page).get());
            ++changed;
        }
        // Entity and map are obtained anew for each assignment and owned here. Either may be null,
        // which delete accepts. `wks` points into the map, so it must not be used after this.
        delete entity;
        delete map;
    }
    EntityAsnArrayFree(asns);
    if (changed > 0) {
        // The new transactions wait for this drawing's save, so the drawing has to count as
        // changed even though the user has edited nothing yet.
        factory->MarkChanged();
        CRTraceLog::Get()->Printf("CQrvProject::PagesFromRecoveredDwg - %d page(s) of drawing %s take its values\n",
                                  changed, dwgDBID);
    }
    return changed;
}

// Reads the mapped CAD properties of the entity once, then writes that one set of updates drawing
// by drawing. `updates` owns its elements and is freed only after the last drawing.
void CQrvProject::PushEntityValues(CQrvSheetPage* page, CCadEntity* entity, const CQrvEntMapWks* wks)
{
    if (!page || !entity || !wks || wks->Props.GetSize() == 0)
        return;
    CCadPropUpdArray updates;
    for (INT_PTR i = 0; i < wks->Props.GetSize(); ++i) {
        const CQrvEntMapProp* prop = wks->Props[i];
        // A fixed value has no CAD property to copy.
        if (prop->CadID.IsEmpty())
            continue;
        CString value;
        entity->GetPropValue(prop->CadID, value);
        // The page keeps its values by definition id; the mapping names the definition.
        CString key = prop->QrvID;
        if (page->Sheet) {
            if (const CQrvPropDefn* defn = page->Sheet->PropDefnFindByName(prop->QrvID))
                key = defn->DefID;
        }
        updates.Add(new CCadPropUpd(key, prop->CadID, value, CAD_UPD_WRITE));
    }
    CString handle;
    entity->GetHandle(handle);
    // Only values the page has take the outcome: a push never adds values to a page.
    CCadPropUpdArray present;
    // `present` borrows its elements from `updates`, so it must never be freed with
    // CadPropUpdArrayFree: they would be deleted twice.
    for (INT_PTR i = 0; i < updates.GetSize(); ++i) {
        CQrvPropVal* value = nullptr;
        if (page->Values.Lookup(updates[i]->key, value))
            present.Add(updates[i]);
    }
    CStringArray drawings; // the list may change while the drawings are written
    drawings.Copy(page->Drawings);
    for (INT_PTR d = 0; d < drawings.GetSize(); ++d) {
        CQrvEntityAsnArray asns;
        page->EntityAsnListForDwg(asns, drawings[d]);
        CStringArray handles;
        HandlesOf(asns, handle, handles);
        EntityAsnArrayFree(asns);
        // Tested before DwgAccess is made, so that a closed drawing's file is not opened when
        // there is nothing to write in it.
        if (handles.GetSize() == 0)
            continue;
        DwgAccess dwg(this, drawings[d]);
        if (!dwg.factory)
            continue;
        const int result = dwg.factory->SetEntityValues(handles, updates, dwg.path);
        // Links are recorded only after a successful write. Any other result goes to the user as a
        // message where one is defined, and the loop carries on with the next drawing.
        if (result == CAD_SETVAL_WRITTEN)
            SetPageLinks(page->SheetID, page->Page, present);
        else
            SetValuesMessage(result, dwg.factory);
    }
    CadPropUpdArrayFree(updates);
}

// Takes an edited copy of a page, writes its changed values into the assigned entities, then
// merges the copy into the worksheet. The merged page waits as a transaction when `openDwg` is
// still TRUE after the loop; otherwise it is written at once. Answers the merged page, or null
// when the worksheet is missing or the merge fails.
CQrvSheetPage* CQrvProject::UpdateCadFromPage(CQrvSheetPage* copy)
{
    if (!copy)
        return nullptr;
    CQrvSheet* sheet = GetSheet(copy->SheetID);
    if (!sheet)
        return nullptr;
    CQrvSheetPage* stored = sheet->PageGet(copy->Page);
    // Must be taken before PageMerge changes the stored page. With 5 issues stored and 3 on the
    // copy it is -2; with no stored page it is the copy's whole count.
    const int issueDelta = copy->IssueCntGet() - (stored ? stored->IssueCntGet() : 0);
    BOOL openDwg = FALSE;
    // The pending change goes with an open drawing: a closed one may never be saved.
    CString openDwgDBID;
    CStringArray drawings;
    drawings.Copy(copy->Drawings);
    // The updates whose links were recorded on the copy: the merge below takes values and
    // issues only, so the links are recorded on the stored page after it as well.
    CCadPropUpdArray linked;
    for (INT_PTR d = 0; d < drawings.GetSize(); ++d) {
        DwgAccess dwg(this, drawings[d]);
        // Set before the checks below, so an open drawing counts even when nothing can be written
        // to it. With several open drawings, the last in the list gets the transaction.
        if (dwg.open) {
            openDwg = TRUE;
            openDwgDBID = drawings[d];
        }
        if (!dwg.factory || !stored)
            continue;
        CQrvEntityAsnArray asns;
        if (copy->EntityAsnListForDwg(asns, drawings[d]) > 0) {
            CQrvEntMap* map = EntMapFileGet()->MapGet(asns[0]->EntMapID);
            CQrvEntMapWks* wks = map ? FindMapWks(map, copy->SheetID, nullptr) : nullptr;
            if (wks) {
                CCadPropUpdArray updates;
                copy->CadPropUpdBuild(stored, wks, updates);
                // Updates may be listed that are not in the write state. With none to write, the
                // CAD call is skipped but the links are still recorded.
                int toWrite = 0;
                for (INT_PTR i = 0; i < updates.GetSize(); ++i)
                    toWrite += updates[i]->state == CAD_UPD_WRITE ? 1 : 0;
                if (toWrite > 0) {
                    CStringArray handles;
                    HandlesOf(asns, nullptr, handles);
                    const int result = dwg.factory->SetEntityValues(handles, updates, dwg.path);
                    if (result == CAD_SETVAL_WRITTEN) {
                        copy->LinksSet(updates);
                        // Append copies the pointers, so `linked` now owns the updates. Emptying
                        // `updates` without deleting keeps the free further down from destroying
                        // them; after a refused write they stay in `updates` and are freed there.
                        linked.Append(updates);
                        updates.RemoveAll();
                    } else {
                        SetValuesMessage(result, dwg.factory);
                    }
                } else {
                    // With no value to write in this drawing, the change goes on waiting only if
                    // the page already has a pending transaction. Otherwise the flag drops and the
                    // page can be written at once.
                    if (openDwg)
                        openDwg = m_trxMgr->HasPageTrx(copy->SheetID, copy->Page);
                    copy->LinksSet(updates);
                    linked.Append(updates);
                    updates.RemoveAll();
                }
                CadPropUpdArrayFree(updates);
            }
            delete map;
        }
        EntityAsnArrayFree(asns);
    }
    CQrvSheetPage* merged = sheet->PageMerge(copy, m_pageVersion);
    if (merged)
        merged->LinksSet(linked);
    // Comes after LinksSet has used the updates and before the null return, so they are freed on
    // both paths.
    CadPropUpdArrayFree(linked);
    if (!merged)
        return nullptr;
    // The live counts move at once on both paths. The menu counts are added directly only when the
    // page is written now; otherwise the transaction carries `issueDelta`.
    if (issueDelta != 0)
        AddLiveCounts(sheet->SheetID, issueDelta, 0);
    if (openDwg) {
        AddTrx(new CQrvTrxPageAddUpd(this, merged, openDwgDBID, issueDelta, 0));
        // The drawing holds the change until it is saved: it counts as changed.
        DwgAccess dwg(this, openDwgDBID);
        if (dwg.factory)
            dwg.factory->MarkChanged();
    } else {
        sheet->SpecDirty = TRUE;
        WriteSheet(sheet);
        if (issueDelta != 0)
            AddMenuCounts(sheet->SheetID, issueDelta, 0);
        WritePage(merged);
    }
    return merged;
}

// One record is shared: the erased list keeps it for OnEntityUnDlt, and the transaction holds the
// same pointer. Deleting it in one place would leave the other dangling.
void CQrvProject::OnEntityDlt(const char* dwgDBID, const char* entInstId)
{
    auto* record = new CQrvEntityDlt(dwgDBID, entInstId, this);
    m_erased.Add(record);
    record->Load();
    AddTrx(new CQrvTrxEntityDlt(this, record));
}

// Restores the record made by OnEntityDlt and queues a transaction for the undoing. The record
// stays in the erased list, since the earlier and the new transaction are both given it. Does
// nothing when no record matches.
void CQrvProject::OnEntityUnDlt(const char* dwgDBID, const char* entInstId)
{
    const CString dwg(dwgDBID ? dwgDBID : "");
    const CString ent(entInstId ? entInstId : "");
    // Goes from newest to oldest, so an entity erased more than once gets its latest record back.
    for (INT_PTR i = m_erased.GetSize() - 1; i >= 0; --i) {
        CQrvEntityDlt* record = m_erased[i];
        if (record->m_dwgDBID.Compare(dwg) != 0 || record->m_entInstId.Compare(ent) != 0)
            continue;
        record->Restore();
        AddTrx(new CQrvTrxEntityUnDlt(this, record));
        return;
    }
}

// With `read` set, the page also takes the entity's values and is written at once, with no
// transaction queued here. Otherwise only the assignment is added, and `entity` and `wks` are not
// used.
void CQrvProject::AssignEntityToPage(CQrvEntityAsn* asn, CCadEntity* entity, const CQrvEntMapWks* wks, BOOL read)
{
    if (!asn)
        return;
    PageAsnAdd(asn);
    if (!read)
        return;
    CQrvSheet* sheet = GetSheet(asn->SheetID);
    CQrvSheetPage* page = sheet ? sheet->PageValuesFromEntity(asn->Page, entity, wks, m_pageVersion, nullptr) : nullptr;
    if (!page)
        return;
    WritePage(page);
    NotifyPanels(QrvUi()->PageVisitor(QrvPageChanged, nullptr, page).get());
}

int CQrvProject::ShowAssignedEntities(const CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& asns)
{
    if (asns.GetSize() == 0)
        return 0;
    CStringArray handles;
    HandlesOf(asns, nullptr, handles);
    // The whole list is shown in the drawing of its first element, so callers pass assignments of
    // one drawing.
    const CString dwgDBID = asns[0]->DwgDBID;
    if (CQrvInterfaceX* iface = FindInterface(dwgDBID))
        return iface->m_factory ? iface->m_factory->ShowEntities(handles, iface->m_dwgPath) : 0;
    CQrvDwgInfo dwg;
    // A closed drawing is shown through the factory of the first open one, given the closed
    // drawing's path. With no drawing open the answer is 0.
    if (m_drawings.GetSize() > 0 && m_drawings[0]->m_factory && ProjDBaseGet()->DwgGet(dwgDBID, &dwg))
        return m_drawings[0]->m_factory->ShowEntities(handles, dwg.Pathname);
    return 0;
}

// Works in three steps: keep the assignments that have value mappings, get a factory for the
// drawing, then let SyncEntity settle each one. Nothing is deleted from the database unless the
// drawing proved readable.
void CQrvProject::SyncDwg(CQrvDwgInfo* dwgInfo, CRLogSet* log)
{
    if (!dwgInfo)
        return;
    if (log)
        log->AddInfoF("  Synchronizing drawing \"%s\"", dwgInfo->Pathname.GetString());
    CQrvEntityAsnArray all;
    ProjDBaseGet()->EntityAsnListGet(dwgInfo->DwgDBID, all);
    CQrvEntityAsnArray asns;    // those with a worksheet mapping
    CQrvEntMapWksArray mappings; // owned, one per kept assignment
    for (INT_PTR i = 0; i < all.GetSize(); ++i) {
        CQrvEntityAsn* asn = all[i];
        CQrvEntMapWks* wks = nullptr;
        if (CQrvEntMap* map = EntMapFileGet()->MapGet(asn->EntMapID)) {
            INT_PTR index = -1;
            CQrvEntMapWks* found = FindMapWks(map, asn->SheetID, &index);
            // Taking the mapping out of the map lets it outlive the map deleted just below; it is
            // freed at the end with `mappings`.
            if (found && found->Props.GetSize() > 0)
                wks = map->WksRemove(index);
            delete map;
        }
        if (wks) {
            // The two arrays grow together, so the same index gives an assignment and its mapping.
            asns.Add(asn);
            mappings.Add(wks);
        } else {
            delete asn;
        }
    }
    // Each element was either moved to `asns` or deleted in the loop, so only the pointers are
    // dropped here.
    all.RemoveAll();
    // Leaves before any file is opened. Nothing needs freeing, as `mappings` is empty whenever
    // `asns` is.
    if (asns.GetSize() == 0) {
        if (log)
            log->AddInfoF("%s", "    No entities with value mappings found");
        return;
    }
    CCadFactory* factory = nullptr;
    BOOL owned = FALSE;
    BOOL readable = FALSE;
    if (CQrvInterfaceX* iface = FindInterface(dwgInfo->DwgDBID)) {
        factory = iface->m_factory;
        readable = factory != nullptr;
    } else {
        factory = OpenCadFactory(dwgInfo->Pathname);
        owned = factory != nullptr;
        // Only a drawing that was really read, and is this drawing, says which entities are
        // gone: a file that cannot be read (or carries another id) finds none of them.
        CString id;
        readable = factory && factory->DataGet(kQrvDwgDBIDKey, id) && id.Compare(dwgInfo->DwgDBID) == 0;
    }
    if (!readable) {
        if (log)
            log->AddErrorF("%s", "    Unable to access drawing file");
    } else {
        for (INT_PTR i = 0; i < asns.GetSize(); ++i) {
            // A null entity is passed on deliberately: SyncEntity takes it to mean the entity is
            // gone and deletes the assignment. That is why this loop runs only for a readable
            // drawing.
            CCadEntity* entity = factory->EntityFromHandle(asns[i]->EntInstID);
            SyncEntity(entity, asns[i], mappings[i], log);
            delete entity;
        }
    }
    // Also needed when the drawing was not readable: a file carrying another id still gave a
    // factory to delete.
    if (owned)
        delete factory;
    EntityAsnArrayFree(asns);
    EntMapWksArrayFree(mappings);
}

// With entity and page present, the page takes the entity's values. With the page missing, the
// assignment is deleted. With the entity missing, the assignment is deleted and the page may go
// too. A null `entity` is therefore an instruction to delete, and `log` may be null.
void CQrvProject::SyncEntity(CCadEntity* entity, CQrvEntityAsn* asn, const CQrvEntMapWks* wks, CRLogSet* log)
{
    if (!asn)
        return;
    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvSheet* sheet = GetSheet(asn->SheetID);
    // The log shows the worksheet's id when the worksheet itself is not found.
    const CString sheetName = sheet ? sheet->Name : asn->SheetID;
    CQrvSheetPage* page = sheet ? sheet->PageGet(asn->Page) : nullptr;
    if (entity) {
        if (page) {
            if (CQrvSheetPage* changed = sheet->PageValuesFromEntity(asn->Page, entity, wks, m_pageVersion, log))
                WritePage(changed);
            return;
        }
        if (log) {
            log->AddWarningF("    Sheet \"%s\", page %d not found", sheetName.GetString(), asn->Page);
            log->AddWarningF("%s", "      The entity assignment to that page has been deleted");
        }
        db->EntityAsnDelete(asn);
        return;
    }
    if (log) {
        log->AddWarningF("    Entity \"%s\" assigned to sheet \"%s\", page %d was not found", asn->EntInstID.GetString(),
                         sheetName.GetString(), asn->Page);
        log->AddWarningF("%s", "      The assignment for that entity has been deleted");
    }
    // Must precede the search below, or this assignment would count itself. If two entities of
    // this drawing share a page and both are gone, the first call finds one left and keeps the
    // page; the second finds none.
    db->EntityAsnDelete(asn);
    CQrvEntityAsnArray others;
    db->EntityAsnFind(asn->DwgDBID, nullptr, asn->PageDBID, others);
    const INT_PTR left = others.GetSize();
    EntityAsnArrayFree(others);
    // A page found in memory goes only if it was created for an entity, as OnEntityAdd does with
    // QRV_PAGE_ENTASN. When no page is found in memory, the steps below still run, so its stored
    // record is marked deleted.
    if (left != 0 || (page && page->Create != QRV_PAGE_ENTASN))
        return;
    if (log)
        log->AddWarningF("%s", "      There were no other assignments for that page so the page was deleted");
    // `storedNow` keeps its default of TRUE because the next line stores the deleted state at
    // once; the stored menu counts must drop with it.
    DeleteSheetPage(asn->SheetID, asn->Page, nullptr);
    db->PageDltSet(asn->PageDBID, QRV_PAGE_DELETED);
}

// CQrvManAsn.cpp: manual assignment of selected entities to worksheet pages (see
// CQrvManAsn.h).
#include "coordination/CQrvManAsn.h"

#include "coordination/CCadEntity.h"
#include "coordination/CCadFactory.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvUiSeam.h"
#include "datastore/CCadPropUpd.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "platform/win32/ui.h"

CQrvManAsn::CQrvManAsn(CQrvInterfaceX* iface) : m_iface(iface) {}

CQrvManAsn::~CQrvManAsn()
{
    // m_byHandle holds the same entity pointers as m_entities, so it is emptied and nothing is
    // deleted through it.
    for (INT_PTR i = m_wks.GetSize() - 1; i >= 0; --i)
        delete m_wks[i];
    m_wks.RemoveAll();
    for (INT_PTR i = m_entities.GetSize() - 1; i >= 0; --i)
        delete m_entities[i];
    m_entities.RemoveAll();
    m_byHandle.RemoveAll();
}

CQrvProject* CQrvManAsn::Project() const
{
    return m_iface ? m_iface->m_project : nullptr;
}

// The key is the handle text the entity itself reports, stored by Collect, and not the text passed
// to Run. A null handle counts as not selected.
BOOL CQrvManAsn::IsSelected(const char* handle) const
{
    CCadEntity* entity = nullptr;
    return handle && m_byHandle.Lookup(handle, entity) ? TRUE : FALSE;
}

// A cancelled dialog also returns 1, so the result tells that the dialog was shown and not that
// anything was assigned.
int CQrvManAsn::Run(const CStringArray& handles)
{
    if (!Collect(handles))
        return 0;
    CQrvResourceGuard guard(GetResourceModule());
    if (QrvUi()->RunManAsn(this) == IDOK) {
        for (INT_PTR i = 0; i < m_wks.GetSize(); ++i)
            m_wks[i]->Apply();
    }
    return 1;
}

// Fills m_entities, m_byHandle, m_mapId and m_wks. Nothing is reset on entry, so one object serves
// one run, and whatever was gathered before a FALSE return stays for the destructor to free.
BOOL CQrvManAsn::Collect(const CStringArray& handles)
{
    if (handles.GetSize() == 0) {
        AfxMessageBox("No Entities Selected", MB_OK);
        return FALSE;
    }
    CQrvProject* project = Project();
    CCadFactory* factory = m_iface ? m_iface->m_factory : nullptr;
    if (!project || !factory)
        return FALSE;
    for (INT_PTR i = 0; i < handles.GetSize(); ++i) {
        // A handle without an entity is skipped silently. If none resolves, m_mapId stays empty
        // and the run ends below with the message about missing mappings.
        CCadEntity* entity = factory->EntityFromHandle(handles[i]);
        if (!entity)
            continue;
        entity->owner = m_iface;
        m_entities.Add(entity);
        CString handle;
        entity->GetHandle(handle);
        m_byHandle.SetAt(handle, entity);
        CString mapId;
        entity->GetMapId(mapId);
        // The first mapping ID that is not empty becomes the one for the run, and entities without
        // an ID are let through. IDs "", "A", "" give "A"; "A", "B" stop the run.
        if (m_mapId.IsEmpty()) {
            m_mapId = mapId;
        } else if (!mapId.IsEmpty() && mapId.Compare(m_mapId) != 0) {
            CString text;
            text.Format("Selected CAD entities have differing Mapping IDs:\n    \"%s\" vs. \"%s\"", m_mapId.GetString(),
                        mapId.GetString());
            AfxMessageBox(text, MB_OK);
            return FALSE;
        }
    }
    CQrvEntMap* map = m_mapId.IsEmpty() ? nullptr : EntMapFileGet()->MapGet(m_mapId);
    if (!map) {
        CString text;
        text.Format("No mappings exist for mapping ID \"%s\"", m_mapId.GetString());
        AfxMessageBox(text, MB_OK);
        return FALSE;
    }
    project->LoadMenuTree();
    // Each mapped worksheet is taken out of the map, because its ownership passes to the new
    // entry, or it is deleted here when the project has no menu node for it. The map can then be
    // deleted without taking the entries' worksheets along.
    while (map->Wks.GetSize() > 0) {
        CQrvEntMapWks* mapped = map->WksRemove(0);
        CQrvMenuNode* node = project->FindMenuNodeFor(mapped);
        if (node)
            m_wks.Add(new CQrvManAsnWks(this, mapped, node));
        else
            delete mapped;
    }
    delete map;
    return TRUE;
}

// Whether a page can be selected depends on the direction. With "New Page" chosen in direction 1,
// a change to direction 0 resets the selection to -1, since that entry has no page to copy values
// from.
void CQrvManAsn::SetMode(int direction)
{
    m_direction = direction;
    for (INT_PTR i = 0; i < m_wks.GetSize(); ++i) {
        CQrvManAsnWks* wks = m_wks[i];
        if (wks->m_selected >= 0 &&
            (wks->m_selected >= wks->m_pages.GetSize() || !wks->m_pages[wks->m_selected]->IsSelectable()))
            wks->m_selected = -1;
    }
}

CQrvManAsnWks::CQrvManAsnWks(CQrvManAsn* owner, CQrvEntMapWks* mapped, CQrvMenuNode* node)
    : m_owner(owner), m_mapped(mapped), m_node(node)
{
    // This must come before the page entries are made: their constructors compare page values with
    // m_cadValues and start from m_valuesAgree.
    ReadCadValues();
    CQrvProject* project = owner->Project();
    CQrvSheet* sheet = project && node ? project->GetSheet(node->SheetID) : nullptr;
    if (!sheet)
        return;
    // A deleted page (the last entity left a page made for it) is no page to assign to: the
    // worksheet window and the schedules no longer show it.
    for (int i = 0; i < sheet->PageCount(); ++i)
        if (sheet->PageAt(i)->DltState == QRV_PAGE_LIVE)
            m_pages.Add(new CQrvManAsnPage(this, sheet, sheet->PageAt(i)));
    // "New Page" comes after the live pages. With three pages, one of them deleted, the live ones
    // get indices 0 and 1 and "New Page" gets 2.
    m_pages.Add(new CQrvManAsnPage(this, sheet, nullptr));
}

CQrvManAsnWks::~CQrvManAsnWks()
{
    for (INT_PTR i = m_pages.GetSize() - 1; i >= 0; --i)
        delete m_pages[i];
    m_pages.RemoveAll();
    delete m_mapped;
}

// Finds the one CAD value per mapping that the selected entities share. An entity without the
// property is passed over and a blank does not contradict: "", "P1", "P1" give "P1". "P1", "P2"
// clear the value and end the comparison for the whole worksheet.
void CQrvManAsnWks::ReadCadValues()
{
    BOOL agree = TRUE;
    const CTypedPtrArray<CPtrArray, CCadEntity*>& entities = m_owner->Entities();
    for (INT_PTR p = 0; p < m_mapped->Props.GetSize(); ++p) {
        const CQrvEntMapProp* prop = m_mapped->Props[p];
        CString value;
        if (agree && !prop->CadID.IsEmpty()) {
            for (INT_PTR e = 0; e < entities.GetSize(); ++e) {
                CString text;
                if (!entities[e]->GetPropValue(prop->CadID, text))
                    continue;
                if (value.IsEmpty()) {
                    value = text;
                } else if (!text.IsEmpty() && text.Compare(value) != 0) {
                    agree = FALSE;
                    value.Empty();
                    break;
                }
            }
        }
        // Added even when empty or no longer compared, so that index i in m_cadValues stays the
        // index of the mapping in Props.
        m_cadValues.Add(value);
    }
    m_valuesAgree = agree;
}

void CQrvManAsnWks::GetLabel(CString& out) const
{
    out = m_node ? m_node->MenuText : CString();
}

void CQrvManAsnWks::Apply()
{
    if (m_selected < 0 || m_selected >= m_pages.GetSize())
        return;
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
        // The chosen page is left out, so that entities already on it keep their assignment;
        // Assign skips those.
        if (i != m_selected && m_pages[i]->m_page)
            m_pages[i]->Unassign();
    }
    m_pages[m_selected]->Assign();
}

CQrvManAsnPage::CQrvManAsnPage(CQrvManAsnWks* wks, CQrvSheet* sheet, CQrvSheetPage* page) : m_wks(wks), m_page(page)
{
    CQrvManAsn* run = wks->m_owner;
    if (page) {
        // The null entity argument asks for the assignments of any entity, so m_asns also holds
        // unselected ones. Unassign and Assign work from this list without reading it again.
        ProjDBaseGet()->EntityAsnFind(run->Interface()->GetDwgDBID(), nullptr, page->PageDBID, m_asns);
        for (INT_PTR i = 0; i < m_asns.GetSize(); ++i) {
            if (run->IsSelected(m_asns[i]->EntInstID))
                ++m_assigned;
        }
    }

    // For "New Page" this alone decides the match. When the entities disagree, no entry of the
    // worksheet can be selected in direction 1.
    m_matches = wks->m_valuesAgree;
    if (m_matches && page) {
        const CQrvEntMapWks* mapped = wks->m_mapped;
        for (INT_PTR i = 0; i < mapped->Props.GetSize() && i < wks->m_cadValues.GetSize(); ++i) {
            const CQrvEntMapProp* prop = mapped->Props[i];
            if (prop->CadID.IsEmpty())
                continue;
            CString value;
            // A property the page has no value for does not count against the match.
            if (!PageValueOf(sheet, prop->QrvID, value))
                continue;
            CString cad;
            // The page value is turned into its CAD form first, because m_cadValues holds text as
            // read from the entities.
            prop->CadValueGet(value, cad);
            if (cad.Compare(wks->m_cadValues[i]) != 0) {
                m_matches = FALSE;
                break;
            }
        }
    }

    if (!page) {
        m_label = "New Page";
        return;
    }
    m_label.Format("%d", page->Page);
    // The value of the naming property replaces the page number where the page has one. Page 4
    // named "Pump" with two selected entities on it reads "Pump (2 assigned currently)".
    if (CQrvPropDefn* naming = sheet->PropDefnPageGet()) {
        CQrvPropVal* name = nullptr;
        if (page->Values.Lookup(naming->DefID, name) && name)
            m_label = name->Value;
    }
    if (m_assigned > 0)
        m_label.AppendFormat(" (%d assigned currently)", m_assigned);
}

CQrvManAsnPage::~CQrvManAsnPage()
{
    EntityAsnArrayFree(m_asns);
}

// The page's value of a mapped worksheet property (named by its definition's Name, or by
// its DefID); FALSE when the page has none.
BOOL CQrvManAsnPage::PageValueOf(CQrvSheet* sheet, const char* qrvId, CString& out) const
{
    CString defId(qrvId ? qrvId : "");
    if (CQrvPropDefn* defn = sheet ? sheet->PropDefnFindByName(qrvId) : nullptr)
        defId = defn->DefID;
    CQrvPropVal* value = nullptr;
    if (!m_page->Values.Lookup(defId, value) || !value)
        return FALSE;
    out = value->Value;
    return TRUE;
}

BOOL CQrvManAsnPage::IsSelectable() const
{
    if (m_wks->m_owner->GetMode() == QRV_MANASN_CAD_TO_PAGE)
        return m_matches;
    return m_page ? TRUE : FALSE;
}

void CQrvManAsnPage::Unassign()
{
    if (!m_page)
        return;
    // Only the selected entities leave the page: the others were not part of the choice.
    CQrvEntityAsnArray selected;
    for (INT_PTR i = 0; i < m_asns.GetSize(); ++i) {
        if (m_wks->m_owner->IsSelected(m_asns[i]->EntInstID))
            selected.Add(m_asns[i]);
    }
    if (selected.GetSize() > 0)
        m_wks->m_owner->Project()->PageAsnDelete(m_page->SheetID, m_page->Page, selected);
    selected.RemoveAll(); // not owning
}

void CQrvManAsnPage::Assign()
{
    CQrvManAsn* run = m_wks->m_owner;
    CQrvProject* project = run->Project();
    CQrvInterfaceX* iface = run->Interface();
    const CString dwgDBID = iface->GetDwgDBID();
    CQrvSheetPage* page = m_page;
    // Asks for the value copy with the first newly assigned entity and is cleared after it. If E1
    // is already on the page, E2 is assigned with TRUE and E3 with FALSE. From page to CAD it is
    // FALSE throughout.
    BOOL copy = TRUE;
    BOOL collect = FALSE;
    if (page && run->GetMode() == QRV_MANASN_PAGE_TO_CAD) {
        copy = FALSE;
        collect = TRUE;
    }
    if (!page) {
        page = project->NewPageForDwg(m_wks->m_node->SheetID, dwgDBID);
        if (!page)
            return;
    }

    CQrvEntityAsn asn;
    asn.PageSet(page->PageDBID);
    asn.SheetID = page->SheetID;
    asn.DwgDBID = dwgDBID;
    CStringArray handles;
    const CTypedPtrArray<CPtrArray, CCadEntity*>& entities = run->Entities();
    for (INT_PTR e = 0; e < entities.GetSize(); ++e) {
        CCadEntity* entity = entities[e];
        CString handle;
        entity->GetHandle(handle);
        BOOL already = FALSE;
        // For "New Page" m_asns is empty, so each selected entity is assigned.
        for (INT_PTR i = 0; i < m_asns.GetSize() && !already; ++i)
            already = m_asns[i]->EntInstID.Compare(handle) == 0;
        if (already)
            continue;
        asn.EntInstID = handle;
        CString mapId;
        entity->GetMapId(mapId);
        asn.EntMapID = mapId;
        project->AssignEntityToPage(&asn, entity, m_wks->m_mapped, copy);
        copy = FALSE;
        if (collect)
            handles.Add(handle);
        ProjDBaseGet()->EntityAsnPut(&asn);
    }

    // The page's values are built once and written to the newly assigned entities together.
    // Entities that were already on the page are not in handles and keep their values.
    if (collect) {
        CCadPropUpdArray updates;
        if (handles.GetSize() > 0 && page->CadPropUpdBuild(nullptr, m_wks->m_mapped, updates) > 0 &&
            iface->m_factory)
            iface->m_factory->SetEntityValues(handles, updates, iface->m_dwgPath);
        CadPropUpdArrayFree(updates);
    }
}

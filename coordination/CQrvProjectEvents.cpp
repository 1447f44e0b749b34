// CQrvProjectEvents.cpp: the project's part of the drawing's entity events and of external
// references and specification previews. Listing an entity's assignments is here; the
// events themselves (pages for new entities, changes, erases, synchronisation) are the entity
// events' part and do nothing until it lands.
#include "coordination/CQrvProject.h"

#include "coordination/CQrvTrx.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntityAsn.h"

int CQrvProject::GetEntityAsns(const char* dwgDBID, const char* entInstId, const char* pageDBID,
                               CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& out)
{
    EntityAsnArrayFree(out);
    ProjDBaseGet()->EntityAsnFind(dwgDBID, entInstId, pageDBID, out);
    m_trxMgr->CollectPendingAsns(dwgDBID, entInstId, pageDBID, out);
    return static_cast<int>(out.GetSize());
}

int CQrvProject::OnEntityAdd(CQrvEntMap* map, CCadEntity* entity, CQrvSheetPageArray& pages)
{
    (void)map;
    (void)entity;
    (void)pages;
    return 0;
}

int CQrvProject::AddEntityToPages(CCadEntity* entity, CQrvSheetPageArray& pages)
{
    (void)entity;
    (void)pages;
    return 0;
}

int CQrvProject::OnEntityChg(CQrvEntMap* map, CCadEntity* entity)
{
    (void)map;
    (void)entity;
    return 0;
}

void CQrvProject::OnEntityDlt(const char* dwgDBID, const char* entInstId)
{
    (void)dwgDBID;
    (void)entInstId;
}

void CQrvProject::OnEntityUnDlt(const char* dwgDBID, const char* entInstId)
{
    (void)dwgDBID;
    (void)entInstId;
}

CQrvSheetPage* CQrvProject::UpdateCadFromPage(CQrvSheetPage* page)
{
    (void)page;
    return nullptr;
}

int CQrvProject::OnXRefAttach(CQrvInterface* iface, const char* blockHandle, const char* refDwgDBID)
{
    (void)iface;
    (void)blockHandle;
    (void)refDwgDBID;
    return 0;
}

void CQrvProject::PreviewSpec(const char* sheetID)
{
    // The specification preview window comes with the specifications commands.
    QrvStandIn::Log(std::string("PreviewSpec ") + (sheetID ? sheetID : ""));
}

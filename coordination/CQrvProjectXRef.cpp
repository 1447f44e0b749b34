// CQrvProjectXRef.cpp: the project's commands that reach beyond its own pages: carrying the
// pages and assignments of an external reference's drawing from another project over into
// this one, and previewing a worksheet's specifications on the portal.
#include "coordination/CQrvProject.h"

#include "coordination/CCadEntity.h"
#include "coordination/CCadFactory.h"
#include "coordination/CQrvInterface.h"
#include "coordination/CQrvProjectPortal.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvTrx.h"
#include "coordination/CQrvUiSeam.h"
#include "datastore/CCadPropUpd.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/QrvDBID.h"
#include "platform/win32/ui.h"
#include "portal/CQrvSpecMgr.h"

// Moves the work done on an external reference's drawing into this project and returns the number
// of entities assigned. OnXRefAttach first checks that the other project exists, differs from this
// one and has the same active system, then asks the user. It next goes through the old assignments
// page by page, finds or makes a target page, and points the assignments at it and at the host
// drawing, queuing transactions for new pages and assignments. PreviewSpec is separate: it uploads
// worksheets and opens the resulting address in a specification window.
int CQrvProject::OnXRefAttach(CQrvInterface* iface, const char* blockHandle, const char* refDwgDBID)
{
    CString refProj;
    DBIDProjGet(refDwgDBID ? refDwgDBID : "", refProj);
    if (!iface || refProj.Compare(GetProjDBID()) == 0)
        return 0;
    CQrvProjInfo other;
    if (!ProjDBaseGet()->ProjGet(refProj, &other)) {
        CString text;
        text.Format("The XREF drawing references a deleted project (%s)", refProj.GetString());
        AfxMessageBox(text, MB_OK);
        return 0;
    }
    if (other.ActvSys.Compare(GetActvSys()) != 0) {
        CString text;
        text.Format("The XREF drawing references a project (%s)\n with an active system (%s) different from this "
                    "project's (%s)",
                    refProj.GetString(), other.ActvSys.GetString(), GetActvSys().GetString());
        AfxMessageBox(text, MB_OK);
        return 0;
    }
    BOOL combine = FALSE;
    {
        CQrvResourceGuard guard(GetResourceModule());
        int choice = -1;
        // Only choice 1 with OK goes on to copy; the initial -1 means that a dialog that sets
        // nothing changes nothing.
        if (QrvUi()->RunXRef(other.ProjName, choice, combine) != IDOK || choice != 1)
            return 0;
    }

    const CString hostDwg = iface->GetDwgDBID();
    CCadFactory* factory = iface->m_factory;
    // The menu is loaded first because AddLiveCounts finds its node through the map filled with
    // the tree, and does nothing if the node is missing.
    LoadMenuTree();
    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvEntityAsnArray asns;
    db->EntityAsnListGet(refDwgDBID, asns);

    int total = 0;
    // Each pass takes the page of the first assignment and removes every assignment to that page,
    // itself included, so the list shrinks until it is empty. Five assignments over two pages take
    // two passes.
    while (asns.GetSize() > 0) {
        const CString pageDBID = asns[0]->PageDBID;
        const CString sheetID = asns[0]->SheetID;
        CQrvSheetPage* target = nullptr;
        BOOL created = FALSE;
        CString text;

        if (CQrvSheet* sheet = GetOrAddSheet(sheetID)) {
            CQrvSheetPage old;
            const BOOL hasOld = db->PageGet(pageDBID, &old);
            if (hasOld) {
                CString name;
                if (CQrvPropDefn* naming = sheet->PropDefnPageGet())
                    name = old.ValueGet(naming->DefID);
                // Combining reuses a page of the same name in this sheet; without it, or without a
                // match, the old page is copied.
                if (combine)
                    target = sheet->PageFindByName(name, FALSE);
                text.Format(target ? "Sheet \"%s\", page \"%s\" exists in new project"
                                   : "Sheet \"%s\", page \"%s\" being copied from old project",
                            sheet->Name.GetString(), name.GetString());
                if (!target) {
                    target = sheet->PageCopy(&old, old.Create, m_pageVersion);
                    // Stays FALSE for a reused page, so the steps below do not count or announce
                    // it as new.
                    created = target != nullptr;
                }
            } else {
                // The old page record is gone, so a page is built from the entity itself, which
                // needs both a worksheet mapping and an entity that can be found in the host
                // drawing.
                CQrvEntMap* map = EntMapFileGet()->MapGet(asns[0]->EntMapID);
                CQrvEntMapWks* wks = map ? FindMapWks(map, sheetID, nullptr) : nullptr;
                CString composite;
                // Seen from the host, the entity lies inside the reference's block, so its handle
                // is joined to the block's handle.
                JoinHandleText(blockHandle, asns[0]->EntInstID, composite);
                CCadEntity* entity = factory ? factory->EntityFromHandle(composite) : nullptr;
                if (wks && entity) {
                    entity->owner = iface;
                    target = sheet->PageNewFromEntity(QRV_PAGE_ENTASN, entity, wks, m_pageVersion);
                    created = target != nullptr;
                    text.Format("Sheet \"%s\", page %d missing in old project, new page created", sheet->Name.GetString(),
                                asns[0]->Page);
                }
                delete entity;
                delete map;
            }
            if (created) {
                // Only the node's live counts change here; the same 0 issues and 1 page also go
                // into the transaction.
                AddLiveCounts(sheetID, 0, 1);
                AddTrx(new CQrvTrxPageAddUpd(this, target, hostDwg, 0, 1));
                NotifyPanels(QrvUi()->PageVisitor(QrvPageAdded, nullptr, target).get());
            }
        }

        int count = 0;
        for (INT_PTR i = 0; i < asns.GetSize();) {
            CQrvEntityAsn* asn = asns[i];
            // The index advances only past assignments to other pages; after a removal the next
            // element has moved into the same position.
            if (asn->PageDBID.Compare(pageDBID) != 0) {
                ++i;
                continue;
            }
            // Without a target page the assignments are still removed and freed, so the outer loop
            // can end, but they are not carried over or counted.
            if (target) {
                CString composite;
                JoinHandleText(blockHandle, asn->EntInstID, composite);
                // Page, drawing and handle are all rewritten before the assignment is queued and
                // added to the project, so both see the host's values.
                asn->PageSet(target->PageDBID);
                asn->DwgDBID = hostDwg;
                asn->EntInstID = composite;
                AddTrx(new CQrvTrxEntityAsn(this, asn));
                PageAsnAdd(asn);
                ++count;
            }
            asns.RemoveAt(i);
            delete asn;
        }
        if (count > 0 && factory)
            factory->Printf("%s, %d entities assigned\n", text.GetString(), count);
        total += count;
    }
    return total;
}

void CQrvProject::PreviewSpec(const char* sheetID)
{
    vt::win32::WaitCursor wait;
    CQrvProjectPortal portal(this);
    CQrvSpecMgr uploads(&portal);
    // The upload starts only if the project information check passes, and no window opens unless
    // both succeed.
    if (!uploads.ProjInfoCheck() || !uploads.WksUpload())
        return;
    CString url;
    uploads.UrlPreviewGet(sheetID, url);
    OpenSpecWnd(url);
}

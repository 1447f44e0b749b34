// CQrvProjectMenu.cpp: the project's division menu tree: loading it from the database or
// downloading the catalogue's system tree, reloading it, keeping its counts, and looking its
// nodes up.
#include "coordination/CQrvProject.h"

#include <algorithm>

#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvUiSeam.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "foundation/CRLogSet.h"
#include "portal/CQrvMem.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvWebDlg.h"
#include "portal/CQrvWebItem.h"
#include "platform/win32/ui.h"

// Keeps one menu tree per project, rooted at m_menuRoot, with two lookup maps into its nodes by
// sheet and by product. A tree from the portal is first stored in the database and then read back,
// so the working nodes come from MenuTreeLoad, which is handed the maps too. End nodes take their
// counts from loaded sheets and parents sum their children. Later count changes go to a node and
// the database at once, or are gathered between MenuCountsHold and MenuCountsRelease.
CQrvMemNode* CQrvProject::DownloadSysTree()
{
    CQrvResourceGuard guard(GetResourceModule());
    CQrvWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemSysTree(GetActvSys()), nullptr);
    if (dlg.DoModal() != IDOK)
        return nullptr;
    CQrvMem* result = dlg.TakeResultNode();
    if (auto* node = dynamic_cast<CQrvMemNode*>(result))
        return node;
    // A result of another type is of no use here, yet the dialog has handed it over, so it is
    // released before returning null.
    if (result)
        result->DeleteDocument();
    return nullptr;
}

CQrvMenuNode* CQrvProject::LoadMenuTree()
{
    if (m_menuRoot)
        return m_menuRoot;
    const CString projDBID = GetProjDBID();
    m_menuRoot = ProjDBaseGet()->MenuTreeLoad(projDBID, nullptr, m_nodesBySheet, m_nodesByProduct);
    if (m_menuRoot)
        return m_menuRoot;
    // Reached only when the database gave no tree; a cancelled download leaves m_menuRoot null, so
    // the next call tries again.
    CQrvMemNode* node = DownloadSysTree();
    if (!node)
        return nullptr;
    ProjDBaseGet()->MenuTreeStore(projDBID, projDBID, node, 0);
    m_menuRoot = ProjDBaseGet()->MenuTreeLoad(projDBID, nullptr, m_nodesBySheet, m_nodesByProduct);
    node->DeleteDocument();
    // Sheets must be loaded before the recount, which takes its totals from them and passes over
    // nodes whose sheet is not in m_sheets.
    ProjMgrGet()->LoadAllSheets(this);
    RecountMenuTree(m_menuRoot);
    return m_menuRoot;
}

void CQrvProject::ReloadMenu(CRLogSet* log)
{
    if (log)
        log->AddInfo("  Downloading menu information from portal");
    CQrvMemNode* node = DownloadSysTree();
    if (!node)
        return;
    // Last point at which the reload can be abandoned with the old menu untouched; the stored tree
    // is deleted further down.
    if (log && !log->CanContinue()) {
        node->DeleteDocument();
        return;
    }
    const CString projDBID = GetProjDBID();
    if (log)
        log->AddInfo("  Deleting old menu information");
    ProjDBaseGet()->MenuTreeDelete(projDBID);
    CQrvMenuNode* old = m_menuRoot;
    m_menuRoot = nullptr;
    // The maps point into the old tree, so they are emptied before the new load fills them.
    m_nodesBySheet.RemoveAll();
    m_nodesByProduct.RemoveAll();
    if (log)
        log->AddInfo("  Adding new menu information");
    ProjDBaseGet()->MenuTreeStore(projDBID, projDBID, node, 0);
    m_menuRoot = ProjDBaseGet()->MenuTreeLoad(projDBID, nullptr, m_nodesBySheet, m_nodesByProduct);
    node->DeleteDocument();
    ProjMgrGet()->LoadAllSheets(this);
    RecountMenuTree(m_menuRoot);
    NotifyPanels(QrvUi()->MenuReloadVisitor(this).get());
    // Freed only after the panels have been told of the new tree, since until then they may still
    // refer to old nodes.
    delete old;
    if (log)
        log->AddInfo("  Menu reload complete");
}

// Works from the leaves up: end nodes are recounted from their sheets, then each parent is set to
// the sum of its children. Children with 2 and 3 issues give a parent 5. Parent totals are set in
// memory only.
void CQrvProject::RecountMenuTree(CQrvMenuNode* node)
{
    if (!node)
        return;
    if (node->EndNode) {
        RecountMenuNode(node);
        return;
    }
    int issues = 0, pages = 0, reqd = 0;
    for (INT_PTR i = 0; i < node->Children.GetSize(); ++i) {
        CQrvMenuNode* child = node->Children[i];
        RecountMenuTree(child);
        issues += child->IssueCnt;
        pages += child->PageCnt;
        reqd += child->ReqdCnt;
    }
    node->IssueCnt = issues;
    node->PageCnt = pages;
    node->ReqdCnt = reqd;
}

void CQrvProject::RecountMenuNode(CQrvMenuNode* node)
{
    if (!node || !node->EndNode || node->Counted)
        return;
    CQrvSheet* sheet = nullptr;
    // Counted stays unset here, so a node whose sheet is not loaded yet is tried again on a later
    // recount.
    if (!m_sheets.Lookup(node->SheetID, sheet) || !sheet)
        return;
    const int issues = sheet->IssueTotalGet();
    const int pages = sheet->PagesLiveCount();
    if (issues != node->IssueCnt || pages != node->PageCnt) {
        node->IssueCnt = issues;
        node->PageCnt = pages;
        node->CountsSet(issues, pages);
        ProjDBaseGet()->MenuNodePut(node);
    }
    node->Counted = TRUE;
}

void CQrvProject::AddLiveCounts(const char* sheetID, int issues, int pages)
{
    if (CQrvMenuNode* node = FindMenuNode(sheetID)) {
        node->IssueCntAdd(issues);
        node->PageCntAdd(pages);
    }
}

void CQrvProject::AddMenuCounts(const char* sheetID, int issues, int pages)
{
    if (m_countsHeld) {
        const std::string id = sheetID ? sheetID : "";
        auto held = std::find_if(m_heldCounts.begin(), m_heldCounts.end(),
                                 [&id](const HeldCounts& c) { return c.sheetID == id; });
        // One entry per sheet collects all its changes, so +2 and then -1 issues are held as 1.
        if (held == m_heldCounts.end())
            held = m_heldCounts.insert(m_heldCounts.end(), HeldCounts{id, 0, 0, false});
        held->issues += issues;
        held->pages += pages;
        return;
    }
    if (CQrvMenuNode* node = FindMenuNode(sheetID)) {
        node->CountsAdd(issues, pages);
        ProjDBaseGet()->MenuNodePut(node);
    } else {
        ProjDBaseGet()->MenuNodeCountsAdd(GetProjDBID(), sheetID, issues, pages);
    }
}

void CQrvProject::MenuCountsHold()
{
    m_countsHeld = true;
    m_heldCounts.clear();
}

// Applies the held changes but keeps the list, because MenuCountsRelease needs it to undo them if
// the save fails. Returns FALSE if a node could not be written.
BOOL CQrvProject::MenuCountsStore()
{
    BOOL ok = TRUE;
    for (HeldCounts& held : m_heldCounts) {
        // An entry already added to its node is passed over, so a repeated call does not add it
        // there twice.
        if (held.inMemory || (held.issues == 0 && held.pages == 0))
            continue;
        if (CQrvMenuNode* node = FindMenuNode(held.sheetID.c_str())) {
            node->CountsAdd(held.issues, held.pages);
            held.inMemory = true;
            // MenuNodePut stands first so that it still runs for the remaining nodes after an
            // earlier one failed.
            ok = ProjDBaseGet()->MenuNodePut(node) && ok;
        } else {
            // A worksheet without a node (none loaded, or none stored) has no counts to keep.
            ProjDBaseGet()->MenuNodeCountsAdd(GetProjDBID(), held.sheetID.c_str(), held.issues, held.pages);
        }
    }
    return ok;
}

void CQrvProject::MenuCountsRelease(BOOL stored)
{
    if (!stored) {
        for (const HeldCounts& held : m_heldCounts) {
            CQrvMenuNode* node = held.inMemory ? FindMenuNode(held.sheetID.c_str()) : nullptr;
            // Only changes that reached a node are taken back: a held +2 issues and +1 page are
            // undone by adding -2 and -1.
            if (node)
                node->CountsAdd(-held.issues, -held.pages);
        }
    }
    m_countsHeld = false;
    m_heldCounts.clear();
}

void CQrvProject::SetMenuReqdCnt(const char* sheetID, int count)
{
    if (CQrvMenuNode* node = FindMenuNode(sheetID)) {
        // ReqdCntAdd takes a difference, so a node at 5 that should show 3 is given -2.
        node->ReqdCntAdd(count - node->ReqdCnt);
        ProjDBaseGet()->MenuNodePut(node);
    }
}

CQrvMenuNode* CQrvProject::FindMenuNode(const char* sheetID)
{
    CQrvMenuNode* node = nullptr;
    return sheetID && m_nodesBySheet.Lookup(sheetID, node) ? node : nullptr;
}

// A node registered for the product type wins; the worksheet's own ID is the fallback.
CQrvMenuNode* CQrvProject::FindMenuNodeFor(const CQrvEntMapWks* wks)
{
    if (!wks)
        return nullptr;
    CQrvMenuNode* node = nullptr;
    if (!wks->ProdType.IsEmpty() && m_nodesByProduct.Lookup(wks->ProdType, node) && node)
        return node;
    return FindMenuNode(wks->WksID);
}

void CQrvProject::GetMenuPath(const char* sheetID, CTypedPtrArray<CPtrArray, CQrvMenuNode*>& out)
{
    for (CQrvMenuNode* node = FindMenuNode(sheetID); node; node = node->Parent) {
        // Climbing from the sheet and inserting at the front puts the top node first: a node at
        // level 2 yields levels 0, 1, 2. Entries already in the array are kept behind them.
        out.InsertAt(0, node);
        if (node->Level == 0)
            break;
    }
}

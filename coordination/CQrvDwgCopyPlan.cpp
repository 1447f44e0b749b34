// CQrvDwgCopyPlan.cpp: the save-as copy of a drawing's pages, assignments, worksheets and
// attachments (see CQrvDwgCopyPlan.h).
#include "coordination/CQrvDwgCopyPlan.h"

#include "coordination/CQrvDlgAttCopy.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDCursor.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "foundation/PathUtils.h"
#include "foundation/SysGuid.h"
#include "platform/win32/files.h"
#include "platform/win32/ui.h"

// Copies a drawing's pages, with their worksheets, assignments and attachments, for a drawing
// saved under a new name. Build must run first: it gathers the pages that list the drawing under
// one CQrvCopySheet per worksheet. Apply then reserves ids, stores the new drawing record and has
// each sheet number and store its pages, which in turn store their assignments. The loaded objects
// are themselves rewritten into the copies. Pages deposited with AddPage are held separately, and
// FindPage searches both sets.
BOOL IsPlainFileName(const char* name)
{
    if (!name || !*name)
        return FALSE;
    const CString text(name);
    return text.Compare(".") != 0 && text.Compare("..") != 0;
}

CQrvDwgCopyPlan::~CQrvDwgCopyPlan()
{
    POSITION pos = m_sheets.GetStartPosition();
    while (pos) {
        CString key;
        CQrvCopySheet* sheet = nullptr;
        m_sheets.GetNextAssoc(pos, key, sheet);
        delete sheet;
    }
    // The map holds bare pointers, so the sheets are deleted one by one before it is emptied.
    m_sheets.RemoveAll();
    SheetPageMapFree(m_deposits);
}

int CQrvDwgCopyPlan::Build(const char* srcProjDBID, const char* tgtProjDBID, const char* dwgDBID)
{
    m_srcProjDBID = srcProjDBID ? srcProjDBID : "";
    m_tgtProjDBID = tgtProjDBID ? tgtProjDBID : "";
    m_dwgDBID = dwgDBID ? dwgDBID : "";
    // The ids and m_same must be set before the loop, because SheetFor and the CQrvCopyPage
    // constructor read them from the plan.
    m_same = m_srcProjDBID.Compare(m_tgtProjDBID) == 0;
    m_missing = 0;
    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvDCursor* cursor = nullptr;
    while (CQrvSheetPage* page = db->SheetPageNext(m_srcProjDBID, cursor)) {
        // A page lists the drawings that hold entities assigned to it.
        db->PageEntityAsnLoad(page);
        // SheetFor runs only for a page that lists the drawing, so other worksheets get no entry.
        // The page then either passes to the sheet or is deleted here.
        CQrvCopySheet* copy = page->DwgFind(m_dwgDBID) ? SheetFor(page->SheetID) : nullptr;
        if (!copy) {
            delete page;
            continue;
        }
        copy->AddPage(page);
    }
    return GetSheetCount();
}

// Finds or makes the entry for a worksheet. Since an entry is made once per worksheet, m_missing
// counts worksheets the target project lacks, not pages; Apply relies on that to reserve the right
// number of ids. Null means that the source worksheet could not be read.
CQrvCopySheet* CQrvDwgCopyPlan::SheetFor(const char* sheetID)
{
    if (CQrvCopySheet* known = FindSheet(sheetID))
        return known;
    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvSheet* source = db->SheetGet(m_srcProjDBID, sheetID);
    if (!source)
        return nullptr;
    auto* copy = new CQrvCopySheet(this, source);
    m_sheets.SetAt(sheetID, copy);
    if (!m_same) {
        copy->m_target = db->SheetGet(m_tgtProjDBID, sheetID);
        if (!copy->m_target)
            ++m_missing;
    }
    return copy;
}

void CQrvDwgCopyPlan::Apply(const char* newPath)
{
    m_newPath = newPath ? newPath : "";
    CQrvDBaseProj* db = ProjDBaseGet();
    // The drawing's id and one for each worksheet the target lacks, handed out together by
    // the database (another program may be handing out numbers of the project too).
    int first = 0;
    if (!db->ProjSubIDsAlloc(m_tgtProjDBID, m_missing + 1, first))
        return;
    const int n = first - 1;
    CQrvProjInfo info;
    // An open target project learns the new count.
    if (CQrvProject* open = ProjMgrGet()->FindProject(m_tgtProjDBID); open && db->ProjGet(m_tgtProjDBID, &info))
        open->SetProjInfo(&info);
    // With project id "P", two missing worksheets and first = 41, n is 40: the drawing becomes
    // "P-41" and the worksheets "P-42" and "P-43".
    m_newDwgDBID.Format("%s%c%d", m_tgtProjDBID.GetString(), '-', n + 1);
    CQrvDwgInfo dwg;
    dwg.DwgDBID = m_newDwgDBID;
    dwg.Pathname = m_newPath;
    // Stored before the worksheets, so that the pages and assignments written below refer to a
    // drawing record that exists.
    db->DwgPut(&dwg);

    int next = n + 2;
    POSITION pos = m_sheets.GetStartPosition();
    while (pos) {
        CString key;
        CQrvCopySheet* sheet = nullptr;
        m_sheets.GetNextAssoc(pos, key, sheet);
        CString sheetDBID;
        // Only a worksheet missing from the target uses up a number. The others pass an empty id,
        // which CQrvCopySheet::Apply takes as no new worksheet record.
        if (!m_same && !sheet->m_target)
            sheetDBID.Format("%s%c%d", m_tgtProjDBID.GetString(), '-', next++);
        sheet->Apply(sheetDBID, m_newDwgDBID);
    }
}

// Gives in out the path the copied worksheet should hold, or an empty string when the attachment
// is to be left out. A failed file copy counts as left out too, after a message.
void CQrvDwgCopyPlan::AttachmentCopy(CQrvSheet* sheet, const char* path, CString& out)
{
    out.Empty();
    CString chosen;
    if (!m_attAll) {
        // The guard is declared before the dialog, so it is still in place when the dialog is
        // destroyed.
        CQrvResourceGuard guard(GetResourceModule());
        CQrvDlgAttCopy dlg(this, sheet, path, nullptr);
        // A dialog closed without OK decides nothing: this attachment is not copied.
        if (dlg.DoModal() != IDOK)
            return;
        if (m_attAction == QRV_ATT_FILE)
            chosen = dlg.m_target;
    }
    // The action is read from the plan, where the dialog's OnOK has just put it, or where it
    // remains from the attachment at which the user chose it for all.
    switch (m_attAction) {
    case QRV_ATT_NAME:
        out = path ? path : "";
        break;
    case QRV_ATT_FILE: {
        CString target = chosen;
        // No path was chosen when the dialog was skipped, so one is built from the remembered
        // folder: "C:\Docs\plan.pdf" with folder "D:\Out" gives "D:\Out\plan.pdf". Without a
        // folder or a usable name the target stays empty and the failure message follows.
        if (target.IsEmpty()) {
            const char* name = GetPathFileName(path);
            if (!m_attFolder.IsEmpty() && IsPlainFileName(name)) {
                target = m_attFolder;
                AppendPath(target, name);
            }
        }
        if (target.IsEmpty() || !CopyFile(path, target, TRUE)) {
            CString text;
            text.Format("Unable to copy attachment:\n  Sheet: %s\n  From: %s\n  To: %s",
                        sheet ? sheet->Name.GetString() : "", path ? path : "", target.GetString());
            AfxMessageBox(text, MB_OK);
            return;
        }
        out = target;
        break;
    }
    default:
        break;
    }
}

CQrvCopySheet* CQrvDwgCopyPlan::FindSheet(const char* sheetID) const
{
    CQrvCopySheet* sheet = nullptr;
    return sheetID && m_sheets.Lookup(sheetID, sheet) ? sheet : nullptr;
}

CQrvCopyPage* CQrvDwgCopyPlan::FindCopyPage(const char* sheetID, const char* pageDBID) const
{
    CQrvCopySheet* sheet = FindSheet(sheetID);
    return sheet ? sheet->FindPage(pageDBID) : nullptr;
}

// Pages being copied take precedence over deposited ones. The plan keeps ownership of the page
// returned.
CQrvSheetPage* CQrvDwgCopyPlan::FindPage(const char* sheetID, const char* pageDBID) const
{
    if (CQrvCopyPage* copy = FindCopyPage(sheetID, pageDBID))
        return copy->m_page;
    CQrvSheetPage* page = nullptr;
    return pageDBID && m_deposits.Lookup(pageDBID, page) ? page : nullptr;
}

// Deposits a copy, so the caller keeps its own page. A second deposit under the same id deletes
// the first, and with it a pointer FindPage may have given out.
void CQrvDwgCopyPlan::AddPage(const char* pageDBID, const CQrvSheetPage* page)
{
    if (!pageDBID || !page)
        return;
    auto* copy = new CQrvSheetPage;
    *copy = *page;
    CQrvSheetPage* old = nullptr;
    if (m_deposits.Lookup(pageDBID, old))
        delete old;
    m_deposits.SetAt(pageDBID, copy);
}

// Takes ownership of source. The worksheet's id is noted separately because Apply may overwrite
// the one in source.
CQrvCopySheet::CQrvCopySheet(CQrvDwgCopyPlan* plan, CQrvSheet* source)
    : m_sheetDBID(source->SheetDBID), m_plan(plan), m_source(source)
{
    if (CQrvPropDefn* naming = source->PropDefnPageGet())
        m_namingDefID = naming->DefID;
}

CQrvCopySheet::~CQrvCopySheet()
{
    for (INT_PTR i = m_pages.GetSize() - 1; i >= 0; --i)
        delete m_pages[i];
    m_pages.RemoveAll();
    // This map only indexes the pages deleted above; it owns nothing.
    m_byPageID.RemoveAll();
    delete m_source;
    delete m_target;
}

void CQrvCopySheet::AddPage(CQrvSheetPage* page)
{
    auto* copy = new CQrvCopyPage(this, page);
    m_issueTotal += page->IssueCntGet();
    m_pages.Add(copy);
    // Indexed under the original page id. Apply gives the page a new id but leaves this key, so
    // lookups by the old id lead to the copy.
    m_byPageID.SetAt(copy->m_pageDBID, copy);
}

CQrvCopyPage* CQrvCopySheet::FindPage(const char* pageDBID) const
{
    CQrvCopyPage* page = nullptr;
    return pageDBID && m_byPageID.Lookup(pageDBID, page) ? page : nullptr;
}

void CQrvCopySheet::Apply(const char* newSheetDBID, const char* newDwgDBID)
{
    if (m_done)
        return;
    const CString newId(newSheetDBID ? newSheetDBID : "");
    // There are three cases: the target project has the worksheet and receives the pages; the copy
    // stays in the same worksheet; or source is turned into a new worksheet whose page count
    // starts from 0.
    const bool sameSheet = !m_target && (newId.IsEmpty() || newId.Compare(m_sheetDBID) == 0);
    CQrvSheet* receiver = m_target ? m_target : m_source;
    if (!m_target && !sameSheet) {
        // A new worksheet record of the target project.
        m_source->PageLast = 0;
        m_source->SheetDBID = newId;
    }
    receiver->SpecDirty = TRUE;
    // The page numbers come from the stored worksheet, under its lock: another program may
    // have numbered pages since the receiver was read.
    const int count = static_cast<int>(m_pages.GetSize());
    int first = receiver->PageLast + 1;
    if (count > 0 && !ProjDBaseGet()->SheetPageNumbersAlloc(receiver, count, first))
        return;
    // Page i gets the number last + i + 1, so with first = 8 the pages end in -8, -9 and so on.
    const int last = first - 1;

    if (!sameSheet) {
        CStringArray paths;
        // Works from a snapshot, because the loop may remove or replace entries of
        // m_source->Attach. It also runs before the work block below, so that the block is not
        // held open while a dialog waits for the user.
        paths.Copy(m_source->Attach);
        for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
            CString out;
            m_plan->AttachmentCopy(m_source, paths[i], out);
            if (m_target) {
                if (!out.IsEmpty())
                    m_target->AttachAdd(out);
                continue;
            }
            // Source itself becomes the new worksheet, so its list is edited in place. The search
            // stops at the first match, since RemoveAt shifts the later entries.
            for (INT_PTR j = 0; j < m_source->Attach.GetSize(); ++j) {
                if (m_source->Attach[j].Compare(paths[i]) != 0)
                    continue;
                if (out.IsEmpty())
                    m_source->Attach.RemoveAt(j);
                else
                    m_source->Attach[j] = out;
                break;
            }
        }
    }

    // The worksheet and the copies of its pages with their assignments are stored as one piece
    // of work: one flush of the database for a worksheet, however many pages it copies.
    {
        CQrvDBaseWork work(ProjDBaseGet()->DBaseGet(), TRUE);
        ProjDBaseGet()->SheetPut(receiver);
        for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
            CString pageId;
            pageId.Format("%s%c%d", receiver->SheetDBID.GetString(), '-', last + static_cast<int>(i) + 1);
            m_pages[i]->Apply(pageId, newDwgDBID, m_namingDefID);
        }
    }
    // Set only after everything is stored, so a second Apply does not copy the pages again.
    m_done = TRUE;
}

CQrvCopyPage::CQrvCopyPage(CQrvCopySheet* sheet, CQrvSheetPage* page)
    : m_number(page->Page), m_pageDBID(page->PageDBID), m_sheet(sheet), m_page(page)
{
    // The assignments of the drawing being copied (a page may list several drawings).
    ProjDBaseGet()->EntityAsnFind(sheet->m_plan->m_dwgDBID, nullptr, page->PageDBID, m_asns);
}

CQrvCopyPage::~CQrvCopyPage()
{
    // The assignments and the page belong to this object, also after Apply has stored them.
    EntityAsnArrayFree(m_asns);
    delete m_page;
}

void CQrvCopyPage::Apply(const char* newPageDBID, const char* newDwgDBID, const char* namingDefID)
{
    m_page->DwgAdd(newDwgDBID);
    m_page->PageDBIDSet(newPageDBID);
    // The copy is a page of its own: whatever finds pages by GUID must not take it for the original.
    CreateGuidString(m_page->PageGUID);
    // The id is empty when the worksheet has no page naming property; the page then keeps its
    // values as they are.
    if (namingDefID && *namingDefID)
        m_page->PageNumValueSet(namingDefID);
    CQrvDBaseProj* db = ProjDBaseGet();
    db->PagePut(m_page);
    for (INT_PTR i = 0; i < m_asns.GetSize(); ++i) {
        CQrvEntityAsn* asn = m_asns[i];
        // Both references must change before the assignment is stored, so that it ties the entity
        // to the new drawing and the new page.
        asn->DwgDBID = newDwgDBID ? newDwgDBID : "";
        asn->PageSet(newPageDBID);
        db->EntityAsnPut(asn);
    }
}

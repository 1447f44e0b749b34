// CQrvWebDlgTmplt.cpp: the template download's steps: tree, template, worksheets, merge.
#include "portal/CQrvWebDlgTmplt.h"

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "platform/win32/ui.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvMemProj.h"
#include "portal/CQrvPortalSeams.h"
#include "portal/CQrvWebItem.h"

namespace {

// Downloads a project template through a chain of requests in one dialog and merges it into the
// project. Each completed request brings OnComplete, which takes the result, stores it according
// to m_step and queues the next request, so the dialog stays open between steps. The optional tree
// comes first, then the template, then one request per worksheet. NextSheet drives the last phase
// and, when the sheets run out, updates the pages and ends the dialog.
CString ProjNum(CQrvPortalProject* project)
{
    CQrvProjInfo* info = project ? project->GetProjInfo() : nullptr;
    return info ? info->ProjNum : CString();
}

// Frees whatever result the dialog holds.
void DropResults(CQrvWebDlg* dlg)
{
    // Both Take calls clear the dialog's pointer, so nothing is freed twice, and deleting a null
    // document is harmless.
    delete dlg->TakeResultDoc();
    if (CQrvMem* node = dlg->TakeResultNode())
        node->DeleteDocument();
}

} // namespace

CQrvWebDlgTmplt::CQrvWebDlgTmplt(CQrvPortalProject* project, BOOL withTree, CWnd* parent)
    : CQrvWebDlg(IDD_QRV_WEBDLG, nullptr, parent), m_step(withTree ? STEP_TREE : STEP_TEMPLATE),
      m_withTree(withTree), m_project(project)
{
    // The base class is given no request because the first one depends on withTree. It is only
    // stored here; OnInitDialog queues it once the window exists.
    if (withTree)
        SetItem(new CQrvWebItemSysTree(project->GetActvSys()));
    else
        SetItem(new CQrvWebItemTmplt(ProjNum(project)));
}

CQrvWebDlgTmplt::~CQrvWebDlgTmplt()
{
    if (m_template)
        m_template->DeleteDocument();
}

void CQrvWebDlgTmplt::OnComplete()
{
    switch (m_step) {
    case STEP_TREE: {
        CQrvMem* result = TakeResultNode();
        if (auto* node = dynamic_cast<CQrvMemNode*>(result)) {
            const CString projId = m_project->GetProjDBID();
            // The tree is stored before LoadMenuTree is called to load it. A result of another
            // type skips both, and the template is requested all the same.
            ProjDBaseGet()->MenuTreeStore(projId, projId, node, 0);
            m_project->LoadMenuTree();
        }
        if (result)
            result->DeleteDocument();
        DropResults(this);
        m_step = STEP_TEMPLATE;
        SetItem(new CQrvWebItemTmplt(ProjNum(m_project)));
        QueueItem();
        break;
    }
    case STEP_TEMPLATE: {
        CQrvMem* result = TakeResultNode();
        if (m_template)
            m_template->DeleteDocument();
        // The template stays owned by the dialog until its end, because the final pass in
        // NextSheet still walks its children.
        m_template = dynamic_cast<CQrvMemProj*>(result);
        if (m_template)
            CollectSheets();
        else if (result)
            result->DeleteDocument();
        DropResults(this);
        // NextSheet increments before it reads, so -1 makes the first sheet index 0.
        m_sheetIndex = -1;
        m_step = STEP_SHEETS;
        NextSheet();
        break;
    }
    default: {
        CQrvMem* result = TakeResultNode();
        if (auto* node = dynamic_cast<CQrvMemNode*>(result))
            m_project->SheetFromNode(node);
        if (result)
            result->DeleteDocument();
        DropResults(this);
        NextSheet();
        break;
    }
    }
}

void CQrvWebDlgTmplt::CollectSheets()
{
    m_sheets.RemoveAll();
    if (!m_template)
        return;
    for (int i = 0; i < m_template->GetChildCount(); ++i) {
        auto* inst = dynamic_cast<CQrvMemInst*>(m_template->GetChild(i));
        if (!inst)
            continue;
        // Several instances may share one worksheet, which is fetched once: classes A, B, A give
        // the list A, B.
        bool seen = false;
        for (INT_PTR k = 0; k < m_sheets.GetSize() && !seen; ++k)
            seen = m_sheets[k] == inst->extClass;
        if (seen)
            continue;
        // Without the tree, sheets the project already has are not fetched again, though their
        // instances still reach PageUpdate in the merge.
        if (!m_withTree && m_project->GetSheet(inst->extClass))
            continue;
        m_sheets.Add(inst->extClass);
    }
}

void CQrvWebDlgTmplt::NextSheet()
{
    ++m_sheetIndex;
    // With three sheets, indexes 0 to 2 show as "1 of 3" to "3 of 3"; the fourth call finds index
    // 3 and falls through to the merge.
    if (m_sheetIndex < m_sheets.GetSize()) {
        auto* item = new CQrvWebItemNodeProp(m_sheets[m_sheetIndex], m_project->GetActvSys());
        item->m_statusText.Format("Downloading worksheet %d of %d...", m_sheetIndex + 1,
                                  static_cast<int>(m_sheets.GetSize()));
        SetItem(item);
        QueueItem();
        return;
    }
    if (m_template) {
        for (int i = 0; i < m_template->GetChildCount(); ++i) {
            auto* inst = dynamic_cast<CQrvMemInst*>(m_template->GetChild(i));
            void* skipped = nullptr;
            // Only the presence of the key matters, as the stored values are null. One failed
            // sheet excludes every instance of its class.
            if (inst && !m_failed.Lookup(inst->extClass, skipped))
                m_project->PageUpdate(inst, !m_withTree);
        }
    }
    m_project->PageVersionAdd();
    EndDialog(IDOK);
}

void CQrvWebDlgTmplt::OnError()
{
    // The tree and the template cannot be skipped, so an error there leaves only Close.
    if (m_step != STEP_SHEETS || m_sheetIndex < 0 || m_sheetIndex >= m_sheets.GetSize()) {
        ShowClose();
        return;
    }
    const CString sheet = m_sheets[m_sheetIndex];
    CString question;
    question.Format("Sheet \"%s\" could not be downloaded.\nDo you want to continue?", sheet.GetString());
    if (AfxMessageBox(question, MB_YESNO) == IDYES) {
        // Recorded before moving on, because after the last sheet NextSheet goes straight to the
        // merge. Answering No leaves the dialog open without merging, but sheets already stored
        // remain in the project.
        m_failed.SetAt(sheet, nullptr);
        NextSheet();
    } else {
        ShowClose();
    }
}

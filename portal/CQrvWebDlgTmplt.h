// CQrvWebDlgTmplt.h: the template download: one progress dialog (template 527) that chains
// the requests to fill an open project from its template project: the system tree (when
// asked for; stored as the project's menu tree), the template project, then the catalogue
// node of every worksheet class the template's pages need, and finally the template's pages
// merged into the project. It ends with IDOK only after the merge.
//
// A failed worksheet asks whether to go on without it; its pages are then not merged.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CMap.h"
#include "portal/CQrvWebDlg.h"

class CQrvMemProj;
class CQrvPortalProject;

class CQrvWebDlgTmplt : public CQrvWebDlg {
public:
    enum { STEP_TREE = 0, STEP_TEMPLATE = 1, STEP_SHEETS = 2 };

    // With the tree step the system tree is downloaded first; without it a worksheet class
    // the project already has is not downloaded and pages merge into existing pages.
    CQrvWebDlgTmplt(CQrvPortalProject* project, BOOL withTree, CWnd* parent);
    // Frees the template document.
    ~CQrvWebDlgTmplt() override;

    // The worksheet classes of the template's page instances, in document order, each once.
    void CollectSheets();
    // Queues the next worksheet, or after the last one merges the pages and ends with IDOK.
    void NextSheet();

    int m_sheetIndex = -1;
    int m_step;
    BOOL m_withTree;
    CStringArray m_sheets;
    CMapStringToPtr m_failed{10};
    CQrvMemProj* m_template = nullptr;
    CQrvPortalProject* m_project;

protected:
    void OnComplete() override;
    void OnError() override;
};

// CRGuiVisitorQrvPageSel.h: a page (or a worksheet without one, or a menu node) was selected;
// the page editor and the schedule preview of the window show it. The worksheet's id and name
// come from the worksheet when one is given, else from the node when it stands for a worksheet
// (an end node), else both are empty.
#pragma once

#include "ui/CRGuiVisitorQrv.h"

#include "platform/mfc/CString.h"

class CQrvMenuNode;
class CQrvSheet;
class CQrvSheetPage;

class CRGuiVisitorQrvPageSel : public CRGuiVisitorQrv {
public:
    CRGuiVisitorQrvPageSel(CRGui* source, CQrvSheetPage* page, CQrvSheet* sheet, CQrvMenuNode* node);

    void VisitListProp(CRGuiList* w) override;
    // The schedule preview shows the worksheet.
    void VisitMinBottomWks(CRGuiCont* w) override;

    CQrvSheetPage* m_page; // each not owned; valid for the walk
    CQrvSheet* m_sheet;
    CString m_sheetID;
    CString m_sheetName;
};

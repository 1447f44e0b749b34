// CRGuiVisitorQrvPageSel.cpp: the worksheet id and name a page selection carries; the page
// editor's list and the schedule preview follow it.
#include "ui/CRGuiVisitorQrvPageSel.h"

#include "ui/CRGuiListProp.h"
#include "ui/CRGuiMinBottomWks.h"

#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvSheet.h"

CRGuiVisitorQrvPageSel::CRGuiVisitorQrvPageSel(CRGui* source, CQrvSheetPage* page, CQrvSheet* sheet,
                                               CQrvMenuNode* node)
    : CRGuiVisitorQrv(source), m_page(page), m_sheet(sheet)
{
    if (sheet) {
        m_sheetID = sheet->SheetID;
        m_sheetName = sheet->Name;
    } else if (node && node->EndNode) {
        m_sheetID = node->SheetID;
        m_sheetName = node->MenuText;
    }
}

void CRGuiVisitorQrvPageSel::VisitListProp(CRGuiList* w)
{
    auto* list = dynamic_cast<CRGuiListProp*>(w);
    if (!list)
        return;
    list->SetPage(m_page, m_sheet);
    // A worksheet without a page, or a worksheet node without its worksheet, still shows its
    // name and allows a new page.
    list->SheetIdSet(m_sheetID);
    list->SheetNameSet(m_sheetName);
}

void CRGuiVisitorQrvPageSel::VisitMinBottomWks(CRGuiCont* w)
{
    if (auto* pane = dynamic_cast<CRGuiMinBottomWks*>(w))
        pane->SetSheet(m_sheet);
}

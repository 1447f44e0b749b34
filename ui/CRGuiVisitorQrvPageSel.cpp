// CRGuiVisitorQrvPageSel.cpp: the worksheet id and name a page selection carries.
#include "ui/CRGuiVisitorQrvPageSel.h"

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

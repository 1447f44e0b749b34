// CRGuiLRowEntPgSel.cpp: the entity page selection rows.
#include "ui/CRGuiLRowEntPgSel.h"

#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvSheetPage.h"

// Gives the rows of a page selection list their text and tick state. The tick is not stored in the
// row but worked out from the worksheet mapping at each call, so choosing one page unticks its
// siblings without touching them.
CRGuiLRowEntPgSel::CRGuiLRowEntPgSel(CQrvMenuNode* node)
    : CRGuiLRowChkBox(-1, node ? node->Level - 1 : 0, FALSE), m_node(node)
{
    m_typeName = "LRowEntPgSel";
}

CRGuiLRowEntPgSel::CRGuiLRowEntPgSel(CQrvEntMapWks* wks, int level, CQrvSheetPage* page)
    : CRGuiLRowChkBox(-1, level - 1, TRUE), m_wks(wks), m_page(page)
{
    m_typeName = "LRowEntPgSel";
}

int CRGuiLRowEntPgSel::PageNumber() const
{
    return m_page ? m_page->Page : -1;
}

BOOL CRGuiLRowEntPgSel::IsCheckable()
{
    return m_wks ? TRUE : FALSE;
}

BOOL CRGuiLRowEntPgSel::CheckGet()
{
    return m_wks && m_wks->SelectedPage == PageNumber() ? TRUE : FALSE;
}

void CRGuiLRowEntPgSel::CheckSet(int)
{
    if (!m_wks)
        return;
    // A row for page 3 stores 3 on the first tick and 0 on the second.
    m_wks->SelectedPage = CheckGet() ? 0 : PageNumber();
}

void CRGuiLRowEntPgSel::TextGet(CString& text)
{
    if (m_node)
        text = m_node->MenuText;
    else if (m_page)
        m_page->PageNameGet(m_page->Sheet, text);
    else if (m_wks)
        text = "New Page";
    else
        text.Empty();
}

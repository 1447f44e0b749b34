// CRGuiLRowManAsn.cpp: the manual assignment rows.
#include "ui/CRGuiLRowManAsn.h"

#include "coordination/CQrvManAsn.h"

// Lets the page rows under a worksheet heading act as one choice by comparing each row's position
// with the index kept in their worksheet entry.
CRGuiLRowManAsn::CRGuiLRowManAsn(CQrvManAsnWks* wks, int rowIndex) : CRGuiLRowChkBox(rowIndex, 0, FALSE), m_wks(wks)
{
    m_typeName = "LRowManAsn";
}

CRGuiLRowManAsn::CRGuiLRowManAsn(CQrvManAsnPage* page, int rowIndex, int position)
    : CRGuiLRowChkBox(rowIndex, 1, TRUE), m_position(position), m_page(page), m_wks(page ? page->m_wks : nullptr)
{
    m_typeName = "LRowManAsn";
}

BOOL CRGuiLRowManAsn::IsCheckable()
{
    return m_page && m_page->IsSelectable() ? TRUE : FALSE;
}

BOOL CRGuiLRowManAsn::CheckGet()
{
    return m_page && m_wks && m_wks->m_selected == m_position ? TRUE : FALSE;
}

void CRGuiLRowManAsn::CheckSet(int)
{
    // Writes the index whether or not the row is ticked, so ticking the chosen row again leaves
    // the choice as it is.
    if (m_page && m_wks)
        m_wks->m_selected = m_position;
}

void CRGuiLRowManAsn::TextGet(CString& text)
{
    if (m_page)
        m_page->GetLabel(text);
    else if (m_wks)
        m_wks->GetLabel(text);
    else
        text.Empty();
}

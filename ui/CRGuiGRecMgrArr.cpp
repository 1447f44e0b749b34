// CRGuiGRecMgrArr.cpp: paging over an array of records.
#include "ui/CRGuiGRecMgrArr.h"

// Keeps the page size and pulls the top record back when a page would run past the end; layout
// exchange and sorting do nothing.
void CRGuiGRecMgrArr::ExchangeCnfg(const char*, CRGuiCnfg*, BOOL) {}

void CRGuiGRecMgrArr::SortByColumn(CRGui*, BOOL, int) {}

void CRGuiGRecMgrArr::SetPageSize(int rows)
{
    m_pageSize = rows;
    const int count = GetRecordCount();
    // With 10 records, top 8 and 5 rows, only 2 records remain, so the top becomes 5; with 3
    // records it becomes 0.
    if (count - m_top < rows) {
        m_top = count - rows;
        if (m_top < 0)
            m_top = 0;
    }
}

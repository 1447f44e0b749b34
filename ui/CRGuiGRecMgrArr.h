// CRGuiGRecMgrArr.h: the record source of the application grids over an array of records: it
// keeps the top record and the page size; the subclasses hold the records.
#pragma once

#include "widgets/CRGuiGRecMgr.h"

class CRGuiGRecMgrArr : public CRGuiGRecMgr {
public:
    // Nothing: the application grids keep no layout state in the widget configuration.
    void ExchangeCnfg(const char* path, CRGuiCnfg* cnfg, BOOL save) override;
    // Nothing: the records keep their order.
    void SortByColumn(CRGui* columnCell, BOOL ascending, int focusRow) override;
    int GetTopRecord() override { return m_top; }
    void SetTopRecord(int rec) override { m_top = rec; }
    // Lowers the top record so that a page of `rows` ends at the last record (not below 0).
    void SetPageSize(int rows) override;

    int m_top = 0;
    int m_pageSize = 0;
};

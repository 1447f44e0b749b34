// CRGuiGRecMgr.h: the record source of a grid. The grid owns it and asks it how many records
// there are and which one the top row shows; cells find their own record as the top record
// plus their line.
#pragma once

#include "platform/win32/types.h"

class CRGui;
class CRGuiCnfg;

class CRGuiGRecMgr {
public:
    virtual ~CRGuiGRecMgr() = default;
    // Called after the grid saved or restored its own column state.
    virtual void ExchangeCnfg(const char* path, CRGuiCnfg* cnfg, BOOL save) = 0;
    virtual void SortByColumn(CRGui* columnCell, BOOL ascending, int focusRow) = 0;
    virtual int GetRecordCount() = 0;
    // Removes and frees record rec.
    virtual void RemoveRecord(int rec) = 0;
    virtual int GetTopRecord() = 0;
    // No clamping: the grid passes valid values.
    virtual void SetTopRecord(int rec) = 0;
    // The source may lower the top record so that the page stays full.
    virtual void SetPageSize(int rows) = 0;
};

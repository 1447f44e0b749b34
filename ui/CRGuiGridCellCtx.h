// CRGuiGridCellCtx.h: where a worksheet grid cell finds its data. A cell stores no record: its
// row's index is its line, the grid's record source gives the record (top + line) and its
// page, and the grid's parent container may hold one page under edit (CRGuiGridEditHost).
// Only the row whose record the host edits reads and writes the host's copy; every other row
// reads the stored page and is read-only.
#pragma once

#include "platform/win32/types.h"

class CQrvPropVal;
class CQrvSheetPage;
class CRGui;
class CRGuiGRecMgrWks;

// What a panel hosting a worksheet grid answers about its edit: the record under edit (-1
// for none) and the working copy of that record's page (null for none; owned by the host).
class CRGuiGridEditHost {
public:
    virtual ~CRGuiGridEditHost() = default;
    virtual int GetEditedRecord() = 0;
    virtual CQrvSheetPage* GetEditedPage() = 0;
};

// The context of one cell, worked out when constructed; it keeps nothing beyond the call.
class CRGuiGridCellCtx {
public:
    explicit CRGuiGridCellCtx(const CRGui* cell);

    // The value of defId in the page under edit when there is one, else in the record's page;
    // null when that page holds none.
    CQrvPropVal* GetValue(const char* defId) const;
    // The value of defId in the page under edit, created when missing; null when the row is
    // not under edit.
    CQrvPropVal* GetValueForEdit(const char* defId) const;
    // A cell is editable only in the row under edit and when the value is not marked
    // read-only; a value the page lacks counts as read-only.
    BOOL IsReadOnly(const char* defId) const;

    int column = -1;
    int line = -1;
    int record = -1;
    CRGuiGRecMgrWks* source = nullptr;
    CQrvSheetPage* recordPage = nullptr;
    CQrvSheetPage* editPage = nullptr;
};

// Sets the widget's read-only state both ways; TRUE when it changed.
BOOL QrvCellReadOnlySet(CRGui* cell, BOOL readOnly);

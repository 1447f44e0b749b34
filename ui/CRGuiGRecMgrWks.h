// CRGuiGRecMgrWks.h: the worksheet grid's records: one record per live page of a worksheet,
// in naming-value order (byte-wise; pages of an equal name keep the worksheet's page order),
// and the factory of the worksheet grid (one column per scheduled definition, its cell chosen
// by the definition's editor kind).
#pragma once

#include "ui/CRGuiGRecMgrArr.h"

#include "platform/mfc/CArray.h"

class CQrvProject;
class CQrvPropVal;
class CQrvSheet;
class CQrvSheetPage;
class CRGuiGridQrv;

class CRGuiGRecWks {
public:
    explicit CRGuiGRecWks(CQrvSheetPage* page) : m_page(page) {}
    virtual ~CRGuiGRecWks() = default;

    CQrvSheetPage* m_page; // owned by the worksheet
};

class CRGuiGRecMgrWks : public CRGuiGRecMgrArr {
public:
    explicit CRGuiGRecMgrWks(CQrvProject* project) : m_project(project) {}
    ~CRGuiGRecMgrWks() override;
    CRGuiGRecMgrWks(const CRGuiGRecMgrWks&) = delete;
    CRGuiGRecMgrWks& operator=(const CRGuiGRecMgrWks&) = delete;

    int GetRecordCount() override { return static_cast<int>(m_records.GetSize()); }
    // Removes and deletes the record (the page stays in the worksheet); nothing out of range.
    void RemoveRecord(int rec) override;

    // The records of the project's worksheet sheetId and a grid over them; null (and no
    // records) when the project has no such worksheet.
    CRGuiGridQrv* Build(const char* sheetId);
    // The records, which the source then owns; an index out of range appends.
    void InsertAt(int index, CRGuiGRecWks* record);
    void Append(CRGuiGRecWks* record);
    // The record the grid's row shows (top + row); null outside the records.
    CRGuiGRecWks* GetRecord(int row);
    // The value of defId in the page of that row's record; null outside the records or when
    // the page has none.
    CQrvPropVal* GetValue(int row, const char* defId);
    // The index of the first record of that page number; -1 when none.
    int FindPage(int pageNumber) const;
    // The page of record rec (not row); null outside the records.
    CQrvSheetPage* GetPageAt(int rec) const;

    CQrvSheet* m_sheet = nullptr; // not owned
    CTypedPtrArray<CPtrArray, CRGuiGRecWks*> m_records; // owned
    CQrvProject* m_project;       // not owned

private:
    void Clear();
};

// A worksheet grid for the project's worksheet sheetId; null when the project has none.
CRGuiGridQrv* CreateWorksheetGrid(CQrvProject* project, const char* sheetId);

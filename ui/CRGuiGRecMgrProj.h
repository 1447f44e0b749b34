// CRGuiGRecMgrProj.h: the project list's records: one record per project of the project
// database (the record owns its copy of the project record), filled in the database's order,
// and the factory of the project grid ("Active" and five read-only columns).
#pragma once

#include "ui/CRGuiGRecMgrArr.h"

#include "platform/mfc/CArray.h"

class CQrvProjInfo;
class CRGuiGrid;
class CRGuiGridQrv;

class CRGuiGRecProj {
public:
    // Takes the project record (may be null).
    explicit CRGuiGRecProj(CQrvProjInfo* info) : m_info(info) {}
    // Deletes the project record.
    virtual ~CRGuiGRecProj();
    CRGuiGRecProj(const CRGuiGRecProj&) = delete;
    CRGuiGRecProj& operator=(const CRGuiGRecProj&) = delete;

    CQrvProjInfo* m_info; // owned
};

class CRGuiGRecMgrProj : public CRGuiGRecMgrArr {
public:
    ~CRGuiGRecMgrProj() override;

    int GetRecordCount() override { return static_cast<int>(m_records.GetSize()); }
    // Removes and deletes the record (and its project record); nothing out of range.
    void RemoveRecord(int rec) override;

    // Deletes every record.
    void Clear();
    // Clear, then one record per project of the project database (inactive ones only when
    // asked), in the database's order.
    void Fill(BOOL includeInactive);
    // Appends the record, which the source then owns.
    void Add(CRGuiGRecProj* record);
    // The record the grid's row shows (top + row); null outside the records.
    CRGuiGRecProj* GetRecord(int row);
    // Scrolls the first record of that project id into the page (as its first row when it lay
    // above, as its last when below) and focuses its first displayed cell; nothing when no
    // record has that id.
    void SelectProject(const char* projDbId, CRGuiGrid* grid);

    CTypedPtrArray<CPtrArray, CRGuiGRecProj*> m_records; // owned
};

// A project grid over a filled record source: "Active" (check), "No.", "Project Name",
// "QRV Number", "Client" and "System".
CRGuiGridQrv* CreateProjectGrid(BOOL includeInactive);

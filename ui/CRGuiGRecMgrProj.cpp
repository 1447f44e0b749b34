// CRGuiGRecMgrProj.cpp: the project records, their filling from the project database, the
// scroll to a project, and the project grid.
#include "ui/CRGuiGRecMgrProj.h"

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "ui/CRGuiColProjChk.h"
#include "ui/CRGuiColProjInfo.h"
#include "ui/CRGuiGridQrv.h"
#include "widgets/CRGuiRoot.h"

#include <cstring>

// Holds the project list as owning records and builds the grid that shows them. Fill empties the
// list and reads the project database again; GetRecord and SelectProject use the base class's top
// record to convert between grid rows and record indices. The array stores plain pointers, so
// whatever takes a record out must also delete it, and that deletes its project record.
CRGuiGRecProj::~CRGuiGRecProj() { delete m_info; }

CRGuiGRecMgrProj::~CRGuiGRecMgrProj() { Clear(); }

void CRGuiGRecMgrProj::RemoveRecord(int rec)
{
    if (rec < 0 || rec >= GetRecordCount())
        return;
    // RemoveAt drops only the pointer, so the record is deleted first.
    delete m_records[rec];
    m_records.RemoveAt(rec);
}

void CRGuiGRecMgrProj::Clear()
{
    for (INT_PTR i = 0; i < m_records.GetSize(); ++i)
        delete m_records[i];
    m_records.RemoveAll();
}

void CRGuiGRecMgrProj::Fill(BOOL includeInactive)
{
    Clear();
    CTypedPtrArray<CPtrArray, CQrvProjInfo*> projects;
    ProjDBaseGet()->ProjListGet(includeInactive, projects);
    // Each project record passes to a new list record, which deletes it later; the local array
    // frees only its own pointers.
    for (INT_PTR i = 0; i < projects.GetSize(); ++i)
        m_records.Add(new CRGuiGRecProj(projects[i]));
}

void CRGuiGRecMgrProj::Add(CRGuiGRecProj* record)
{
    if (record)
        m_records.Add(record);
}

CRGuiGRecProj* CRGuiGRecMgrProj::GetRecord(int row)
{
    const int rec = m_top + row;
    return rec >= 0 && rec < GetRecordCount() ? m_records[rec] : nullptr;
}

void CRGuiGRecMgrProj::SelectProject(const char* projDbId, CRGuiGrid* grid)
{
    if (!projDbId)
        return;
    int found = -1;
    for (int i = 0; i < GetRecordCount(); ++i) {
        const CQrvProjInfo* info = m_records[i]->m_info;
        if (info && std::strcmp(info->ProjDBID, projDbId) == 0) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;
    const int top = m_top;
    // A grid not laid out yet has no page: the record then becomes the top one.
    const int page = m_pageSize > 0 ? m_pageSize : 1;
    // With top 0 and a page of 5, record 7 gives top 3 and so lands in the last row; records 0 to
    // 4 leave the top alone.
    if (found < m_top)
        m_top = found;
    else if (found >= m_top + page)
        m_top = found - page + 1;
    // Without a grid the new top record is still kept; only the repaint and the focus are left
    // out.
    if (!grid)
        return;
    if (m_top != top) {
        grid->Refresh(0);
        grid->Invalidate();
    }
    CRGuiRoot* root = grid->GetRoot();
    // Looked up after the scroll, since the row is counted from the new top record.
    CRGui* cell = grid->GetCell(0, found - m_top);
    if (root && cell)
        root->SetFocusWidget(cell, FALSE);
}

CRGuiGridQrv* CreateProjectGrid(BOOL includeInactive)
{
    auto* records = new CRGuiGRecMgrProj;
    records->Fill(includeInactive);
    auto* grid = new CRGuiGridQrv;
    grid->m_source = records;
    grid->AddColumn("Active", new CRGuiColProjChk, "Active");
    // Kinds 0 to 4 each give one column, and the cell's own caption serves for both texts
    // AddColumn takes.
    for (int kind = 0; kind < 5; ++kind) {
        auto* cell = new CRGuiColProjInfo(kind);
        grid->AddColumn(cell->GetCaption(), cell, cell->GetCaption());
    }
    return grid;
}

// CRGuiGRecMgrWks.cpp: the worksheet records, their order by naming value, and the
// worksheet grid.
#include "ui/CRGuiGRecMgrWks.h"

#include "ui/CRGuiColComboProp.h"
#include "ui/CRGuiColComboRef.h"
#include "ui/CRGuiColEdDropProp.h"
#include "ui/CRGuiColEditProp.h"
#include "ui/CRGuiColPropWks.h"
#include "ui/CRGuiColYesNoProp.h"
#include "ui/CRGuiGridQrv.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Turns a worksheet into records, one per live page, and into a grid with a column for each
// scheduled definition. Build does both and makes itself the grid's source, so it has to stay
// alive while the grid uses it. GetRecord and GetValue take a grid row and add the top record,
// while FindPage, GetPageAt and RemoveRecord work with record indices. The records are deleted
// here, but their pages belong to the worksheet and must outlast any use through them.
CRGuiGRecMgrWks::~CRGuiGRecMgrWks() { Clear(); }

void CRGuiGRecMgrWks::Clear()
{
    for (INT_PTR i = 0; i < m_records.GetSize(); ++i)
        delete m_records[i];
    m_records.RemoveAll();
}

void CRGuiGRecMgrWks::RemoveRecord(int rec)
{
    if (rec < 0 || rec >= GetRecordCount())
        return;
    delete m_records[rec];
    m_records.RemoveAt(rec);
}

void CRGuiGRecMgrWks::InsertAt(int index, CRGuiGRecWks* record)
{
    if (!record)
        return;
    // An index equal to the count is valid and appends. A larger one would make the array pad the
    // gap with null records, which the loops here would then dereference.
    if (index < 0 || index > GetRecordCount())
        index = GetRecordCount();
    m_records.InsertAt(index, record);
}

void CRGuiGRecMgrWks::Append(CRGuiGRecWks* record)
{
    if (record)
        m_records.Add(record);
}

CRGuiGRecWks* CRGuiGRecMgrWks::GetRecord(int row)
{
    const int rec = m_top + row;
    return rec >= 0 && rec < GetRecordCount() ? m_records[rec] : nullptr;
}

CQrvPropVal* CRGuiGRecMgrWks::GetValue(int row, const char* defId)
{
    CRGuiGRecWks* record = GetRecord(row);
    // FALSE asks only for a value that exists, so showing a cell adds nothing to the page.
    return record && record->m_page && defId ? record->m_page->PropValGetAdd(defId, FALSE) : nullptr;
}

int CRGuiGRecMgrWks::FindPage(int pageNumber) const
{
    // Records without a page are passed over.
    for (int i = 0; i < static_cast<int>(m_records.GetSize()); ++i)
        if (m_records[i]->m_page && m_records[i]->m_page->Page == pageNumber)
            return i;
    return -1;
}

CQrvSheetPage* CRGuiGRecMgrWks::GetPageAt(int rec) const
{
    return rec >= 0 && rec < m_records.GetSize() ? m_records[rec]->m_page : nullptr;
}

CRGuiGridQrv* CRGuiGRecMgrWks::Build(const char* sheetId)
{
    // Cleared before the lookup, so an unknown worksheet leaves no records of the previous one
    // behind.
    Clear();
    m_top = 0;
    m_sheet = m_project && sheetId ? m_project->GetSheet(sheetId) : nullptr;
    if (!m_sheet)
        return nullptr;
    // Live pages in the worksheet's order; with a naming definition they are ordered by its
    // value, compared byte by byte, pages of an equal name staying in page order (the order an
    // insertion from the end gives, found here by a stable sort instead).
    const CQrvPropDefn* naming = m_sheet->PropDefnPage();
    // The key is borrowed from the page's value, not copied, so the values must not change until
    // the sort is done.
    struct Keyed {
        const char* key;
        CQrvSheetPage* page;
    };
    std::vector<Keyed> pages;
    pages.reserve(static_cast<size_t>(m_sheet->PageCount()));
    for (int i = 0; i < m_sheet->PageCount(); ++i) {
        CQrvSheetPage* page = m_sheet->PageAt(i);
        if (!page || page->DltState != QRV_PAGE_LIVE)
            continue;
        // A page without a naming value keeps the empty key and sorts ahead of the named ones.
        const char* key = "";
        if (naming) {
            if (const CQrvPropVal* value = page->PropValGetAdd(naming->DefID, FALSE))
                key = value->Value.GetString();
        }
        pages.push_back({key, page});
    }
    // Byte order is not number order: "Pump 10" comes before "Pump 2", and "Z" before "a".
    if (naming)
        std::stable_sort(pages.begin(), pages.end(), [](const Keyed& a, const Keyed& b) {
            return std::strcmp(a.key, b.key) < 0;
        });
    // The size stays 0 and the page count becomes the growth step, so the first Add allocates room
    // for all the records at once.
    m_records.SetSize(0, static_cast<INT_PTR>(pages.size()));
    for (const Keyed& k : pages)
        m_records.Add(new CRGuiGRecWks(k.page));

    auto* grid = new CRGuiGridQrv;
    grid->m_source = this;
    CTypedPtrArray<CPtrArray, CQrvPropDefn*> defns;
    m_sheet->PropDefnListGet(defns);
    for (INT_PTR i = 0; i < defns.GetSize(); ++i) {
        CQrvPropDefn* defn = defns[i];
        if (!defn->SchedIncl)
            continue;
        CRGui* cell = nullptr;
        // The kind decides which cell class edits the column. Kind 5 and unlisted kinds share the
        // default cell; kind 2 also needs the project.
        switch (defn->EditorKindGet()) {
        case 1: cell = new CRGuiColComboProp(defn); break;
        case 2: cell = new CRGuiColComboRef(defn, m_project); break;
        case 3: cell = new CRGuiColEditProp(defn); break;
        case 4: cell = new CRGuiColEdDropProp(defn); break;
        case 6: cell = new CRGuiColYesNoProp(defn); break;
        default: cell = new CRGuiColPropWks(defn); break;
        }
        grid->AddColumn(defn->Name, cell, defn->Name);
    }
    return grid;
}

CRGuiGridQrv* CreateWorksheetGrid(CQrvProject* project, const char* sheetId)
{
    auto* records = new CRGuiGRecMgrWks(project);
    CRGuiGridQrv* grid = records->Build(sheetId);
    // Build returns null before any grid has taken the records as its source, so they are freed
    // here.
    if (!grid)
        delete records;
    return grid;
}

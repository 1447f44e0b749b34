// CBubbleSchedTbl.cpp: the keynote chart's rows (see CBubbleSchedTbl.h).
#include "plugin/CBubbleSchedTbl.h"

#include <algorithm>
#include <memory>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CDropString.h"
#include "cad/DocLock.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/host/aced.h"
#include "plugin/CAutoCadQrvSchedGen.h"

// Scans the current space once, under a document lock, and keeps the distinct label rows in
// memory; GetCell then serves them without touching the drawing, and WriteKeynoteChart passes them
// to the table writer.
CBubbleSchedTbl::CBubbleSchedTbl()
{
    // Added before anything can fail, so m_rows is never empty and GetCell may read m_rows[0].
    m_rows.push_back({CString("KeyID"), CString("Description"), CString("Note Text")});
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    DocLock lock(db);
    AcDbBlockTableRecord* space = ArxDbgUtils::openCurrentSpace(AcDb::kForRead, db);
    if (!space)
        return;
    AcDbBlockTableRecordIterator* it = nullptr;
    if (space->newIterator(it, true, true) == Acad::eOk && it) {
        std::unique_ptr<AcDbBlockTableRecordIterator> iterator(it);
        for (; !iterator->done(); iterator->step(true, true)) {
            // A safe point: stopped, the chart's writer writes nothing (see CAutoCadQrvSchedGen).
            if (acedUsrBrk())
                break;
            AcDbObjectId id;
            if (iterator->getEntityId(id) != Acad::eOk)
                continue;
            AcDbEntity* entity = nullptr;
            if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk || !entity) {
                acutPrintf("\nUnable to Open  entity");
                continue;
            }
            // Two labels that agree in all three texts give one row; a difference in any one text
            // gives two. The search goes through all rows kept so far, so its cost grows with the
            // chart.
            std::array<CString, 3> row;
            if (GetNoteData(db, entity, &row[0], &row[1], &row[2]) &&
                std::find(m_rows.begin(), m_rows.end(), row) == m_rows.end())
                m_rows.push_back(row);
            entity->close();
        }
    }
    space->close();
}

CString CBubbleSchedTbl::GetCell(int column, int row)
{
    if (row < 0 || column < 0 || row >= static_cast<int>(m_rows.size()) || column >= static_cast<int>(m_rows[0].size()))
        return CString();
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// The chart is declared before the writer and so is destroyed after it, as the writer needs its
// source for its whole life.
void WriteKeynoteChart(const AcGePoint3d& at)
{
    CBubbleSchedTbl chart;
    CAutoCadQrvSchedGen writer(&chart, at, nullptr);
    writer.Generate();
}

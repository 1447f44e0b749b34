// CAutoCadQrvSchedGen.cpp: the row model written as a table entity (see CAutoCadQrvSchedGen.h).
#include "plugin/CAutoCadQrvSchedGen.h"

#include <algorithm>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CheckStatus.h"
#include "cad/DocLock.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/aced.h"

namespace {

// Turns the rows prepared by the layout engine into one table entity and places it in a drawing.
// The constructor locks the working document, picks the target database and takes in the rows;
// Generate then fills a free-standing table, makes or finds the style, appends the table and
// formats it. Save, and the destructor after it, write a file only when the writer made its own
// database. A stop sets m_stopped for good, and the later steps check it before they write
// anything.
constexpr const char kSource[] = "AutoCadQrvSchedGen";
constexpr double kMaxTextWidth = 200.0;
constexpr double kWidthFactor = 1.2;
constexpr double kMaxTextHeight = 50.0;
constexpr double kHeightFactor = 3.0;

AcDbDatabase* WorkingDatabase()
{
    return acdbHostApplicationServices()->workingDatabase();
}

AcCmColor ColourIndex(uint16_t index)
{
    AcCmColor c;
    c.setColorIndex(index);
    return c;
}

void PrintStatus(Acad::ErrorStatus es)
{
    acutPrintf("\n%s.", acadErrorStatusText(es));
}

} // namespace

// The target is settled before SetTable runs, so anything the table's intake calls back on this
// object finds m_db, m_path and m_working ready. An empty path counts as no path. The lock is
// taken on the working database's document even when the target is a new database.
CAutoCadQrvSchedGen::CAutoCadQrvSchedGen(CQrvSchedTbl* table, const AcGePoint3d& insertion, const char* path)
    : m_insertion(insertion), m_lock(std::make_unique<DocLock>(WorkingDatabase()))
{
    if (path && *path) {
        m_path = path;
        m_working = false;
        m_db = new AcDbDatabase(true, false);
    } else {
        m_db = WorkingDatabase();
    }
    SetTable(table);
}

// Only a database made here is written and freed; the working one belongs to the host. The write
// is repeated so that entities added after Save, or without any Save, reach the file too. The lock
// goes last, after the database is gone.
CAutoCadQrvSchedGen::~CAutoCadQrvSchedGen()
{
    if (!m_working && m_db) {
        if (!m_stopped)
            m_saveStatus = m_db->saveAs(m_path);
        delete m_db;
        m_db = nullptr;
    }
    m_lock.reset();
}

// Answers eDuplicateKey when the style exists, which Generate does not treat as an end: it looks
// the style up by name afterwards.
Acad::ErrorStatus CAutoCadQrvSchedGen::CreateTableStyle()
{
    AcDbDictionary* dict = nullptr;
    Acad::ErrorStatus es = m_db->getTableStyleDictionary(dict, AcDb::kForRead);
    if (es != Acad::eOk) {
        acdbFail(acadErrorStatusText(es));
        return es;
    }
    if (dict->has(kScheduleTableStyle)) {
        dict->close();
        acdbFail("Table Style already available");
        PrintStatus(Acad::eDuplicateKey);
        return Acad::eDuplicateKey;
    }
    auto* style = new AcDbTableStyle();
    AcDbObjectId styleId;
    es = dict->upgradeOpen();
    if (es == Acad::eOk)
        es = dict->setAt(kScheduleTableStyle, style, styleId);
    // Until setAt succeeds the dictionary does not own the style, so it is deleted here. After
    // success it belongs to the database and may only be closed.
    if (es != Acad::eOk) {
        dict->close();
        delete style;
        acdbFail("\nUnable to add new Table Style");
        PrintStatus(es);
        return es;
    }
    dict->close();

    AcDbTextStyleTable* texts = nullptr;
    if (m_db->getTextStyleTable(texts, AcDb::kForRead) == Acad::eOk) {
        AcDbObjectId standard;
        if (texts->getAt("Standard", standard) == Acad::eOk)
            style->setTextStyle(standard, AcDb::kAllRows);
        texts->close();
    }
    // All six setters run while the array is built; the loop below only reports the first one that
    // failed. The style stays in the dictionary even then.
    const Acad::ErrorStatus steps[] = {
        style->setFlowDirection(AcDb::kTtoB),
        style->setName(kScheduleTableStyle),
        style->setColor(ColourIndex(1), AcDb::kTitleRow),
        style->setColor(ColourIndex(2), AcDb::kHeaderRow),
        style->setAlignment(AcDb::kMiddleCenter, AcDb::kAllRows),
        style->setBackgroundColorNone(true, AcDb::kAllRows),
    };
    es = Acad::eOk;
    for (Acad::ErrorStatus step : steps)
        if (step != Acad::eOk) {
            acdbFail(acadErrorStatusText(step));
            es = step;
            break;
        }
    style->close();
    return es;
}

// The flag latches: after the first stop the host is no longer asked, so the message appears once
// and every later call answers true.
bool CAutoCadQrvSchedGen::StopHere()
{
    if (!m_stopped && acedUsrBrk()) {
        m_stopped = true;
        acutPrintf("\n*Cancel* The schedule was not written.");
    }
    return m_stopped;
}

void CAutoCadQrvSchedGen::Generate()
{
    // Safe points come before the first change to the drawing: the rows measured, each row
    // filled in, the table built. The table is filled while it is nobody's; the style and the
    // table go into the drawing only after the last safe point, so that a stop leaves the
    // drawing as it was.
    if (StopHere())
        return;
    // The unique_ptr owns the table until the drawing accepts it, so each early return below frees
    // it.
    auto table = std::make_unique<AcDbTable>();
    const int rows = static_cast<int>(m_model.GetSize());
    // The last row sets the column count, and an empty model gives 0 instead of reading row -1.
    // With a title, a heading row and five data rows, rows is 7 and row 6 is the one counted.
    const int columns = rows > 0 ? static_cast<int>(m_model[rows - 1]->GetSize()) : 0;
    table->setNumColumns(columns);
    table->setNumRows(rows);
    table->generateLayout();
    // The size is read back from the table, because cells are written only when it really took the
    // requested rows and columns.
    const bool filled = table->isWriteEnabled() && rows > 0 && static_cast<int>(table->numColumns()) == columns &&
                        static_cast<int>(table->numRows()) == rows;
    if (filled)
        for (int i = 0; i < rows; ++i) {
            if (StopHere())
                return;
            for (int j = 0; j < m_model[i]->GetSize(); ++j)
                table->setTextString(i, j, m_model[i]->GetAt(j));
        }
    if (StopHere())
        return;

    // The table is made whatever the style's creation answered: an existing style is used.
    CreateTableStyle();
    AcDbObjectId styleId;
    // This start value stands when the dictionary cannot be opened, so that case also ends at the
    // message below.
    Acad::ErrorStatus es = Acad::eKeyNotFound;
    AcDbDictionary* dict = nullptr;
    if (m_db->getTableStyleDictionary(dict, AcDb::kForRead) == Acad::eOk) {
        es = dict->getAt(kScheduleTableStyle, styleId);
        dict->close();
    }
    if (es == Acad::eOk)
        es = table->setTableStyle(styleId);
    if (es != Acad::eOk) {
        acutPrintf("\nUnable to create new table");
        return;
    }
    if (!table->isWriteEnabled() || rows == 0)
        acutPrintf("\n%s.", "eNotOpenForWrite");
    else if (!filled)
        acutPrintf("\n%s.", "Table and data do not match");

    if (ArxDbgUtils::appendToCurrentSpace(table.get(), m_db) != Acad::eOk)
        return;
    // Released only after a successful append: earlier, a failure would leak the table; without
    // the release, both the drawing and the pointer would own it.
    AcDbTable* appended = table.release(); // the drawing's now
    FormatTable(appended);
    appended->setPosition(m_insertion);
    // The append leaves the table open for write, which FormatTable and setPosition need; closing
    // it ends the access.
    appended->close();
}

// Title and headings, then column widths, then row heights; each step needs the table open
// for write.
void CAutoCadQrvSchedGen::FormatTable(AcDbTable* table)
{
    const int columns = static_cast<int>(table->numColumns());
    const int rows = static_cast<int>(table->numRows());
    if (!table->isWriteEnabled()) {
        PrintStatus(Acad::eNotOpenForWrite);
    } else {
        table->mergeCells(0, 0, 0, columns - 1);
        // A table with only a title has no heading row to colour at index 1, so it keeps its
        // default widths and heights.
        if (rows < 2)
            return;
        // The heading row's look is read first and then spread: its colour to the cells of row 1,
        // its text style and height to all rows. The width and height passes below read these new
        // values.
        const AcCmColor colour = table->contentColor(AcDb::kHeaderRow);
        const AcDbObjectId textStyle = table->textStyle(AcDb::kHeaderRow);
        const double textHeight = table->textHeight(AcDb::kHeaderRow);
        for (int j = 0; j < columns; ++j)
            table->setContentColor(1, j, colour);
        table->setTextStyle(textStyle, AcDb::kAllRows);
        table->setTextHeight(textHeight, AcDb::kAllRows);
        table->recomputeTableBlock(true);
    }

    if (!table->isWriteEnabled()) {
        PrintStatus(Acad::eNotOpenForWrite);
    } else {
        for (int j = 0; j < columns; ++j) {
            double widest = 0;
            // Starts below the title: row 0 is merged across the table, and its text would
            // otherwise widen the first column.
            for (int i = 1; i < rows; ++i) {
                const ACHAR* text = table->textStringConst(i, j);
                if (!text || !*text)
                    continue;
                AcGiTextStyle measure;
                fromAcDbTextStyle(measure, table->textStyle(i, j));
                // The cell's own height replaces the size that came with the text style, so the
                // extents match the text as the table shows it.
                measure.setTextSize(table->textHeight(i, j));
                widest = std::max(widest, measure.extents(text).x);
            }
            // The cap applies before the factor: a widest text of 80 gives 96, while one of 500 is
            // cut to 200 and gives 240.
            table->setColumnWidth(j, std::min(widest, kMaxTextWidth) * kWidthFactor);
        }
        table->recomputeTableBlock(true);
    }

    if (!table->isWriteEnabled()) {
        PrintStatus(Acad::eNotOpenForWrite);
    } else {
        for (int i = 0; i < rows; ++i) {
            double tallest = 0;
            for (int j = 0; j < columns; ++j)
                tallest = std::max(tallest, table->textHeight(i, j));
            // Same order as for the widths: a text height of 8 gives a row of 24, and 60 is cut to
            // 50 and gives 150.
            table->setRowHeight(i, std::min(tallest, kMaxTextHeight) * kHeightFactor);
        }
        table->recomputeTableBlock(true);
    }
}

bool CAutoCadQrvSchedGen::Save()
{
    if (m_stopped)
        return false;
    if (m_working)
        return true;
    // Fitted before the write, since the viewport is stored in the file.
    FitViewport();
    m_saveStatus = m_db->saveAs(m_path);
    return m_saveStatus == Acad::eOk;
}

// The active viewport shows the drawing's extents at the screen's aspect ratio with a little
// margin. A drawing without extents keeps its viewport.
void CAutoCadQrvSchedGen::FitViewport()
{
    m_db->updateExt(true);
    const AcGePoint3d mn = m_db->extmin(), mx = m_db->extmax();
    double width = mx.x - mn.x, height = mx.y - mn.y;
    // A drawing with no entities has its minimum above its maximum, which makes both sizes
    // negative. A single horizontal or vertical line has one size of 0 and is still fitted.
    if (width < 0 || height < 0 || (width == 0 && height == 0))
        return;
    AcDbViewportTable* viewports = nullptr;
    if (m_db->getViewportTable(viewports, AcDb::kForRead) != Acad::eOk)
        return;
    AcDbViewportTableRecord* active = nullptr;
    const Acad::ErrorStatus es = viewports->getAt("*Active", active, AcDb::kForWrite);
    viewports->close();
    if (es != Acad::eOk)
        return;
    resbuf screen;
    // Stands in when the host gives no screen size or a height of 0, which would otherwise be
    // divided by.
    double aspect = 1024.0 / 768.0;
    if (acedGetVar("SCREENSIZE", &screen) == RTNORM && screen.resval.rpoint[1] > 0)
        aspect = screen.resval.rpoint[0] / screen.resval.rpoint[1];
    // Taken before the sizes grow, so the drawing stays in the middle of the view.
    const AcGePoint2d centre(mn.x + width / 2, mn.y + height / 2);
    // At most one side grows. With an aspect of 4:3, extents of 100 by 300 become 400 by 300, and
    // 400 by 100 become 400 by 300; the margin then makes it 402 by 301.5.
    if (aspect * height > width)
        width = aspect * height;
    if (width / aspect > height)
        height = width / aspect;
    active->setWidth(width * 1.005);
    active->setHeight(height * 1.005);
    active->setCenterPoint(centre);
    active->close();
}

void CAutoCadQrvSchedGen::MeasureText(const char* text, int& width, int& height)
{
    // Set first, so an empty text, a stop or a failed measurement all answer 0 by 0.
    width = 0;
    height = 0;
    // A safe point of the rows' measuring: once stopped, the rest is measured as empty (the
    // schedule is not written).
    if (!text || !*text || StopHere())
        return;
    // This text lives on the stack and never enters a database, so measuring leaves the drawing
    // unchanged. Its position does not matter, as only differences of the extents are used.
    AcDbText measure;
    measure.setDatabaseDefaults(WorkingDatabase());
    measure.setPosition(AcGePoint3d(100, 100, 0));
    measure.setHeight(11.0);
    measure.setRotation(0);
    measure.setTextString(text);
    AcDbExtents extents;
    if (CheckStatus(kSource, 73, measure.getGeomExtents(extents)) != Acad::eOk)
        return;
    // The cast drops the fraction: 57.9 becomes 57.
    width = static_cast<int>(extents.maxPoint().x - extents.minPoint().x);
    height = static_cast<int>(extents.maxPoint().y - extents.minPoint().y);
}

void CAutoCadQrvSchedGen::DrawText(int left, int top, int right, int bottom, const char* text)
{
    (void)top;
    (void)right;
    if (!text || !*text)
        return;
    AcDbBlockTable* blocks = nullptr;
    if (CheckStatus(kSource, 88, m_db->getBlockTable(blocks, AcDb::kForRead)) != Acad::eOk)
        return;
    AcDbBlockTableRecord* model = nullptr;
    const Acad::ErrorStatus es = blocks->getAt("*Model_Space", model, AcDb::kForWrite);
    blocks->close();
    if (CheckStatus(kSource, 91, es) != Acad::eOk)
        return;
    auto* entity = new AcDbText();
    entity->setDatabaseDefaults(m_db);
    // With left 10, bottom -30 and an insertion point of (100, 200), the text starts at (112,
    // 172). The insertion point's z is not used.
    entity->setPosition(AcGePoint3d(left + m_insertion.x + 2.0, bottom + m_insertion.y + 2.0, 0));
    entity->setHeight(8.0);
    entity->setRotation(0);
    CheckStatus(kSource, 103, entity->setTextString(text));
    // An accepted entity belongs to the database and is closed; a refused one is still ours and is
    // deleted. The block record stays open for write until after that.
    if (model->appendAcDbEntity(entity) == Acad::eOk)
        entity->close();
    else
        delete entity;
    model->close();
}

void CAutoCadQrvSchedGen::DrawLine(int x1, int y1, int x2, int y2)
{
    AcDbBlockTable* blocks = nullptr;
    if (m_db->getBlockTable(blocks, AcDb::kForRead) != Acad::eOk)
        return;
    AcDbBlockTableRecord* model = nullptr;
    const Acad::ErrorStatus es = blocks->getAt("*Model_Space", model, AcDb::kForWrite);
    blocks->close();
    if (es != Acad::eOk)
        return;
    // Both ends move by the insertion point's x and y and lie at z 0. Ownership after the append
    // follows the same rule as in DrawText.
    auto* line = new AcDbLine(AcGePoint3d(x1 + m_insertion.x, y1 + m_insertion.y, 0),
                              AcGePoint3d(x2 + m_insertion.x, y2 + m_insertion.y, 0));
    line->setDatabaseDefaults(m_db);
    if (model->appendAcDbEntity(line) == Acad::eOk)
        line->close();
    else
        delete line;
    model->close();
}

// AcDbTable.cpp: table styles and tables, their cells, DXF groups and extents.
#include "platform/arx/AcDbTable.h"

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DxfKept.h"
#include "platform/arx/EntityGeometry.h"

#include <cmath>
#include <cstdlib>
#include <string>

VT_ARX_DEFINE_MEMBERS(AcDbTableStyle, AcDbObject, "TABLESTYLE", new AcDbTableStyle())
VT_ARX_DEFINE_MEMBERS(AcDbTable, AcDbEntity, "ACAD_TABLE", new AcDbTable())

namespace {

// Whether a value read from a file names a cell alignment (others are not taken).
bool validAlignment(int a)
{
    // Both DXF readers cast group 170 to the enumeration only after this check. A value outside
    // the range leaves the alignment that was there before.
    return a >= AcDb::kTopLeft && a <= AcDb::kBottomRight;
}

} // namespace

// ---- table style ---------------------------------------------------------------------------

AcDbTableStyle::AcDbTableStyle() = default;

// The three row types map to fixed slots: title 0, header 1, and whatever else is asked for 2. The
// file has the slots in this same order, so changing the mapping changes what saved styles mean.
const vt::arx::RowTypeStyle& AcDbTableStyle::row(AcDb::RowType t) const
{
    return m_rows[t == AcDb::kTitleRow ? 0 : (t == AcDb::kHeaderRow ? 1 : 2)];
}

// Applies f to the slots picked by the bits of rowTypes, bit i standing for slot i: a mask of 5
// (bits 0 and 2) changes m_rows[0] and m_rows[2] and leaves m_rows[1]. The row setters of the
// style go through here, so the mask check and the write check are made in one place. A mask with
// no row bit is refused before vtBeginWrite, so such a call does not start a write.
template <class F>
Acad::ErrorStatus AcDbTableStyle::each(int rowTypes, F f)
{
    if ((rowTypes & AcDb::kAllRows) == 0) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    for (int i = 0; i < 3; ++i)
        if (rowTypes & (1 << i)) f(m_rows[i]);
    return Acad::eOk;
}

// A null or empty name is refused before the write starts, and the style keeps the name it had.
Acad::ErrorStatus AcDbTableStyle::setName(const ACHAR* name)
{
    if (!name || !*name) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_name = name;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTableStyle::setFlowDirection(AcDb::FlowDirection d)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_flow = d;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTableStyle::setTextStyle(const AcDbObjectId& id, int rt) { return each(rt, [&](auto& r) { r.textStyle = id; }); }
Acad::ErrorStatus AcDbTableStyle::setTextHeight(double h, int rt)
{
    // A height must be positive. The check stands before each(), so a bad height is reported as
    // eInvalidInput even when the style is not open for write.
    if (h <= 0) return Acad::eInvalidInput;
    return each(rt, [&](auto& r) { r.textHeight = h; });
}
Acad::ErrorStatus AcDbTableStyle::setColor(const AcCmColor& c, int rt) { return each(rt, [&](auto& r) { r.color = c; }); }
Acad::ErrorStatus AcDbTableStyle::setAlignment(AcDb::CellAlignment a, int rt) { return each(rt, [&](auto& r) { r.alignment = a; }); }
Acad::ErrorStatus AcDbTableStyle::setBackgroundColorNone(bool none, int rt) { return each(rt, [&](auto& r) { r.backgroundNone = none; }); }

// Writes the style as one head followed by three blocks, one for each slot of m_rows. The order
// carries meaning: no group names the row type, so dxfInFields tells the blocks apart only by
// counting the text style groups (7).
Acad::ErrorStatus AcDbTableStyle::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbObject::dxfOutFields(filer);
    filer->writeString(100, "AcDbTableStyle");
    filer->writeInt16(280, 0);
    filer->writeString(3, m_name.c_str());
    filer->writeInt16(70, static_cast<int16_t>(m_flow));
    filer->writeInt16(71, 0);
    filer->writeDouble(40, 0.06);
    filer->writeDouble(41, 0.06);
    filer->writeInt16(280, 0);
    filer->writeInt16(281, 0);
    for (const vt::arx::RowTypeStyle& r : m_rows) {
        // Group 7 has to come first in the block, since the reader moves on to the next row type
        // when it meets one. A height or alignment written before it would land in the previous
        // row type.
        filer->writeString(7, vt::arx::TextStyleName(r.textStyle).c_str());
        filer->writeDouble(140, r.textHeight);
        filer->writeInt16(170, static_cast<int16_t>(r.alignment));
        filer->writeInt16(62, static_cast<int16_t>(r.color.colorIndex()));
        filer->writeInt16(63, 7);
        // The file says whether the background is filled, the member whether it is absent, so the
        // value is inverted here and turned back in dxfInFields.
        filer->writeInt16(283, r.backgroundNone ? 0 : 1);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbTableStyle::dxfInFields(AcDbDxfFiler* filer)
{
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    resbuf rb;
    // No row type is open until the first group 7. Row values that come before it are dropped by
    // the row >= 0 tests.
    int row = -1;
    while (filer->readItem(&rb) == Acad::eOk) {
        switch (rb.restype) {
        case 3: m_name = rb.resval.rstring ? rb.resval.rstring : ""; break;
        case 70: m_flow = rb.resval.rint ? AcDb::kBtoT : AcDb::kTtoB; break;
        case 7:
            // The counter moves on even past the third block, so the values of a fourth block find
            // row == 3 and are dropped instead of overwriting the data row's.
            if (++row < 3) m_rows[row].textStyle = vt::arx::TextStyleByName(filer->database(), rb.resval.rstring ? rb.resval.rstring : "");
            break;
        case 140: if (row >= 0 && row < 3) m_rows[row].textHeight = rb.resval.rreal; break;
        case 170:
            if (row >= 0 && row < 3 && validAlignment(rb.resval.rint)) m_rows[row].alignment = static_cast<AcDb::CellAlignment>(rb.resval.rint);
            break;
        case 62: if (row >= 0 && row < 3) m_rows[row].color.setColorIndex(static_cast<uint16_t>(rb.resval.rint)); break;
        case 283: if (row >= 0 && row < 3) m_rows[row].backgroundNone = rb.resval.rint == 0; break;
        default: break;
        }
    }
    vt::arx::KeepReadGroups(this, filer->database(), m_readGroups);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTableStyle::dwgOutFields(AcDbDwgFiler* filer) const { return vt::arx::FileOutViaDxf(this, filer); }
Acad::ErrorStatus AcDbTableStyle::dwgInFields(AcDbDwgFiler* filer) { return vt::arx::FileInViaDxf(this, filer); }

// ---- table ---------------------------------------------------------------------------------

AcDbTable::AcDbTable() = default;

// m_cellAt has one entry for each position, row by row, holding 0 for a cell without values of its
// own or else its place in m_cellValues plus one. With 3 columns, row 1 and column 2 give entry 1
// * 3 + 2 = 5. A cell within range but without values yields one shared empty Cell, so a null
// result means only that the position is outside the table.
const AcDbTable::Cell* AcDbTable::cell(int row, int col) const
{
    if (!inRange(row, col)) return nullptr;
    const uint32_t at = m_cellAt[static_cast<size_t>(row) * numColumns() + static_cast<size_t>(col)];
    static const Cell kEmpty;
    return at ? &m_cellValues[at - 1] : &kEmpty;
}
// Unlike the const overload, this one makes the cell's values when there are none, so it is for
// changes only. The setters check inRange and vtBeginWrite first, which is why they use the result
// without a null test.
AcDbTable::Cell* AcDbTable::cell(int row, int col)
{
    return inRange(row, col) ? &cellAt(static_cast<size_t>(row) * numColumns() + static_cast<size_t>(col)) : nullptr;
}
// The index must already be known to lie within m_cellAt; it is not checked here. The new Cell is
// appended first and the size taken afterwards, which gives the place plus one: the first cell to
// get values is stored as 1 and found at m_cellValues[0].
AcDbTable::Cell& AcDbTable::cellAt(size_t index)
{
    uint32_t& at = m_cellAt[index];
    if (!at) {
        m_cellValues.emplace_back();
        at = static_cast<uint32_t>(m_cellValues.size());
    }
    return m_cellValues[at - 1];
}

Acad::ErrorStatus AcDbTable::setTableStyle(const AcDbObjectId& id)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_style = id;
    return Acad::eOk;
}

static void resizeCells(std::vector<AcDbTable*>*) {}

// Cells are stored row by row, so rows added or dropped at the end leave the entries of the other
// rows where they are. Going from 2 x 3 to 3 x 3 lengthens m_cellAt from 6 to 9, the last three
// being 0. trackResize has to run before the resizes, because it records the size the table had
// until now.
Acad::ErrorStatus AcDbTable::setNumRows(int n)
{
    if (n < 0) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    trackResize();
    m_rowHeights.resize(static_cast<size_t>(n), 0.25);
    m_cellAt.resize(static_cast<size_t>(n) * numColumns(), 0);
    // Rows beyond the old count are marked -1, as not read from the file. A row that is dropped
    // and added again is marked so too, and does not get its old file cells back.
    if (m_resized) m_readRows.resize(static_cast<size_t>(n), -1);
    return Acad::eOk;
}

// Starts the mapping from present rows and columns to those of the file, at first each to itself.
// It runs only once, since a second start would take an already changed size for the one read, and
// not at all for a table without kept groups, which has nothing to map to.
void AcDbTable::trackResize()
{
    if (m_resized || vtKept().empty()) return;
    m_resized = true;
    m_columnsRead = numColumns();
    for (uint32_t r = 0; r < numRows(); ++r) m_readRows.push_back(static_cast<int32_t>(r));
    for (uint32_t c = 0; c < numColumns(); ++c) m_readColumns.push_back(static_cast<int32_t>(c));
}

// Turns a present cell index into the index the cell had in the file, or vtAddedCell where its row
// or column was added later. For a table read as 2 x 3 and widened to 4 columns, m_readColumns is
// 0, 1, 2, -1: index 5 is row 1, column 1, so 1 * 3 + 1 = 4, while index 3 is an added cell. The
// test for no columns keeps the divisions below from dividing by zero.
size_t AcDbTable::vtReadCell(size_t index) const
{
    if (!m_resized) return index;
    const size_t cols = numColumns();
    if (cols == 0) return vtAddedCell;
    const int32_t r = m_readRows[index / cols], c = m_readColumns[index % cols];
    if (r < 0 || c < 0) return vtAddedCell;
    return static_cast<size_t>(r) * m_columnsRead + static_cast<size_t>(c);
}

// A new column count shifts the entries of the rows after the first, so the index is rebuilt
// instead of resized: going from 3 to 4 columns, row 1 and column 1 move from entry 4 to entry 5.
// The copying comes before m_colWidths is resized because it still needs the old column count, and
// so does trackResize.
Acad::ErrorStatus AcDbTable::setNumColumns(int n)
{
    if (n < 0) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    std::vector<uint32_t> cells(static_cast<size_t>(n) * numRows(), 0);
    for (int r = 0; r < (int)numRows(); ++r)
        for (int c = 0; c < n && c < (int)numColumns(); ++c)
            cells[static_cast<size_t>(r * n + c)] = m_cellAt[static_cast<size_t>(r) * numColumns() + static_cast<size_t>(c)];
    trackResize();
    m_colWidths.resize(static_cast<size_t>(n), 2.5);
    m_cellAt = std::move(cells);
    if (m_resized) m_readColumns.resize(static_cast<size_t>(n), -1);
    (void)resizeCells;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setPosition(const AcGePoint3d& p)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_position = p;
    return Acad::eOk;
}

// Only the part of the direction in the xy plane counts, and it is stored with length one: (3, 4,
// 5) becomes (0.6, 0.8, 0). A direction straight along z has no such part and is refused, as are
// values that are not finite.
Acad::ErrorStatus AcDbTable::setDirection(const AcGeVector3d& d)
{
    const AcGeVector3d flat(d.x, d.y, 0);
    if (flat.isZeroLength() || !std::isfinite(flat.x) || !std::isfinite(flat.y)) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_direction = flat.normal();
    return Acad::eOk;
}

// A column outside the table has width 0 rather than an error; rowHeight answers in the same way.
double AcDbTable::columnWidth(int col) const { return col >= 0 && col < (int)numColumns() ? m_colWidths[static_cast<size_t>(col)] : 0; }
double AcDbTable::rowHeight(int row) const { return row >= 0 && row < (int)numRows() ? m_rowHeights[static_cast<size_t>(row)] : 0; }

Acad::ErrorStatus AcDbTable::setColumnWidth(int col, double w)
{
    if (col < 0 || col >= (int)numColumns() || w <= 0) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_colWidths[static_cast<size_t>(col)] = w;
    return Acad::eOk;
}
// Goes through the single-column setter, so a bad width or a missing write open fails at the first
// column, before a width has changed. A table without columns has nothing to check and returns
// eOk.
Acad::ErrorStatus AcDbTable::setColumnWidth(double w)
{
    for (int c = 0; c < (int)numColumns(); ++c)
        if (Acad::ErrorStatus es = setColumnWidth(c, w); es != Acad::eOk) return es;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTable::setRowHeight(int row, double h)
{
    if (row < 0 || row >= (int)numRows() || h <= 0) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_rowHeights[static_cast<size_t>(row)] = h;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTable::setRowHeight(double h)
{
    for (int r = 0; r < (int)numRows(); ++r)
        if (Acad::ErrorStatus es = setRowHeight(r, h); es != Acad::eOk) return es;
    return Acad::eOk;
}

double AcDbTable::width() const
{
    double w = 0;
    for (double c : m_colWidths) w += c;
    return w;
}
double AcDbTable::height() const
{
    double h = 0;
    for (double r : m_rowHeights) h += r;
    return h;
}

// The caller owns the returned copy. A cell without text gives an empty string, and null is kept
// for positions outside the table.
ACHAR* AcDbTable::textString(int row, int col) const
{
    const Cell* c = cell(row, col);
    return c ? acutNewString(c->text.c_str()) : nullptr;
}
// Points into the cell's own text, so the pointer must not be used after that text is changed.
const ACHAR* AcDbTable::textStringConst(int row, int col) const
{
    const Cell* c = cell(row, col);
    return c ? c->text.c_str() : nullptr;
}
Acad::ErrorStatus AcDbTable::setTextString(int row, int col, const ACHAR* text)
{
    if (!inRange(row, col)) return Acad::eInvalidIndex;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    cell(row, col)->text = text ? text : "";
    return Acad::eOk;
}

// Testing two opposite corners is enough to place the whole range inside the table once min <= max
// holds. Two ranges are apart when one ends before the other begins, in rows or in columns;
// otherwise they share a cell and the new one is refused. Rows 0-1 with columns 0-2 and rows 1-2
// with columns 2-3 share cell (1, 2).
Acad::ErrorStatus AcDbTable::mergeCells(int minRow, int maxRow, int minCol, int maxCol)
{
    if (minRow > maxRow || minCol > maxCol || !inRange(minRow, minCol) || !inRange(maxRow, maxCol)) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    for (const Merge& m : m_merges)
        if (!(maxRow < m.r0 || minRow > m.r1 || maxCol < m.c0 || minCol > m.c1)) return Acad::eInvalidInput;
    m_merges.push_back({minRow, maxRow, minCol, maxCol});
    return Acad::eOk;
}

// The first range in m_merges that holds the cell answers. The out pointers may each be null, and
// what they point to is left untouched when the result is false, so callers must test the result
// before using them.
bool AcDbTable::isMergedCell(int row, int col, int* minRow, int* maxRow, int* minCol, int* maxCol) const
{
    for (const Merge& m : m_merges)
        if (row >= m.r0 && row <= m.r1 && col >= m.c0 && col <= m.c1) {
            if (minRow) *minRow = m.r0;
            if (maxRow) *maxRow = m.r1;
            if (minCol) *minCol = m.c0;
            if (maxCol) *maxCol = m.c1;
            return true;
        }
    return false;
}

AcDb::RowType AcDbTable::rowType(int row) const
{
    return row == 0 ? AcDb::kTitleRow : (row == 1 ? AcDb::kHeaderRow : AcDb::kDataRow);
}

// Null means the table has no values of its own for the row type. The getters below then ask the
// table style, and fall back to a fixed value when there is none.
const vt::arx::RowTypeStyle* AcDbTable::styleRow(AcDb::RowType t) const
{
    int i = rowIndex(t);
    if (m_rowStyleSet[i]) return &m_rowStyles[i];
    return nullptr;
}

// Reads the object straight from its stub, without opening it, so there is nothing for the getters
// to close. An object of another kind gives null through the cast, as if no style were set.
static const AcDbTableStyle* styleOf(AcDbObjectId id)
{
    return id.isValid() ? AcDbTableStyle::cast(id.stub()->obj) : nullptr;
}

AcCmColor AcDbTable::contentColor(AcDb::RowType t) const
{
    if (const auto* r = styleRow(t)) return r->color;
    if (const AcDbTableStyle* s = styleOf(m_style)) return s->color(t);
    return AcCmColor();
}
AcDbObjectId AcDbTable::textStyle(AcDb::RowType t) const
{
    if (const auto* r = styleRow(t)) return r->textStyle;
    if (const AcDbTableStyle* s = styleOf(m_style)) return s->textStyle(t);
    return AcDbObjectId::kNull;
}
double AcDbTable::textHeight(AcDb::RowType t) const
{
    if (const auto* r = styleRow(t)) return r->textHeight;
    if (const AcDbTableStyle* s = styleOf(m_style)) return s->textHeight(t);
    return 0.18;
}
AcCmColor AcDbTable::contentColor(int row, int col) const
{
    const Cell* c = cell(row, col);
    // A negative colour marks a cell without one of its own. Such a cell shows the colour of its
    // row type, so a later change there shows in it.
    if (c && c->color >= 0) {
        AcCmColor out;
        out.setColorIndex(static_cast<uint16_t>(c->color));
        return out;
    }
    return contentColor(rowType(row));
}
AcDbObjectId AcDbTable::textStyle(int row, int col) const
{
    const Cell* c = cell(row, col);
    return c && !c->style.isNull() ? c->style : textStyle(rowType(row));
}
double AcDbTable::textHeight(int row, int col) const
{
    const Cell* c = cell(row, col);
    return c && c->height > 0 ? c->height : textHeight(rowType(row));
}

// Needs both flags, unlike the other getters: a row type can have its own text style, height and
// colour from a file that gave no alignment for it, and then the alignment shown is still the
// table style's.
AcDb::CellAlignment AcDbTable::alignment(AcDb::RowType t) const
{
    if (const auto* r = styleRow(t); r && m_alignmentSet[rowIndex(t)]) return r->alignment;
    if (const AcDbTableStyle* s = styleOf(m_style)) return s->alignment(t);
    return AcDb::kTopLeft;
}

// Gives the picked row types values of the table's own and lets f change one of them. The values
// shown until now are copied in first, because the getters stop asking the style once
// m_rowStyleSet is true: with a style height of 0.25, setting only the colour must leave the
// height at 0.25. From then on a change to the table style no longer shows in that row type.
template <class F>
Acad::ErrorStatus AcDbTable::setOwnRows(int rowTypes, F f)
{
    if ((rowTypes & AcDb::kAllRows) == 0) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    for (int i = 0; i < 3; ++i) {
        if (!(rowTypes & (1 << i))) continue;
        const auto t = static_cast<AcDb::RowType>(1 << i);
        if (!m_rowStyleSet[i]) {
            // The flags must still be false here. The four getters then look past m_rowStyles[i]
            // to the table style; with the flags set first they would read back the very entry
            // being filled.
            m_rowStyles[i] = {textStyle(t), textHeight(t), contentColor(t), alignment(t), true};
            m_rowStyleSet[i] = m_alignmentSet[i] = true;
        } else if (!m_alignmentSet[i]) {
            // A row type read without its alignment (it showed the style's) takes that one as
            // its own too, so that an alignment set now is the one shown and saved.
            m_rowStyles[i].alignment = alignment(t);
            m_alignmentSet[i] = true;
        }
        f(m_rowStyles[i]);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setContentColor(const AcCmColor& c, int rowTypes)
{
    return setOwnRows(rowTypes, [&](vt::arx::RowTypeStyle& r) { r.color = c; });
}
Acad::ErrorStatus AcDbTable::setTextStyle(const AcDbObjectId& id, int rowTypes)
{
    return setOwnRows(rowTypes, [&](vt::arx::RowTypeStyle& r) { r.textStyle = id; });
}
Acad::ErrorStatus AcDbTable::setTextHeight(double h, int rowTypes)
{
    if (h <= 0) return Acad::eInvalidInput;
    return setOwnRows(rowTypes, [&](vt::arx::RowTypeStyle& r) { r.textHeight = h; });
}
Acad::ErrorStatus AcDbTable::setAlignment(AcDb::CellAlignment a, int rowTypes)
{
    return setOwnRows(rowTypes, [&](vt::arx::RowTypeStyle& r) { r.alignment = a; });
}
Acad::ErrorStatus AcDbTable::setContentColor(int row, int col, const AcCmColor& c)
{
    if (!inRange(row, col)) return Acad::eInvalidIndex;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    cell(row, col)->color = c.colorIndex();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTable::setTextStyle(int row, int col, const AcDbObjectId& id)
{
    if (!inRange(row, col)) return Acad::eInvalidIndex;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    cell(row, col)->style = id;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTable::setTextHeight(int row, int col, double h)
{
    // A height of zero or less means that the cell has none of its own (see textHeight), so it
    // cannot be set as a value.
    if (!inRange(row, col) || h <= 0) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    cell(row, col)->height = h;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::generateLayout() { return isWriteEnabled() ? Acad::eOk : Acad::eNotOpenForWrite; }
Acad::ErrorStatus AcDbTable::recomputeTableBlock(bool) { return isWriteEnabled() ? Acad::eOk : Acad::eNotOpenForWrite; }

// The position is the upper left corner: the columns run along m_direction, and the rows run along
// it turned a quarter clockwise. At (10, 20) with direction (1, 0, 0), width 5 and height 0.75,
// the corners span (10, 19.25) to (15, 20). All four corners are added because a turned table may
// have its extremes at any of them.
Acad::ErrorStatus AcDbTable::getGeomExtents(AcDbExtents& e) const
{
    const AcGeVector3d along = m_direction * width(), down = AcGeVector3d(m_direction.y, -m_direction.x, 0) * height();
    e = AcDbExtents();
    for (const AcGePoint3d& p : {m_position, m_position + along, m_position + down, m_position + along + down}) e.addPoint(p);
    return Acad::eOk;
}

namespace {

// The extrusion the table's file gave (210 of its block reference part), world z when none.
AcGeVector3d ExtrusionOf(const AcDbObject& o)
{
    AcGeVector3d n = AcGeVector3d::kZAxis;
    std::string part;
    // Group 100 opens a new part of the record, and the code 210 counts only within the block
    // reference part, so the current part is followed along the way. A zero vector has no
    // direction and is replaced by world z.
    for (const vt::arx::DxfGroup& g : o.vtKept().groups()) {
        if (g.code == 100) part = g.text;
        else if (g.code == 210 && g.dim && part == "AcDbBlockReference") n = AcGeVector3d(g.pt[0], g.pt[1], g.pt[2]);
    }
    return n.isZeroLength() ? AcGeVector3d::kZAxis : n.normal();
}

} // namespace

// Tells whether a transform can be expressed by position and direction alone, the only members
// transformBy changes. A change of scale would need other column widths and row heights, so the
// stretch along x must be exactly 1, and the normal must stay at world z.
bool AcDbTable::vtCarries(const AcGeMatrix3d& m)
{
    if (vt::arx::IsTranslation(m)) return true;
    const AcGeVector3d z = AcGeVector3d::kZAxis;
    return vt::arx::KeepsShapeIn(m, z) && vt::arx::StretchOf(m, AcGeVector3d::kXAxis) == 1 &&
           vt::arx::MovedNormal(m, z).isEqualTo(z, 1e-12);
}

// The checks come before vtBeginWrite, so a refused transform leaves the table as it was. A plain
// shift is accepted under any extrusion; other transforms need the extrusion to be exactly world
// z, since position and direction are then worked out in world coordinates.
Acad::ErrorStatus AcDbTable::transformBy(const AcGeMatrix3d& xform)
{
    if (!vt::arx::FiniteUnder(this, xform)) return Acad::eNotApplicable;
    const AcGeVector3d normal = ExtrusionOf(*this);
    const bool flat = normal.isEqualTo(AcGeVector3d::kZAxis, 0);
    if (!vt::arx::IsTranslation(xform)) {
        if (!vt::arx::KeepsShapeIn(xform, AcGeVector3d::kZAxis)) return Acad::eCannotScaleNonUniformly;
        if (!flat || !vtCarries(xform)) return Acad::eNotApplicable;
    }
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    if (vt::arx::IsTranslation(xform)) { // the direction stays, and so do the coordinates it does not move
        m_position += vt::arx::ObjectShift(xform, normal);
        return Acad::eOk;
    }
    m_position = xform * m_position;
    const AcGeVector3d d = xform * m_direction;
    // Dropping z and taking the unit vector again removes rounding left by the matrix, so that
    // m_direction stays flat and of length one, as width and height in getGeomExtents rely on.
    m_direction = AcGeVector3d(d.x, d.y, 0).normal();
    return Acad::eOk;
}

// Finds the block that holds the table's drawn content from the groups kept from the file. A
// handle in group 343 that leads to a block record wins at once; the name in the block reference
// part is only remembered and looked up after the loop when no handle did.
AcDbObjectId AcDbTable::vtBlock() const
{
    AcDbDatabase* db = database();
    if (!db) return AcDbObjectId::kNull;
    std::string part, name;
    for (const vt::arx::DxfGroup& g : vtKept().groups()) {
        if (g.code == 100) {
            part = g.text;
        } else if (g.code == 343 && part == "AcDbTable") {
            // Handles are written in hexadecimal, hence base 16: the text 1F looks up 31.
            auto it = db->vtStubs().find(std::strtoull(g.text.c_str(), nullptr, 16));
            if (it != db->vtStubs().end() && it->second->obj && AcDbBlockTableRecord::cast(it->second->obj))
                return AcDbObjectId(it->second);
        } else if (g.code == 2 && part == "AcDbBlockReference" && name.empty()) {
            name = g.text;
        }
    }
    AcDbObjectId id;
    AcDbBlockTable* table = nullptr;
    if (name.empty() || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return id;
    table->getAt(name.c_str(), id);
    // getBlockTable left the table open for read, so it has to be closed again on this path.
    table->close();
    return id;
}

// Gives a copied table a block of its own, so that the two do not share one. A table without a
// block, or one whose block is a layout, is left alone, and so is the copy when no block could be
// made. The pair of old and new block goes into the map before the copy's block name is changed.
void AcDbTable::vtCopyBlock(AcDbTable& copy, AcDbDatabase* db, AcDbIdMapping& map) const
{
    const AcDbObjectId block = vtBlock();
    const AcDbBlockTableRecord* record = block.isValid() ? AcDbBlockTableRecord::cast(block.stub()->obj) : nullptr;
    if (!record || record->isLayout()) return;
    AcDbObjectId made;
    const std::string name = vt::arx::CopyOfBlock(db, block, record->vtName(), &made);
    if (name.empty()) return;
    map.assign(AcDbIdPair(block, made, true, false));
    std::vector<vt::arx::DxfGroup> g = copy.vtKept().groups();
    std::string part;
    for (vt::arx::DxfGroup& d : g) {
        if (d.code == 100) part = d.text;
        if (d.code == 2 && part == "AcDbBlockReference") {
            d.text = name;
            // The raw form still holds the old name, so it is cleared along with the change to the
            // text.
            d.raw.clear();
            break;
        }
    }
    vt::arx::DatabaseAccess::kept(&copy) = g;
}

// DXF: the table's own groups (rows, columns, sizes, cells with text, colour, style, height,
// merges), enough to read the table back exactly.
Acad::ErrorStatus AcDbTable::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbEntity::dxfOutFields(filer);
    filer->writeString(100, "AcDbBlockReference");
    filer->writePoint3d(10, m_position);
    filer->writeString(100, "AcDbTable");
    filer->writeInt16(280, 0);
    if (!m_style.isNull()) filer->writeObjectId(342, m_style);
    filer->writeVector3d(11, m_direction);
    // The row count has to stand before the column count: dxfInFields makes the table when it
    // meets group 92, with the rows it has read by then. The heights and widths follow because
    // they fill the rows and columns made there.
    filer->writeInt32(91, static_cast<int32_t>(numRows()));
    filer->writeInt32(92, static_cast<int32_t>(numColumns()));
    for (double h : m_rowHeights) filer->writeDouble(141, h);
    for (double w : m_colWidths) filer->writeDouble(142, w);
    for (int i = 0; i < 3; ++i)
        if (m_rowStyleSet[i]) {
            // Group 281 opens a row type and holds its bit: 1, 2 or 4 for slots 0, 1 and 2. The
            // groups after it belong to that row type until the next 281 or the first cell.
            filer->writeInt16(280 + 1, static_cast<int16_t>(1 << i));
            filer->writeString(7, vt::arx::TextStyleName(m_rowStyles[i].textStyle).c_str());
            filer->writeDouble(140, m_rowStyles[i].textHeight);
            if (m_alignmentSet[i]) filer->writeInt16(170, static_cast<int16_t>(m_rowStyles[i].alignment));
            filer->writeInt16(62, static_cast<int16_t>(m_rowStyles[i].color.colorIndex()));
        }
    for (int r = 0; r < (int)numRows(); ++r)
        for (int c = 0; c < (int)numColumns(); ++c) {
            const Cell* cl = cell(r, c);
            int r0, r1, c0, c1;
            bool merged = isMergedCell(r, c, &r0, &r1, &c0, &c1);
            // Group 171 opens a cell. The reader counts these groups to know which cell it is in,
            // so one is written for every position, row by row, even where the cell is empty.
            filer->writeInt16(171, 1);
            filer->writeInt16(173, merged ? 1 : 0);
            // Only the upper left cell of a merged range has the spans. A range over row 0 and
            // columns 0 to 2 writes 3 columns (175) and 1 row (176); the columns come first
            // because the reader builds the range when it meets 176.
            if (merged && r0 == r && c0 == c) {
                filer->writeInt32(175, c1 - c0 + 1);
                filer->writeInt32(176, r1 - r0 + 1);
            }
            filer->writeString(1, cl->text.c_str());
            // Colour, style and height are written only where the cell has its own. Writing the
            // values shown would cut the cell off from its row type after the next read.
            if (cl->color >= 0) filer->writeInt16(64, static_cast<int16_t>(cl->color));
            if (!cl->style.isNull()) filer->writeString(7, vt::arx::TextStyleName(cl->style).c_str());
            if (cl->height > 0) filer->writeDouble(140, cl->height);
        }
    return filer->filerStatus();
}

void AcDbTable::vtReadGroup(const resbuf& rb)
{
    // Handled in dxfInFields (the meaning of a group depends on where it stands).
    (void)rb;
}

namespace {

// Why a table of `rows` x `cols` read from a file cannot be made (empty when it can). Every
// cell takes at least one group of the file, and every row and every column one of its own
// (its height or width), so a table may have no more cells, rows or columns than groups are
// left to describe them, and never more than a fixed limit: what a table holds stays in
// proportion to the bytes of its record, whichever of its sizes is zero.
std::string sizeRefusal(long long rows, long long cols, size_t groupsLeft)
{
    constexpr long long kMaxCells = 1000000;
    if (rows < 0) return "a table cannot have " + std::to_string(rows) + " rows";
    if (cols < 0) return "a table cannot have " + std::to_string(cols) + " columns";
    // The sizes come from 32-bit groups, so their product fits in 64 bits and the comparisons
    // below see the true count.
    const long long cells = rows * cols;
    const long long groups = static_cast<long long>(groupsLeft);
    // Rows and columns are tested apart from their product because 0 rows by 5000000 columns makes
    // 0 cells and would pass the test on cells alone. A table of 1000 x 1000 just meets the limit,
    // provided that many groups are left.
    if (rows > kMaxCells || cols > kMaxCells || cells > kMaxCells || cells > groups || rows > groups || cols > groups)
        return "a table of " + std::to_string(rows) + " x " + std::to_string(cols) +
               " cells is more than the drawing describes";
    return "";
}

} // namespace

// Reads the groups in one pass and tells their meaning from where they stand: outside the table
// part, in its head, or in a cell once the first 171 has moved cellIndex from -1 to 0. Codes such
// as 7 and 140 mean a row type's value in the head and a cell's value later. A size or merged
// range that cannot be is reported through vtRefuse and ends the read.
Acad::ErrorStatus AcDbTable::dxfInFields(AcDbDxfFiler* filer)
{
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    resbuf rb;
    int rows = 0, cols = 0, rowType = -1, cellIndex = -1;
    size_t hi = 0, wi = 0;
    bool inTable = false;
    // Of a cell: whether it is merged (173), and which of its groups 1, 64, 7 and 140 were
    // taken (the first of each is the cell's; a later one belongs to what the cell holds).
    bool merged = false;
    unsigned taken = 0;
    // True only the first time a bit is asked for within a cell, since group 171 clears the bits.
    auto first = [&taken](unsigned bit) {
        const bool was = (taken & bit) != 0;
        taken |= bit;
        return !was;
    };
    m_cellAt.clear();
    m_cellValues.clear();
    m_merges.clear();
    while (filer->readItem(&rb) == Acad::eOk) {
        if (rb.restype == 100) {
            inTable = rb.resval.rstring && std::string(rb.resval.rstring) == "AcDbTable";
            continue;
        }
        if (!inTable) {
            if (rb.restype == 10) m_position = AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
            continue;
        }
        // The table's own values stand before its first cell (171); groups of the same codes
        // within a cell are the cell's.
        const bool inCells = cellIndex >= 0;
        // In a cell of the table: its values are taken where they are its own (a cell of none
        // takes no memory of its own).
        const bool cl = inCells && cellIndex < (int)m_cellAt.size();
        // Calling this makes the cell's values, so it is called only once a group is known to give
        // one.
        auto own = [&]() -> Cell& { return cellAt(static_cast<size_t>(cellIndex)); };
        switch (rb.restype) {
        case 342: if (!inCells) acdbGetObjectId(m_style, rb.resval.rlname); break;
        case 11:
            if (!inCells) {
                const AcGeVector3d d(rb.resval.rpoint[0], rb.resval.rpoint[1], 0);
                // An unusable direction is passed over and the one before it stays, where
                // setDirection would report an error.
                if (!d.isZeroLength() && std::isfinite(d.x) && std::isfinite(d.y)) m_direction = d.normal();
            }
            break;
        case 91: if (!inCells) rows = rb.resval.rlong; break;
        case 92: {
            if (inCells) break;
            cols = rb.resval.rlong;
            std::string why = sizeRefusal(rows, cols, filer->vtRemaining());
            if (!why.empty()) {
                filer->vtRefuse(why);
                return filer->filerStatus();
            }
            m_rowHeights.assign(static_cast<size_t>(rows), 0.25);
            m_colWidths.assign(static_cast<size_t>(cols), 2.5);
            m_cellAt.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0);
            m_resized = false; // the size as read
            m_readRows.clear();
            m_readColumns.clear();
            break;
        }
        // Heights fill the rows in the order they come. Surplus ones are dropped, and rows without
        // a group keep the 0.25 given with the size.
        case 141: if (!inCells && hi < m_rowHeights.size()) m_rowHeights[hi++] = rb.resval.rreal; break;
        case 142: if (!inCells && wi < m_colWidths.size()) m_colWidths[wi++] = rb.resval.rreal; break;
        case 281: {
            if (inCells) break;
            int t = rb.resval.rint;
            // Turns the row type's bit back into its slot: 1 to 0, 2 to 1 and any other value to
            // 2.
            rowType = t == 1 ? 0 : (t == 2 ? 1 : 2);
            m_rowStyleSet[rowType] = true;
            break;
        }
        case 171:
            ++cellIndex;
            rowType = -1;
            merged = false;
            taken = 0;
            // A merged cell that gives its rows (176) without its columns (175) counts as one
            // column wide.
            m_readCol = 1;
            break;
        case 173: if (cl) merged = rb.resval.rint != 0; break;
        case 175:
            if (cl) m_readCol = rb.resval.rlong;
            break;
        case 176:
            // The first cell of a merged range names how many columns (175) and rows (176) it
            // spans; a cell of one row and one column merges nothing.
            if (cl && merged && cols > 0) {
                // With 4 columns, cell 6 lies at row 1, column 2; spans of 2 columns and 1 row
                // then merge row 1, columns 2 to 3. The sums below are made in 64 bits, so a huge
                // span from the file cannot wrap round and pass the range test.
                const long long r0 = cellIndex / cols, c0 = cellIndex % cols;
                const long long rowSpan = rb.resval.rlong, colSpan = m_readCol;
                if (rowSpan < 1 || colSpan < 1 || r0 + rowSpan > rows || c0 + colSpan > cols) {
                    filer->vtRefuse("a merged cell reaches outside the table or holds no cell");
                    return filer->filerStatus();
                }
                if (rowSpan > 1 || colSpan > 1)
                    m_merges.push_back({static_cast<int>(r0), static_cast<int>(r0 + rowSpan - 1), static_cast<int>(c0),
                                        static_cast<int>(c0 + colSpan - 1)});
            }
            break;
        case 1:
            // The test for the first group comes before the one for empty text, so an empty first
            // text still counts as the cell's and a later group 1 is not taken in its place.
            if (cl && first(1) && rb.resval.rstring && *rb.resval.rstring) own().text = rb.resval.rstring;
            break;
        case 64: if (cl && first(2) && rb.resval.rint >= 0) own().color = rb.resval.rint; break;
        case 7: {
            // In the head this goes on to the row type's style; in a cell, only for the first
            // group 7 of a cell within the table.
            if (inCells && !(cl && first(4))) break;
            AcDbObjectId id = vt::arx::TextStyleByName(filer->database(), rb.resval.rstring ? rb.resval.rstring : "");
            if (cl) {
                if (!id.isNull()) own().style = id;
            } else if (rowType >= 0) {
                m_rowStyles[rowType].textStyle = id;
            }
            break;
        }
        case 140:
            if (cl) {
                if (first(8)) own().height = rb.resval.rreal;
            } else if (!inCells && rowType >= 0) {
                m_rowStyles[rowType].textHeight = rb.resval.rreal;
            }
            break;
        case 62: if (!inCells && rowType >= 0) m_rowStyles[rowType].color.setColorIndex(static_cast<uint16_t>(rb.resval.rint)); break;
        case 170:
            if (!inCells && rowType >= 0 && validAlignment(rb.resval.rint)) {
                m_rowStyles[rowType].alignment = static_cast<AcDb::CellAlignment>(rb.resval.rint);
                // Set only for an alignment that was taken. Without it, alignment() goes on
                // showing the table style's, and dxfOutFields writes no group 170 for the row
                // type.
                m_alignmentSet[rowType] = true;
            }
            break;
        default: break;
        }
    }
    return Acad::eOk;
}

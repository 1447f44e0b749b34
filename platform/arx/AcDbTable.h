// AcDbTable.h: table styles and tables (rows, columns, cell texts, merged cells, colours,
// column widths, row heights, text styles, heights and cell alignment per row type).
//
// Read from a file, either keeps every group of its record and writes back those the program
// did not change as read (DxfKept.h); only the model's groups that differ from what it wrote
// when it was read take the file's places.
//
// Row types: kTitleRow 1, kHeaderRow 2, kDataRow 4 (a mask may name several). Row 0 is the title
// row, row 1 the header row, the rest are data rows. A table takes its style's values for every
// cell that was not set on its own. Extents: position is the table's top-left corner; the table
// extends the sum of the column widths along its direction (group 11, world x unless set) and
// the sum of the row heights downwards, at right angles to it in the world's xy plane.
//
// A table read from a file shows the anonymous block its groups name (2, 343: "*T..."), whose
// entities stand in the table's own coordinates (its top-left corner at the block's origin, its
// direction along the block's x axis), as every writer's tables do. So a transformation moves the
// position and turns the direction, and the block stays as it is; a copy (a deep clone) shows a
// block of its own, a copy of the original's under a new anonymous name.
#pragma once

#include <map>
#include <vector>

#include "platform/arx/AcDbEntity.h"

namespace AcDb {
enum RowType { kUnknownRow = 0, kTitleRow = 1, kHeaderRow = 2, kDataRow = 4, kAllRows = 7 };
enum CellAlignment {
    kTopLeft = 1, kTopCenter = 2, kTopRight = 3,
    kMiddleLeft = 4, kMiddleCenter = 5, kMiddleRight = 6,
    kBottomLeft = 7, kBottomCenter = 8, kBottomRight = 9
};
enum FlowDirection { kTtoB = 0, kBtoT = 1 };
} // namespace AcDb

namespace vt::arx {
struct RowTypeStyle {
    AcDbObjectId textStyle;
    double textHeight = 0.18;
    AcCmColor color;
    AcDb::CellAlignment alignment = AcDb::kTopLeft;
    bool backgroundNone = true;
};
} // namespace vt::arx

class AcDbTableStyle : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbTableStyle)
public:
    AcDbTableStyle();
    Acad::ErrorStatus getName(const ACHAR*& name) const { name = m_name.c_str(); return Acad::eOk; }
    Acad::ErrorStatus setName(const ACHAR* name);
    AcDb::FlowDirection flowDirection() const { return m_flow; }
    Acad::ErrorStatus setFlowDirection(AcDb::FlowDirection d);
    AcDbObjectId textStyle(AcDb::RowType rowType = AcDb::kDataRow) const { return row(rowType).textStyle; }
    Acad::ErrorStatus setTextStyle(const AcDbObjectId& id, int rowTypes = AcDb::kAllRows);
    double textHeight(AcDb::RowType rowType = AcDb::kDataRow) const { return row(rowType).textHeight; }
    Acad::ErrorStatus setTextHeight(double h, int rowTypes = AcDb::kAllRows);
    AcCmColor color(AcDb::RowType rowType = AcDb::kDataRow) const { return row(rowType).color; }
    Acad::ErrorStatus setColor(const AcCmColor& c, int rowTypes = AcDb::kAllRows);
    AcDb::CellAlignment alignment(AcDb::RowType rowType = AcDb::kDataRow) const { return row(rowType).alignment; }
    Acad::ErrorStatus setAlignment(AcDb::CellAlignment a, int rowTypes = AcDb::kAllRows);
    bool isBackgroundColorNone(AcDb::RowType rowType = AcDb::kDataRow) const { return row(rowType).backgroundNone; }
    Acad::ErrorStatus setBackgroundColorNone(bool none, int rowTypes = AcDb::kAllRows);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    // What dxfOutFields wrote when the style was read (null for one made here): see DxfKept.h.
    const vt::arx::KeptGroups* vtKeptBase() const { return m_readGroups.empty() ? nullptr : &m_readGroups; }

private:
    vt::arx::KeptGroups m_readGroups; // what dxfOutFields wrote when it was read, packed
    const vt::arx::RowTypeStyle& row(AcDb::RowType t) const;
    template <class F>
    Acad::ErrorStatus each(int rowTypes, F f);
    std::string m_name = "Standard";
    AcDb::FlowDirection m_flow = AcDb::kTtoB;
    vt::arx::RowTypeStyle m_rows[3];
};

class AcDbTable : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbTable)
public:
    AcDbTable();
    AcDbObjectId tableStyle() const { return m_style; }
    Acad::ErrorStatus setTableStyle(const AcDbObjectId& id);
    uint32_t numRows() const { return static_cast<uint32_t>(m_rowHeights.size()); }
    uint32_t numColumns() const { return static_cast<uint32_t>(m_colWidths.size()); }
    Acad::ErrorStatus setNumRows(int n);
    Acad::ErrorStatus setNumColumns(int n);
    AcGePoint3d position() const { return m_position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    // The direction of the table's rows (a unit vector in the world's xy plane).
    AcGeVector3d direction() const { return m_direction; }
    Acad::ErrorStatus setDirection(const AcGeVector3d& d);
    double columnWidth(int col) const;
    Acad::ErrorStatus setColumnWidth(int col, double w);
    Acad::ErrorStatus setColumnWidth(double w);
    double rowHeight(int row) const;
    Acad::ErrorStatus setRowHeight(int row, double h);
    Acad::ErrorStatus setRowHeight(double h);
    double width() const;
    double height() const;

    // Cell texts (heap copy from textString; the caller frees it with acutDelString).
    ACHAR* textString(int row, int col) const;
    const ACHAR* textStringConst(int row, int col) const;
    Acad::ErrorStatus setTextString(int row, int col, const ACHAR* text);
    Acad::ErrorStatus mergeCells(int minRow, int maxRow, int minCol, int maxCol);
    // The merged range that holds the cell; false when the cell is not merged.
    bool isMergedCell(int row, int col, int* minRow = nullptr, int* maxRow = nullptr, int* minCol = nullptr,
                      int* maxCol = nullptr) const;

    AcDb::RowType rowType(int row) const;
    AcCmColor contentColor(AcDb::RowType rowType) const;
    AcCmColor contentColor(int row, int col) const;
    Acad::ErrorStatus setContentColor(int row, int col, const AcCmColor& c);
    Acad::ErrorStatus setContentColor(const AcCmColor& c, int rowTypes);
    AcDbObjectId textStyle(AcDb::RowType rowType) const;
    AcDbObjectId textStyle(int row, int col) const;
    Acad::ErrorStatus setTextStyle(const AcDbObjectId& id, int rowTypes);
    Acad::ErrorStatus setTextStyle(int row, int col, const AcDbObjectId& id);
    double textHeight(AcDb::RowType rowType) const;
    double textHeight(int row, int col) const;
    Acad::ErrorStatus setTextHeight(double h, int rowTypes);
    Acad::ErrorStatus setTextHeight(int row, int col, double h);
    // The cell alignment of a row type: the table's own when it set one for that row type,
    // else its style's (top left without a style).
    AcDb::CellAlignment alignment(AcDb::RowType rowType) const;
    Acad::ErrorStatus setAlignment(AcDb::CellAlignment a, int rowTypes);

    // Lays the table out again (nothing else to compute in this stand-in).
    Acad::ErrorStatus generateLayout();
    Acad::ErrorStatus recomputeTableBlock(bool forceUpdate = true);

    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    // Moves and turns the table in the world's xy plane (its position and direction). A table
    // is laid out along its direction at right angles in that plane, at its sizes: a matrix that
    // would scale, mirror or lean it, or turn it out of that plane, is refused, the table as it
    // was (eCannotScaleNonUniformly for one that does not keep shapes, else eNotApplicable).
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // Whether the matrix only moves and turns the table in the world's xy plane.
    static bool vtCarries(const AcGeMatrix3d& xform);
    // The block the table's groups name (its block record, 343, else the block of its name, 2);
    // null for a table made here, which names none.
    AcDbObjectId vtBlock() const;
    // Gives `copy`, this table's deep clone into db (map: the clone's), a block of its own: a
    // copy of the block this table names under a new anonymous name, which the copy's groups
    // name; the map takes the block to its copy, so that the copy's handle of it follows.
    void vtCopyBlock(AcDbTable& copy, AcDbDatabase* db, AcDbIdMapping& map) const;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    // Read from a file, a table keeps its record's groups; a save writes those the program did
    // not change as read (what dxfOutFields wrote when it was first opened for write, as every
    // object's: AcDbObject::vtReadBase), and merges its cells cell by cell (each cell of part
    // "AcDbTable" begins with group 171, vtKeptItemCode) while the table keeps its size. See
    // DxfKept.h.
    static int vtKeptItemCode(const std::string& subclass) { return subclass == "AcDbTable" ? 171 : 0; }
    // Whether rows or columns were added or removed since the table was read from a file; then
    // each cell's place as read (its row and column as read, in row order of the table as
    // read), or vtAddedCell for a cell of a row or column added since: a save merges each
    // cell with the file's cell of that place.
    bool vtResized() const { return m_resized; }
    static constexpr size_t vtAddedCell = SIZE_MAX;
    size_t vtReadCell(size_t index) const;

protected:
    void vtReadGroup(const resbuf& rb) override;

private:
    struct Cell {
        std::string text;
        int color = -1;        // -1: from the row type
        AcDbObjectId style;    // null: from the row type
        double height = -1;    // -1: from the row type
    };
    struct Merge {
        int r0, r1, c0, c1;
    };
    const Cell* cell(int row, int col) const;
    Cell* cell(int row, int col);
    // The cell of a place in row order, given values of its own where it had none.
    Cell& cellAt(size_t index);
    bool inRange(int row, int col) const { return row >= 0 && col >= 0 && row < (int)numRows() && col < (int)numColumns(); }
    const vt::arx::RowTypeStyle* styleRow(AcDb::RowType t) const;
    // The row types of the mask take values of their own, starting from what they showed so
    // far (the style's), then `f` changes them; every row type's value is kept in the file.
    template <class F>
    Acad::ErrorStatus setOwnRows(int rowTypes, F f);
    int rowIndex(AcDb::RowType t) const { return t == AcDb::kTitleRow ? 0 : (t == AcDb::kHeaderRow ? 1 : 2); }

    AcDbObjectId m_style;
    AcGePoint3d m_position;
    AcGeVector3d m_direction{1, 0, 0};
    std::vector<double> m_colWidths, m_rowHeights;
    // The cells in row order, each as the place of its values in m_cellValues plus one, or 0
    // for a cell of no values of its own (most of a table read are): a table's memory stays in
    // proportion to what its file describes, whatever its size.
    std::vector<uint32_t> m_cellAt;
    std::vector<Cell> m_cellValues;
    std::vector<Merge> m_merges;
    vt::arx::RowTypeStyle m_rowStyles[3];
    bool m_rowStyleSet[3] = {false, false, false};
    // Whether a row type set its own alignment: a drawing saved before tables kept their
    // alignment holds row types set without one, and those take the style's.
    bool m_alignmentSet[3] = {false, false, false};
    int m_readCol = 0;
    // Once resized (m_resized), the row and column as read of each row and column, -1 for one
    // added since; m_columnsRead, how many columns the table had as read.
    void trackResize();
    bool m_resized = false;
    std::vector<int32_t> m_readRows, m_readColumns;
    size_t m_columnsRead = 0;
};

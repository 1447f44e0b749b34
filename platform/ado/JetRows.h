// JetRows.h: a table's rows kept column by column in a compact form, and the values and cells
// read from them.
//
// A cell costs about what it costs in a Jet file: a yes/no cell one bit, a number the width of
// its kind, a text its UTF-8 bytes in one buffer of its column and a 4-byte end. A NULL costs
// one bit and nothing else: a column keeps its values one after the other, without a place for
// its NULLs, and a bit a row says which rows are NULL (only in a column that holds both NULLs
// and values; a column of nothing but NULLs keeps no bits at all). A row's value is found by
// counting the values before it (a count kept every 512 rows, and the bits after it). Rows
// shorter than their table, which a Jet file may hold, would otherwise cost a number column's
// full width for every missing cell. A JetValue per cell (56 bytes, most of it an empty
// text) would make a table of yes/no columns cost over 400 times its file. A column whose
// cells are of more than one kind (only a table built by hand can be one) keeps JetValues.
// Rows are read as JetValues (copied out) or as JetCells (seen in place, no copy).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vt::ado {

// One value of a cell or an expression.
struct JetValue {
    enum Kind { Null, Bool, I2, I4, R8, Text };
    Kind kind = Null;
    int64_t i = 0; // Bool (-1 or 0), I2, I4
    double d = 0;  // R8
    std::string s; // Text, UTF-8

    static JetValue MakeNull() { return {}; }
    static JetValue MakeBool(bool b) { JetValue v; v.kind = Bool; v.i = b ? -1 : 0; return v; }
    static JetValue MakeI2(int64_t x) { JetValue v; v.kind = I2; v.i = x; return v; }
    static JetValue MakeI4(int64_t x) { JetValue v; v.kind = I4; v.i = x; return v; }
    static JetValue MakeR8(double x) { JetValue v; v.kind = R8; v.d = x; return v; }
    static JetValue MakeText(std::string t) { JetValue v; v.kind = Text; v.s = std::move(t); return v; }
    bool IsNumber() const { return kind == Bool || kind == I2 || kind == I4 || kind == R8; }
    double Number() const { return kind == R8 ? d : static_cast<double>(i); }
};

// A cell seen in place: a text's bytes stay in its column (or in the JetValue it was made
// from) and are valid while that lives.
struct JetCell {
    JetValue::Kind kind = JetValue::Null;
    int64_t i = 0;
    double d = 0;
    std::string_view s;

    static JetCell Of(const JetValue& v) { return {v.kind, v.i, v.d, v.s}; }
    JetValue Value() const;
    bool IsNumber() const { return kind == JetValue::Bool || kind == JetValue::I2 || kind == JetValue::I4 || kind == JetValue::R8; }
    double Number() const { return kind == JetValue::R8 ? d : static_cast<double>(i); }
};

// One column's cells, in row order.
class JetColumnCells {
public:
    void Push(const JetValue& v) { Push(JetCell::Of(v)); }
    void Push(const JetCell& v); // a text's bytes are copied in
    JetCell At(size_t row) const;
    size_t Size() const { return size_; }
    // The bytes the column holds (its buffers' capacities).
    size_t Bytes() const;
    // Gives back what its buffers reserved beyond their cells.
    void Shrink();

private:
    bool Fits(const JetCell& v) const;
    void Append(const JetCell& v); // a value of the column's kind, after the values before it
    void ToMixed();
    void KeepNullBits();            // starts the bits and counts of a column that holds both
    void CountBlocks();             // a count for every block of rows begun so far
    size_t ValueIndex(size_t row) const; // where a row that is not NULL keeps its value

    static const size_t kBlock = 512; // rows a count covers

    JetValue::Kind kind_ = JetValue::Null; // the kind of its values; Null while it holds none
    bool mixed_ = false;
    size_t size_ = 0;
    size_t values_count_ = 0;      // the cells that are not NULL
    std::vector<uint64_t> nulls_;  // a bit a row, set for NULL, kept once the column holds both
    std::vector<uint64_t> counts_; // with nulls_: the values before each block of kBlock rows
    std::vector<uint64_t> bits_;   // Bool, a bit a value
    std::vector<int16_t> i2_;
    std::vector<int32_t> i4_;
    std::vector<double> r8_;
    std::string text_;             // Text: every value's bytes, one after the other
    std::vector<uint32_t> ends_;   // Text: where each value's bytes end in text_
    std::vector<JetValue> values_; // a column of mixed kinds: a JetValue a row, NULLs too
};

// The rows of a table. Read like a vector of rows of JetValues (rows[r][c]), filled a row at
// a time (push_back, or assigned a list of rows); a row shorter than the widest is taken as
// ending in NULLs.
class JetRows {
public:
    class Row {
    public:
        Row(const JetRows& rows, size_t row) : rows_(rows), row_(row) {}
        size_t size() const { return rows_.Width(); }
        JetValue operator[](size_t column) const { return rows_.Cell(row_, column).Value(); }
        operator std::vector<JetValue>() const;

    private:
        const JetRows& rows_;
        size_t row_;
    };

    JetRows() = default;
    JetRows& operator=(std::initializer_list<std::vector<JetValue>> rows);

    void push_back(const std::vector<JetValue>& row);
    // A row of cells seen in place (a text's bytes are copied in): no JetValue a cell.
    void push_back(const std::vector<JetCell>& row);
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Row operator[](size_t row) const { return Row(*this, row); }

    size_t Width() const { return columns_.size(); }
    JetCell Cell(size_t row, size_t column) const { return columns_[column].At(row); }
    // Sets the number of columns of rows still to come (a table read from a file: its rows
    // have as many cells as it has columns, also when it has no rows).
    void SetWidth(size_t columns);
    size_t Bytes() const;
    void Shrink();

private:
    std::vector<JetColumnCells> columns_;
    size_t size_ = 0;
};

} // namespace vt::ado

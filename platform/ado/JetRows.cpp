// JetRows.cpp: the compact column store of a table's rows (see JetRows.h).
#include "platform/ado/JetRows.h"

#include <bit>
#include <limits>

namespace vt::ado {

namespace {

// A bit past the end of the vector reads as 0. SetBit grows the vector only when it sets a bit, so
// trailing false values or non-NULL rows may have no word at all.
bool BitAt(const std::vector<uint64_t>& bits, size_t i)
{
    return i / 64 < bits.size() && ((bits[i / 64] >> (i % 64)) & 1u) != 0;
}

void SetBit(std::vector<uint64_t>& bits, size_t i)
{
    if (bits.size() <= i / 64)
        bits.resize(i / 64 + 1, 0);
    bits[i / 64] |= uint64_t{1} << (i % 64);
}

} // namespace

// The text is copied into the result, so the value outlives the column the cell looks into.
JetValue JetCell::Value() const
{
    JetValue v;
    v.kind = kind;
    v.i = i;
    v.d = d;
    if (kind == JetValue::Text)
        v.s.assign(s.data(), s.size());
    return v;
}

// Says whether the value survives being narrowed to the column's storage; Push turns the column to
// mixed when it does not. A Bool must be exactly 0 or -1, since its single bit is read back as one
// of those. A text must leave the column's total bytes within a 32-bit end.
bool JetColumnCells::Fits(const JetCell& v) const
{
    switch (v.kind) {
    case JetValue::Bool: return v.i == 0 || v.i == -1;
    case JetValue::I2: return v.i >= std::numeric_limits<int16_t>::min() && v.i <= std::numeric_limits<int16_t>::max();
    case JetValue::I4: return v.i >= std::numeric_limits<int32_t>::min() && v.i <= std::numeric_limits<int32_t>::max();
    case JetValue::Text: return text_.size() + v.s.size() <= std::numeric_limits<uint32_t>::max();
    default: return true;
    }
}

void JetColumnCells::Append(const JetCell& v)
{
    switch (kind_) {
    case JetValue::Bool:
        // A false value sets no bit but still takes a position, through values_count_ below.
        if (v.i != 0)
            SetBit(bits_, values_count_);
        break;
    case JetValue::I2: i2_.push_back(static_cast<int16_t>(v.i)); break;
    case JetValue::I4: i4_.push_back(static_cast<int32_t>(v.i)); break;
    case JetValue::R8: r8_.push_back(v.d); break;
    case JetValue::Text:
        text_ += v.s;
        // An empty text repeats the previous end: "ab", "", "c" give ends 2, 2, 3.
        ends_.push_back(static_cast<uint32_t>(text_.size()));
        break;
    case JetValue::Null: break;
    }
    ++values_count_;
}

// Rebuilds the column as one JetValue a row. The cells are read through At before the reset, which
// clears the kind, bits and buffers they are decoded from; size_ is then restored from the copied
// rows.
void JetColumnCells::ToMixed()
{
    std::vector<JetValue> values;
    values.reserve(size_ + 1);
    for (size_t r = 0; r < size_; ++r)
        values.push_back(At(r).Value());
    *this = JetColumnCells();
    values_ = std::move(values);
    size_ = values_.size();
    mixed_ = true;
}

// The leading 0 is the number of values before block 0. CountBlocks then catches up on the whole
// blocks already stored.
void JetColumnCells::KeepNullBits()
{
    counts_.assign(1, 0);
    CountBlocks();
}

void JetColumnCells::CountBlocks()
{
    // Called before row size_ is added: every block before the one it falls in is whole.
    while (counts_.size() <= size_ / kBlock) {
        // The last whole block not yet counted. With 12 NULLs in rows 0 to 511, counts_[1] becomes
        // 500.
        const size_t block = counts_.size() - 1;
        size_t nulls = 0;
        for (size_t w = block * (kBlock / 64); w < (block + 1) * (kBlock / 64) && w < nulls_.size(); ++w)
            nulls += static_cast<size_t>(std::popcount(nulls_[w]));
        counts_.push_back(counts_.back() + kBlock - nulls);
    }
}

// The row must not be NULL. For row 600 this takes counts_[1], adds the values in word 8 (rows 512
// to 575), then those among the low 24 bits of word 9 (rows 576 to 599).
size_t JetColumnCells::ValueIndex(size_t row) const
{
    if (counts_.empty())
        return row; // no NULL among the values
    auto word = [&](size_t w) { return w < nulls_.size() ? nulls_[w] : uint64_t{0}; };
    const size_t block = row / kBlock;
    size_t index = counts_[block];
    for (size_t w = block * (kBlock / 64); w < row / 64; ++w)
        index += 64 - static_cast<size_t>(std::popcount(word(w)));
    const unsigned below = static_cast<unsigned>(row % 64);
    if (below > 0)
        index += below - static_cast<size_t>(std::popcount(word(row / 64) & ((uint64_t{1} << below) - 1)));
    return index;
}

void JetColumnCells::Push(const JetCell& v)
{
    // A NULL fits a column of any kind, so it does not force the mixed form. The check comes
    // before anything is stored, so ToMixed sees complete rows only.
    if (!mixed_ && v.kind != JetValue::Null && ((kind_ != JetValue::Null && v.kind != kind_) || !Fits(v)))
        ToMixed();
    if (mixed_) {
        values_.push_back(v.Value());
        ++size_;
        return;
    }
    if (v.kind == JetValue::Null) {
        // A column of nothing but NULLs keeps no bits; one with values keeps a bit a row
        // from its first NULL on (the rows before it being values).
        if (kind_ != JetValue::Null) {
            // The earlier rows need no bits written, because missing bits read as not NULL.
            if (counts_.empty())
                KeepNullBits();
            else
                CountBlocks();
            SetBit(nulls_, size_);
        }
        ++size_;
        return;
    }
    if (kind_ == JetValue::Null) {
        // The first value: the rows before it were all NULL.
        kind_ = v.kind;
        if (size_ > 0) {
            // Marks exactly the existing rows as NULL: 70 rows give one full word and a second
            // with its low 6 bits set. The bits above must stay clear, because pushing a value
            // later does not clear its row's bit.
            nulls_.assign((size_ + 63) / 64, ~uint64_t{0});
            if (size_ % 64 != 0)
                nulls_.back() = (uint64_t{1} << (size_ % 64)) - 1;
            KeepNullBits();
        }
    } else if (!counts_.empty()) {
        // Has to run for values as well as NULLs, or ValueIndex would read past counts_ once a new
        // block of 512 rows begins.
        CountBlocks();
    }
    Append(v);
    ++size_;
}

JetCell JetColumnCells::At(size_t row) const
{
    if (mixed_)
        return JetCell::Of(values_[row]);
    JetCell c;
    // The default cell is already NULL. This test must precede ValueIndex, whose answer for a NULL
    // row is the position of the next value.
    if (kind_ == JetValue::Null || (!counts_.empty() && BitAt(nulls_, row)))
        return c;
    const size_t at = ValueIndex(row);
    c.kind = kind_;
    switch (kind_) {
    case JetValue::Bool: c.i = BitAt(bits_, at) ? -1 : 0; break;
    case JetValue::I2: c.i = i2_[at]; break;
    case JetValue::I4: c.i = i4_[at]; break;
    case JetValue::R8: c.d = r8_[at]; break;
    case JetValue::Text: {
        const size_t begin = at == 0 ? 0 : ends_[at - 1];
        // The view points into text_, so a later Push or Shrink that moves the buffer invalidates
        // it.
        c.s = std::string_view(text_).substr(begin, ends_[at] - begin);
        break;
    }
    case JetValue::Null: break;
    }
    return c;
}

// Counts heap buffers only; the object itself is counted by JetRows::Bytes. A string no larger
// than an empty string's capacity keeps its bytes inside the object, and a larger one adds a byte
// for its terminator.
size_t JetColumnCells::Bytes() const
{
    size_t n = (nulls_.capacity() + counts_.capacity() + bits_.capacity()) * sizeof(uint64_t) + i2_.capacity() * sizeof(int16_t) +
               i4_.capacity() * sizeof(int32_t) + r8_.capacity() * sizeof(double) + ends_.capacity() * sizeof(uint32_t) +
               values_.capacity() * sizeof(JetValue);
    if (text_.capacity() > std::string().capacity())
        n += text_.capacity() + 1;
    for (const JetValue& v : values_)
        if (v.s.capacity() > std::string().capacity())
            n += v.s.capacity() + 1;
    return n;
}

void JetColumnCells::Shrink()
{
    nulls_.shrink_to_fit();
    counts_.shrink_to_fit();
    bits_.shrink_to_fit();
    i2_.shrink_to_fit();
    i4_.shrink_to_fit();
    r8_.shrink_to_fit();
    text_.shrink_to_fit();
    ends_.shrink_to_fit();
    values_.shrink_to_fit();
}

JetRows::Row::operator std::vector<JetValue>() const
{
    std::vector<JetValue> row;
    row.reserve(size());
    for (size_t c = 0; c < size(); ++c)
        row.push_back((*this)[c]);
    return row;
}

JetRows& JetRows::operator=(std::initializer_list<std::vector<JetValue>> rows)
{
    *this = JetRows();
    for (const std::vector<JetValue>& row : rows)
        push_back(row);
    return *this;
}

// Only widens. A new column is filled with a NULL for each existing row, so that every column
// holds size_ cells and Cell can use one row number for all of them.
void JetRows::SetWidth(size_t columns)
{
    while (columns_.size() < columns) {
        JetColumnCells added;
        for (size_t r = 0; r < size_; ++r)
            added.Push(JetValue());
        columns_.push_back(std::move(added));
    }
}

void JetRows::push_back(const std::vector<JetValue>& row)
{
    // Must come before size_ grows, since the new row's own cell is pushed below. A third row
    // wider than the first two gives them NULLs in the added columns.
    SetWidth(row.size());
    for (size_t c = 0; c < columns_.size(); ++c)
        columns_[c].Push(c < row.size() ? row[c] : JetValue());
    ++size_;
}

void JetRows::push_back(const std::vector<JetCell>& row)
{
    SetWidth(row.size());
    for (size_t c = 0; c < columns_.size(); ++c)
        columns_[c].Push(c < row.size() ? row[c] : JetCell());
    ++size_;
}

size_t JetRows::Bytes() const
{
    // Uses capacity, so slots reserved for columns not yet added are charged too.
    size_t n = columns_.capacity() * sizeof(JetColumnCells);
    for (const JetColumnCells& c : columns_)
        n += c.Bytes();
    return n;
}

void JetRows::Shrink()
{
    for (JetColumnCells& c : columns_)
        c.Shrink();
}

} // namespace vt::ado

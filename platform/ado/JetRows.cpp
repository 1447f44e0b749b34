// JetRows.cpp: the compact column store of a table's rows (see JetRows.h).
#include "platform/ado/JetRows.h"

#include <limits>

namespace vt::ado {

namespace {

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

bool JetColumnCells::Fits(const JetValue& v) const
{
    switch (v.kind) {
    case JetValue::Bool: return v.i == 0 || v.i == -1;
    case JetValue::I2: return v.i >= std::numeric_limits<int16_t>::min() && v.i <= std::numeric_limits<int16_t>::max();
    case JetValue::I4: return v.i >= std::numeric_limits<int32_t>::min() && v.i <= std::numeric_limits<int32_t>::max();
    case JetValue::Text: return text_.size() + v.s.size() <= std::numeric_limits<uint32_t>::max();
    default: return true;
    }
}

void JetColumnCells::Append(const JetValue& v)
{
    const bool null = v.kind == JetValue::Null;
    switch (kind_) {
    case JetValue::Bool:
        if (!null && v.i != 0)
            SetBit(bits_, size_);
        break;
    case JetValue::I2: i2_.push_back(null ? int16_t{0} : static_cast<int16_t>(v.i)); break;
    case JetValue::I4: i4_.push_back(null ? 0 : static_cast<int32_t>(v.i)); break;
    case JetValue::R8: r8_.push_back(null ? 0.0 : v.d); break;
    case JetValue::Text:
        if (!null)
            text_ += v.s;
        ends_.push_back(static_cast<uint32_t>(text_.size()));
        break;
    case JetValue::Null: break;
    }
}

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

void JetColumnCells::Push(const JetValue& v)
{
    if (!mixed_ && v.kind != JetValue::Null && ((kind_ != JetValue::Null && v.kind != kind_) || !Fits(v)))
        ToMixed();
    if (mixed_) {
        values_.push_back(v);
        ++size_;
        return;
    }
    if (v.kind == JetValue::Null) {
        SetBit(nulls_, size_);
    } else if (kind_ == JetValue::Null) {
        // The first value: the rows before it were all NULL and get their placeholders.
        kind_ = v.kind;
        const size_t rows = size_;
        for (size_ = 0; size_ < rows; ++size_)
            Append(JetValue());
    }
    Append(v);
    ++size_;
}

JetCell JetColumnCells::At(size_t row) const
{
    if (mixed_)
        return JetCell::Of(values_[row]);
    JetCell c;
    if (BitAt(nulls_, row))
        return c;
    c.kind = kind_;
    switch (kind_) {
    case JetValue::Bool: c.i = BitAt(bits_, row) ? -1 : 0; break;
    case JetValue::I2: c.i = i2_[row]; break;
    case JetValue::I4: c.i = i4_[row]; break;
    case JetValue::R8: c.d = r8_[row]; break;
    case JetValue::Text: {
        const size_t begin = row == 0 ? 0 : ends_[row - 1];
        c.s = std::string_view(text_).substr(begin, ends_[row] - begin);
        break;
    }
    case JetValue::Null: break;
    }
    return c;
}

size_t JetColumnCells::Bytes() const
{
    size_t n = (nulls_.capacity() + bits_.capacity()) * sizeof(uint64_t) + i2_.capacity() * sizeof(int16_t) +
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
    SetWidth(row.size());
    for (size_t c = 0; c < columns_.size(); ++c)
        columns_[c].Push(c < row.size() ? row[c] : JetValue());
    ++size_;
}

size_t JetRows::Bytes() const
{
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

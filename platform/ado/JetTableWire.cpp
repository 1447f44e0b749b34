// JetTableWire.cpp: writing and strictly reading the tables' stream (see JetTableWire.h).
#include "platform/ado/JetTableWire.h"

#include <cstring>

namespace vt::ado {

namespace {

// Turns tables into one flat byte string and back again, and does the same for the requests that
// ask for them. Writing only appends to the caller's string: a begin mark, a header for each table
// followed by its rows, then an end record. Reading walks the bytes once with a Cursor, checks
// each cell through ReadValue against the column kinds from the last table header, and gives up at
// the first mismatch. Rows carry no width or kinds of their own, so a row makes sense only after
// its table's header.
const char kMagic[4] = {'V', 'T', 'J', '1'};
// Far above what a Jet file holds (255 columns a table, a few thousand tables); a stream past
// them is not one the reading process wrote.
const uint32_t kMaxColumns = 256;
const uint32_t kMaxTables = 1u << 16;

// These numbers are written into the stream, so reordering them breaks writer and reader together;
// each must fit in 4 bits.
enum Tag : uint8_t { TagNull, TagFalse, TagTrue, TagI2, TagI4, TagR8, TagText };

void PutU32(std::string& out, uint32_t v)
{
    // Low byte first by shifting, whatever the host's byte order: 258 goes out as 02 01 00 00.
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    out.append(b, 4);
}

void PutText(std::string& out, const std::string& s)
{
    PutU32(out, static_cast<uint32_t>(s.size()));
    out += s;
}

// Holds bare pointers into the string it was given, which must outlive it and stay unchanged.
// After a failed read the position may lie past a length already taken, so the caller has to stop
// there.
class Cursor {
public:
    explicit Cursor(const std::string& b) : p_(b.data()), end_(b.data() + b.size()) {}
    bool Done() const { return p_ == end_; }
    bool Byte(uint8_t& v)
    {
        if (p_ == end_)
            return false;
        v = static_cast<uint8_t>(*p_++);
        return true;
    }
    bool Bytes(void* to, size_t n)
    {
        // Comparing against the bytes left, rather than forming p_ + n, keeps a huge length from
        // running the pointer out of range.
        if (static_cast<size_t>(end_ - p_) < n)
            return false;
        // A row of a table without columns asks for 0 bytes with a possibly null target, which
        // memcpy must not be given.
        if (n == 0)
            return true;
        std::memcpy(to, p_, n);
        p_ += n;
        return true;
    }
    bool U32(uint32_t& v)
    {
        unsigned char b[4];
        if (!Bytes(b, 4))
            return false;
        // Each byte is widened to 32 bits unsigned before its shift, so a top byte of 0x80 or more
        // does not shift into a sign bit.
        v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
            (static_cast<uint32_t>(b[3]) << 24);
        return true;
    }
    bool Text(std::string& s)
    {
        uint32_t n = 0;
        if (!U32(n) || static_cast<size_t>(end_ - p_) < n)
            return false;
        s.assign(p_, n);
        p_ += n;
        return true;
    }
    // A text seen in the stream (valid while the stream lives).
    bool Text(std::string_view& s)
    {
        uint32_t n = 0;
        if (!U32(n) || static_cast<size_t>(end_ - p_) < n)
            return false;
        s = std::string_view(p_, n);
        p_ += n;
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

bool ReadValue(Cursor& c, uint8_t tag, JetValue::Kind column, JetCell& v)
{
    // Yes/no columns are never NULL (Jet keeps them in the null mask); other columns hold
    // NULL or a value of their own kind.
    switch (tag) {
    case TagNull:
        if (column == JetValue::Bool)
            return false;
        // The cell is reused from row to row, so a NULL has to overwrite what the previous row
        // left in it.
        v = JetCell();
        return true;
    case TagFalse:
    case TagTrue:
        if (column != JetValue::Bool)
            return false;
        // True comes back as -1, the value of VARIANT_TRUE, whatever nonzero number the writer was
        // given.
        v = JetCell{JetValue::Bool, tag == TagTrue ? -1 : 0, 0, {}};
        return true;
    case TagI2: {
        int16_t x = 0;
        if (column != JetValue::I2 || !c.Bytes(&x, 2))
            return false;
        v = JetCell{JetValue::I2, x, 0, {}};
        return true;
    }
    case TagI4: {
        int32_t x = 0;
        if (column != JetValue::I4 || !c.Bytes(&x, 4))
            return false;
        v = JetCell{JetValue::I4, x, 0, {}};
        return true;
    }
    case TagR8: {
        double x = 0;
        if (column != JetValue::R8 || !c.Bytes(&x, 8))
            return false;
        v = JetCell{JetValue::R8, 0, x, {}};
        return true;
    }
    case TagText:
        if (column != JetValue::Text)
            return false;
        v.kind = JetValue::Text;
        return c.Text(v.s);
    default:
        return false;
    }
}

} // namespace

void JetWireBegin(std::string& out)
{
    // The array has no terminating NUL, so its length must be given.
    out.append(kMagic, 4);
}

void JetWireTable(std::string& out, const std::string& name, const std::vector<JetColumnInfo>& columns)
{
    out += 'T';
    PutText(out, name);
    PutU32(out, static_cast<uint32_t>(columns.size()));
    for (const JetColumnInfo& c : columns) {
        // The kind goes out as its raw enum number, which makes the values of JetValue::Kind part
        // of the stream's form.
        out += static_cast<char>(c.kind);
        PutText(out, c.name);
    }
}

JetWireRowWriter::JetWireRowWriter(std::string& out, size_t cells) : out_(out)
{
    out_ += 'R';
    // An offset and not a pointer, since the values appended later can reallocate the string.
    tags_ = out_.size();
    // Room for all tags is set aside ahead of the values, rounded up: 5 cells take 3 bytes. The
    // zero fill matters, because Tag only ORs bits in.
    out_.append((cells + 1) / 2, '\0');
}

// An I2 cell (3) followed by a text cell (6) gives first 0x03, then 0x63 in the same byte.
void JetWireRowWriter::Tag(uint8_t tag)
{
    // The cells' tags two to a byte, the first in the low half.
    out_[tags_ + cell_ / 2] = static_cast<char>(static_cast<uint8_t>(out_[tags_ + cell_ / 2]) | (tag << (4 * (cell_ % 2))));
    ++cell_;
}

void JetWireRowWriter::Null()
{
    // The tag is 0 and changes no bits, but the call still moves on to the next cell; skipping it
    // would shift every later tag.
    Tag(TagNull);
}

void JetWireRowWriter::Bool(bool b)
{
    Tag(b ? TagTrue : TagFalse);
}

void JetWireRowWriter::I2(int16_t x)
{
    Tag(TagI2);
    out_.append(reinterpret_cast<const char*>(&x), 2);
}

void JetWireRowWriter::I4(int32_t x)
{
    Tag(TagI4);
    out_.append(reinterpret_cast<const char*>(&x), 4);
}

void JetWireRowWriter::R8(double x)
{
    Tag(TagR8);
    out_.append(reinterpret_cast<const char*>(&x), 8);
}

void JetWireRowWriter::Text(std::string_view s)
{
    Tag(TagText);
    PutU32(out_, static_cast<uint32_t>(s.size()));
    out_.append(s.data(), s.size());
}

// The row must have as many values as the table's header has columns, or the reader loses its
// place.
void JetWireRow(std::string& out, const std::vector<JetValue>& row)
{
    JetWireRowWriter w(out, row.size());
    for (const JetValue& v : row) {
        switch (v.kind) {
        case JetValue::Null: w.Null(); break;
        case JetValue::Bool: w.Bool(v.i != 0); break;
        case JetValue::I2: w.I2(static_cast<int16_t>(v.i)); break;
        case JetValue::I4: w.I4(static_cast<int32_t>(v.i)); break;
        case JetValue::R8: w.R8(v.d); break;
        case JetValue::Text: w.Text(v.s); break;
        }
    }
}

void JetWireEnd(std::string& out, uint32_t tables)
{
    out += 'Z';
    PutU32(out, tables);
}

std::string JetWireRequest(const JetTableRequest& request)
{
    std::string out = "Q";
    // The count covers the table name and the mode as well: two named columns give 4, "all" gives
    // 2.
    PutU32(out, static_cast<uint32_t>(2 + (request.allColumns ? 0 : request.columns.size())));
    PutText(out, request.table);
    PutText(out, request.allColumns ? "all" : "some");
    if (!request.allColumns)
        for (const std::string& c : request.columns)
            PutText(out, c);
    return out;
}

// When this fails with `ended` unset, the pipe may stand in the middle of a request, so the next
// byte need not begin a new one.
bool JetWireReadRequest(const std::function<bool(void*, size_t)>& next, JetTableRequest& request, bool& ended)
{
    // A pipe cannot tell how many bytes are left, so a fixed limit bounds the allocation made
    // before a text arrives.
    const uint32_t kMaxText = 1u << 16;
    ended = false;
    request = JetTableRequest();
    char tag = 0;
    if (!next(&tag, 1)) {
        ended = true;
        return false;
    }
    auto u32 = [&](uint32_t& v) {
        unsigned char b[4];
        if (!next(b, 4))
            return false;
        v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
            (static_cast<uint32_t>(b[3]) << 24);
        return true;
    };
    auto text = [&](std::string& s) {
        uint32_t n = 0;
        if (!u32(n) || n > kMaxText)
            return false;
        s.resize(n);
        return n == 0 || next(s.data(), n);
    };
    uint32_t count = 0;
    std::string mode;
    // The order of the tests is the order of reading: count, table name, mode. "some" with a count
    // of 2 passes and names no columns.
    if (tag != 'Q' || !u32(count) || count < 2 || count > 2 + kMaxColumns || !text(request.table) || !text(mode) ||
        (mode != "all" && mode != "some") || (mode == "all" && count != 2))
        return false;
    request.allColumns = mode == "all";
    // Starts at 2 because the table name and the mode are already read.
    for (uint32_t i = 2; i < count; ++i) {
        std::string column;
        if (!text(column))
            return false;
        request.columns.push_back(std::move(column));
    }
    return true;
}

// Tables gather in a local list and reach the caller only once the end record has been checked, so
// a stream damaged halfway hands over nothing.
bool JetWireRead(const std::string& bytes, std::vector<std::shared_ptr<JetTableData>>& tables, std::string& why)
{
    tables.clear();
    std::vector<std::shared_ptr<JetTableData>> read;
    auto fail = [&](const char* what) {
        why = what;
        return false;
    };
    Cursor c(bytes);
    std::vector<JetCell> row; // its texts seen in the stream, copied once into the table
    char magic[4];
    if (!c.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0)
        return fail("the stream does not start as a table stream");
    for (;;) {
        uint8_t record = 0;
        if (!c.Byte(record))
            return fail("the stream ends before its end record");
        if (record == 'T') {
            auto t = std::make_shared<JetTableData>();
            uint32_t n = 0;
            if (read.size() >= kMaxTables || !c.Text(t->name) || !c.U32(n) || n > kMaxColumns)
                return fail("a table's header is damaged");
            for (uint32_t i = 0; i < n; ++i) {
                uint8_t kind = 0;
                JetColumnInfo col;
                // No column may be declared as Null; the range test relies on Bool being the
                // lowest and Text the highest column kind.
                if (!c.Byte(kind) || kind < JetValue::Bool || kind > JetValue::Text || !c.Text(col.name))
                    return fail("a column's header is damaged");
                col.kind = static_cast<JetValue::Kind>(kind);
                t->columns.push_back(std::move(col));
            }
            // The width is set once the columns are complete and before any row is added.
            t->rows.SetWidth(t->columns.size());
            read.push_back(std::move(t));
        } else if (record == 'R') {
            // Without this check, read.back() below would be undefined on an empty list.
            if (read.empty())
                return fail("a row comes before its table");
            JetTableData& t = *read.back();
            const size_t n = t.columns.size();
            std::vector<uint8_t> tags((n + 1) / 2);
            // With an odd number of columns the last tag byte has an unused high half, which must
            // be zero: for 5 columns, that of the third byte.
            if (!c.Bytes(tags.data(), tags.size()) || (n % 2 == 1 && (tags.back() >> 4) != 0))
                return fail("a row is damaged");
            row.resize(n);
            // Undoes the writer's packing: column 3 takes the high half of tag byte 1.
            for (size_t i = 0; i < n; ++i)
                if (!ReadValue(c, static_cast<uint8_t>((tags[i / 2] >> (4 * (i % 2))) & 0x0F), t.columns[i].kind, row[i]))
                    return fail("a row is damaged");
            t.rows.push_back(row);
        } else if (record == 'Z') {
            uint32_t count = 0;
            // The table count must match the headers seen, and no byte may follow it.
            if (!c.U32(count) || count != read.size() || !c.Done())
                return fail("the stream's end record is damaged");
            for (const std::shared_ptr<JetTableData>& t : read)
                t->rows.Shrink();
            tables = std::move(read);
            return true;
        } else {
            return fail("the stream holds an unknown record");
        }
    }
}

} // namespace vt::ado

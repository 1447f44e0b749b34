// JetMdbReader.cpp: reading a Jet file's user tables' columns, or one table's rows, with
// libmdb into a table stream (see JetMdbReader.h). Runs only in the reading child.
//
// Values are taken from libmdb's row reader: texts and memos as the UTF-8 it converts them
// to, numbers from their stored bytes, yes/no from the row's null mask (where Jet keeps it).
// Which cells are NULL is read from the row itself, since libmdb's bound texts cannot tell a
// NULL from an empty text.
#include "platform/ado/JetMdbReader.h"

#include "platform/ado/JetTableWire.h"

#include <mdbtools.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::ado {

namespace {

enum Exit { Done = 0, CannotOpen = 3, Damaged = 4, CannotWrite = 5 };

JetValue::Kind KindOfColumn(int type)
{
    switch (type) {
    case MDB_BOOL: return JetValue::Bool;
    case MDB_BYTE:
    case MDB_INT: return JetValue::I2;
    case MDB_LONGINT: return JetValue::I4;
    case MDB_FLOAT:
    case MDB_DOUBLE: return JetValue::R8;
    default: return JetValue::Text;
    }
}

uint32_t U32At(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The page-usage map of a table, checked as libmdb does not: kind 0 is a start page and a
// bitmap of the pages after it, kind 1 a list of pages that each hold such a bitmap. Every
// page it names must lie inside the file.
bool UsageMapIsSane(const MdbTableDef* table, uint32_t pages)
{
    const unsigned char* map = table->usage_map;
    const size_t size = table->map_sz;
    if (!map || size < 5 || size > 8192)
        return false;
    if (map[0] == 0) {
        const uint32_t start = U32At(map + 1);
        if (start >= pages)
            return false;
        for (size_t i = 5; i < size; ++i)
            for (int bit = 0; bit < 8; ++bit)
                if ((map[i] >> bit) & 1) {
                    const uint64_t page = start + static_cast<uint64_t>(i - 5) * 8 + static_cast<unsigned>(bit);
                    if (page >= pages)
                        return false;
                }
        return true;
    }
    if (map[0] == 1) {
        for (size_t at = 1; at + 4 <= size; at += 4) {
            const uint32_t page = U32At(map + at);
            if (page >= pages)
                return false;
        }
        return true;
    }
    return false;
}

class Out {
public:
    explicit Out(int fd) : fd_(fd) {}
    std::string buffer;
    bool Flush(bool always)
    {
        if (!always && buffer.size() < (1u << 20))
            return true;
        const char* p = buffer.data();
        size_t left = buffer.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            left -= static_cast<size_t>(n);
        }
        buffer.clear();
        return true;
    }

private:
    int fd_;
};

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

bool Wanted(const JetTableRequest& request, const char* column)
{
    if (request.allColumns)
        return true;
    for (const std::string& name : request.columns)
        if (SameName(name, column))
            return true;
    return false;
}

// Sends one table's columns, and with a request its rows of the columns asked for; false when
// the table cannot be read.
bool SendTable(MdbHandle* mdb, MdbCatalogEntry* entry, uint32_t pages, const JetTableRequest* request, Out& out, bool& stopped)
{
    stopped = false;
    MdbTableDef* table = mdb_read_table(entry);
    if (!table)
        return false;
    struct Free {
        MdbTableDef* t;
        ~Free() { mdb_free_tabledef(t); }
    } freeTable{table};
    if (!UsageMapIsSane(table, pages) || !mdb_read_columns(table) || !table->columns || table->num_cols > MDB_MAX_COLS ||
        table->columns->len != table->num_cols)
        return false;
    const unsigned n = table->num_cols;
    std::vector<JetColumnInfo> columns;
    std::vector<std::vector<char>> bound(n);
    std::vector<MdbColumn*> cols(n);
    std::vector<unsigned> sent; // the columns sent, by position in the table
    for (unsigned i = 0; i < n; ++i) {
        cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (request && !Wanted(*request, cols[i]->name))
            continue;
        sent.push_back(i);
        columns.push_back({cols[i]->name, KindOfColumn(cols[i]->col_type)});
        if (request) {
            bound[i].assign(MDB_BIND_SIZE + 1, 0);
            mdb_bind_column(table, static_cast<int>(i) + 1, bound[i].data(), nullptr);
        }
    }
    JetWireTable(out.buffer, entry->object_name, columns);
    if (!request)
        return true;
    std::vector<MdbField> fields(MDB_MAX_COLS);
    std::vector<JetValue> row(sent.size());
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        // The row just read is the previous one of the current data page.
        int start = 0;
        size_t len = 0;
        const bool cracked = table->cur_row > 0 && mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &len) == 0;
        if (cracked)
            mdb_crack_row(table, start & 0x1FFF, len, fields.data());
        for (size_t k = 0; k < sent.size(); ++k) {
            const unsigned i = sent[k];
            const MdbColumn* c = cols[i];
            JetValue& v = row[k];
            const bool isNull = cracked ? fields[i].is_null != 0 : bound[i][0] == 0;
            if (c->col_type == MDB_BOOL) {
                v = JetValue::MakeBool(!isNull);
                continue;
            }
            if (isNull) {
                v.kind = JetValue::Null;
                continue;
            }
            const unsigned char* raw = cracked ? static_cast<const unsigned char*>(fields[i].value) : nullptr;
            const int size = cracked ? fields[i].siz : 0;
            switch (c->col_type) {
            case MDB_BYTE:
                v = JetValue::MakeI2(raw && size >= 1 ? raw[0] : std::atoi(bound[i].data()));
                break;
            case MDB_INT:
                v = JetValue::MakeI2(raw && size >= 2 ? static_cast<int16_t>(raw[0] | (raw[1] << 8)) : std::atoi(bound[i].data()));
                break;
            case MDB_LONGINT:
                v = JetValue::MakeI4(raw && size >= 4 ? static_cast<int32_t>(U32At(raw)) : std::atol(bound[i].data()));
                break;
            case MDB_FLOAT:
                v = JetValue::MakeR8(raw && size >= 4 ? static_cast<double>(mdb_get_single(const_cast<unsigned char*>(raw), 0))
                                                      : std::atof(bound[i].data()));
                break;
            case MDB_DOUBLE:
                v = JetValue::MakeR8(raw && size >= 8 ? mdb_get_double(const_cast<unsigned char*>(raw), 0) : std::atof(bound[i].data()));
                break;
            default:
                v.kind = JetValue::Text;
                v.s.assign(bound[i].data());
                break;
            }
        }
        JetWireRow(out.buffer, row);
        if (!out.Flush(false)) {
            stopped = true; // the reader is gone: stop
            return false;
        }
    }
    return true;
}

} // namespace

int JetReadTablesWithMdb(const std::string& posixPath, const JetTableRequest* request, int fd)
{
    struct stat st;
    if (::stat(posixPath.c_str(), &st) != 0)
        return CannotOpen;
    MdbHandle* mdb = mdb_open(posixPath.c_str(), MDB_NOFLAGS);
    if (!mdb)
        return CannotOpen;
    if (!mdb_read_catalog(mdb, MDB_TABLE) || !mdb->catalog || mdb->fmt->pg_size <= 0)
        return Damaged; // the process ends: nothing to free
    const uint32_t pages = static_cast<uint32_t>(std::min<long long>(st.st_size / mdb->fmt->pg_size, UINT32_MAX));
    Out out(fd);
    JetWireBegin(out.buffer);
    uint32_t sent = 0;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type != MDB_TABLE || !mdb_is_user_table(e))
            continue;
        if (request && !SameName(request->table, e->object_name))
            continue;
        bool stopped = false;
        if (!SendTable(mdb, e, pages, request, out, stopped))
            return stopped ? CannotWrite : Damaged;
        ++sent;
        if (request)
            break; // the first table of the name holds
    }
    JetWireEnd(out.buffer, sent);
    if (!out.Flush(true))
        return CannotWrite;
    mdb_close(mdb);
    return Done;
}

} // namespace vt::ado

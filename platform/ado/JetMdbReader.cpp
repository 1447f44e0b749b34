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
#include <sys/resource.h>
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

// The stream being written: sent as it grows (each 64 KiB), whole or, to a program that keeps
// the reader up, in chunks closed by an empty one. The buffer holds a flush and the row that
// passes it from the start and is used again for the next one: a bigger buffer cost a page
// fault for each 4 KiB of a table's stream (a new process's pages are new), and growing it by
// doubling copied the stream once more.
class Out {
public:
    Out(int fd, bool chunked) : fd_(fd), chunked_(chunked) { buffer.reserve(kFlushAt + (size_t{64} << 10)); }
    static constexpr size_t kFlushAt = size_t{64} << 10;
    std::string buffer;
    bool Flush(bool always)
    {
        if (!always && buffer.size() < kFlushAt)
            return true;
        if (buffer.empty())
            return true;
        if (chunked_) {
            const uint32_t n = static_cast<uint32_t>(buffer.size());
            const char head[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                                  static_cast<char>(n >> 24)};
            if (!Write(head, 4))
                return false;
        }
        const bool ok = Write(buffer.data(), buffer.size());
        buffer.clear();
        return ok;
    }
    // Sends what is left and, in chunks, the empty chunk that closes the answer.
    bool Finish()
    {
        if (!Flush(true))
            return false;
        const char end[4] = {0, 0, 0, 0};
        return !chunked_ || Write(end, 4);
    }

private:
    bool Write(const char* p, size_t left)
    {
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            left -= static_cast<size_t>(n);
        }
        return true;
    }

    int fd_;
    bool chunked_;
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

// A text's UTF-8 as libmdb's conversion gives it, decoded here where that is sure to be the
// same bytes: a Jet 4 text of UCS-2 units (plain, or in Jet's compressed form, where a zero byte
// switches between one byte a unit and two), none of them NUL or a surrogate, shorter than
// libmdb's text buffer. False for anything else, which is left to libmdb (its iconv call and
// 16 KiB buffer a value were most of a table's reading).
bool DecodeText(const unsigned char* p, size_t n, size_t limit, std::vector<char>& buffer, std::string_view& text)
{
    if (buffer.size() < 3 * n)
        buffer.resize(3 * n); // at most three bytes a unit, and a unit a byte or more
    char* const begin = buffer.data();
    char* out = begin;
    auto put = [&out](unsigned u) {
        if (u < 0x80) {
            if (u == 0)
                return false;
            *out++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<char>(0xC0 | (u >> 6));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            if (u >= 0xD800 && u <= 0xDFFF)
                return false;
            *out++ = static_cast<char>(0xE0 | (u >> 12));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        }
        return true;
    };
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        bool compressed = true;
        for (size_t i = 2; i < n;) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                if (!put(p[i]))
                    return false;
                ++i;
            } else {
                if (n - i < 2 || !put(p[i] | (static_cast<unsigned>(p[i + 1]) << 8)))
                    return false;
                i += 2;
            }
        }
    } else {
        if (n % 2 != 0)
            return false;
        for (size_t i = 0; i < n; i += 2)
            if (!put(p[i] | (static_cast<unsigned>(p[i + 1]) << 8)))
                return false;
    }
    text = std::string_view(begin, static_cast<size_t>(out - begin));
    return text.size() < limit;
}

// A cell's value as libmdb formats it for a bound column: its text, cut to the bound buffer.
std::string Formatted(MdbHandle* mdb, int start, int type, int size)
{
    if (size <= 0)
        return std::string();
    char* text = mdb_col_to_string(mdb, mdb->pg_buf, start, type, size);
    if (!text)
        return std::string();
    std::string s(text, strnlen(text, mdb->bind_size > 0 ? mdb->bind_size - 1 : 0));
    g_free(text);
    return s;
}

// Sends one table's columns, and with a request its rows of the columns asked for; false when
// the table cannot be read.
//
// Rows are read without binding the columns libmdb would format as text only for them to be
// parsed back (numbers) or that are decoded here (texts and memos kept in the row): each row is
// cracked once, by libmdb's fetch, and its cells are taken from the page where that leaves
// them. A cell of no bytes is NULL or an empty text, which only the row's null mask tells:
// such a row is cracked again for it. Columns of other kinds (dates, currency ...) stay bound
// and are sent as the text libmdb gives them.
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
        switch (cols[i]->col_type) {
        case MDB_BOOL:
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_TEXT:
        case MDB_MEMO:
            break; // read from the page
        default:
            if (request) {
                bound[i].assign(MDB_BIND_SIZE + 1, 0);
                mdb_bind_column(table, static_cast<int>(i) + 1, bound[i].data(), nullptr);
            }
        }
    }
    JetWireTable(out.buffer, entry->object_name, columns);
    if (!request)
        return true;
    const bool jet4 = mdb->f->jet_version == MDB_VER_JET4;
    const size_t textLimit = mdb->bind_size;
    // A cell's bytes as the row's offsets give them lie on the page just read: a damaged row
    // whose offsets run backwards gives a negative length, or a start beyond the page. Such a
    // cell reads as a cell of no bytes (empty, or NULL by the row's null mask).
    const long pageSize = static_cast<long>(std::min<ssize_t>(mdb->fmt->pg_size, MDB_PGSIZE));
    auto onPage = [pageSize](const MdbColumn* c) {
        return c->cur_value_len >= 0 && c->cur_value_start >= 0 && c->cur_value_start <= pageSize &&
               c->cur_value_len <= pageSize - c->cur_value_start;
    };
    std::vector<MdbField> fields(MDB_MAX_COLS);
    std::vector<char> decoded;
    std::string_view text;
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        // A cell of no bytes: the row is cracked again to tell NULL from empty. The row just
        // read is the previous one of the current data page.
        bool cracked = false, needCrack = false;
        for (unsigned i : sent)
            needCrack = needCrack || (cols[i]->col_type != MDB_BOOL && (cols[i]->cur_value_len == 0 || !onPage(cols[i])));
        if (needCrack) {
            int start = 0;
            size_t len = 0;
            cracked = table->cur_row > 0 && mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &len) == 0;
            if (cracked)
                mdb_crack_row(table, start & 0x1FFF, len, fields.data());
        }
        JetWireRowWriter row(out.buffer, sent.size());
        for (unsigned i : sent) {
            const MdbColumn* c = cols[i];
            if (c->col_type == MDB_BOOL) {
                row.Bool(c->cur_value_len == 0); // libmdb keeps the null-mask bit's "is null" there
                continue;
            }
            const bool whole = onPage(c);
            const int size = whole ? c->cur_value_len : 0;
            const int start = whole ? c->cur_value_start : 0;
            if (size == 0 && (!cracked || fields[i].is_null)) {
                row.Null();
                continue;
            }
            const unsigned char* raw = mdb->pg_buf + start;
            switch (c->col_type) {
            case MDB_BYTE:
                row.I2(size >= 1 ? raw[0] : static_cast<int16_t>(std::atoi(Formatted(mdb, start, c->col_type, size).c_str())));
                break;
            case MDB_INT:
                row.I2(size >= 2 ? static_cast<int16_t>(raw[0] | (raw[1] << 8))
                                 : static_cast<int16_t>(std::atoi(Formatted(mdb, start, c->col_type, size).c_str())));
                break;
            case MDB_LONGINT:
                row.I4(size >= 4 ? static_cast<int32_t>(U32At(raw))
                                 : static_cast<int32_t>(std::atol(Formatted(mdb, start, c->col_type, size).c_str())));
                break;
            case MDB_FLOAT:
                row.R8(size >= 4 ? static_cast<double>(mdb_get_single(const_cast<unsigned char*>(raw), 0))
                                 : std::atof(Formatted(mdb, start, c->col_type, size).c_str()));
                break;
            case MDB_DOUBLE:
                row.R8(size >= 8 ? mdb_get_double(const_cast<unsigned char*>(raw), 0)
                                 : std::atof(Formatted(mdb, start, c->col_type, size).c_str()));
                break;
            case MDB_TEXT:
                if (jet4 && DecodeText(raw, static_cast<size_t>(size), textLimit, decoded, text))
                    row.Text(text);
                else
                    row.Text(Formatted(mdb, start, c->col_type, size));
                break;
            case MDB_MEMO:
                // A memo kept in the row (its length's top bit set) follows its 12-byte head.
                if (jet4 && size >= MDB_MEMO_OVERHEAD && (U32At(raw) & 0x80000000u) != 0 &&
                    DecodeText(raw + MDB_MEMO_OVERHEAD, static_cast<size_t>(size - MDB_MEMO_OVERHEAD), textLimit, decoded, text))
                    row.Text(text);
                else
                    row.Text(Formatted(mdb, start, c->col_type, size));
                break;
            default:
                row.Text(std::string_view(bound[i].data()));
                break;
            }
        }
        if (!out.Flush(false)) {
            stopped = true; // the reader is gone: stop
            return false;
        }
    }
    return true;
}

} // namespace

namespace {

// The file opened by libmdb with its catalogue read; null with the exit code in `code`.
MdbHandle* OpenWithMdb(const std::string& posixPath, uint32_t& pages, int& code)
{
    struct stat st;
    if (::stat(posixPath.c_str(), &st) != 0) {
        code = CannotOpen;
        return nullptr;
    }
    MdbHandle* mdb = mdb_open(posixPath.c_str(), MDB_NOFLAGS);
    if (!mdb) {
        code = CannotOpen;
        return nullptr;
    }
    if (!mdb_read_catalog(mdb, MDB_TABLE) || !mdb->catalog || mdb->fmt->pg_size <= 0) {
        code = Damaged;
        return nullptr; // the process ends: nothing to free
    }
    pages = static_cast<uint32_t>(std::min<long long>(st.st_size / mdb->fmt->pg_size, UINT32_MAX));
    return mdb;
}

// Sends the catalogue (no request) or the table asked for, as one stream; the exit code.
int SendStream(MdbHandle* mdb, uint32_t pages, const JetTableRequest* request, Out& out)
{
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
    return out.Finish() ? Done : CannotWrite;
}

// Lets the process use `seconds` more of processor time from now (its soft limit; at it, the
// system ends the process).
void AllowSeconds(unsigned seconds)
{
    struct rusage used {};
    struct rlimit cpu {};
    if (::getrusage(RUSAGE_SELF, &used) != 0 || ::getrlimit(RLIMIT_CPU, &cpu) != 0)
        return;
    const rlim_t now = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1;
    cpu.rlim_cur = now + seconds;
    if (cpu.rlim_max != RLIM_INFINITY && cpu.rlim_cur > cpu.rlim_max)
        cpu.rlim_cur = cpu.rlim_max;
    ::setrlimit(RLIMIT_CPU, &cpu);
}

} // namespace

int JetReadTablesWithMdb(const std::string& posixPath, const JetTableRequest* request, int fd)
{
    uint32_t pages = 0;
    int code = Done;
    MdbHandle* mdb = OpenWithMdb(posixPath, pages, code);
    if (!mdb)
        return code;
    Out out(fd, false);
    code = SendStream(mdb, pages, request, out);
    if (code == Done)
        mdb_close(mdb);
    return code;
}

int JetServeWithMdb(const std::string& posixPath, unsigned seconds, int in, int fd)
{
    AllowSeconds(seconds);
    uint32_t pages = 0;
    int code = Done;
    MdbHandle* mdb = OpenWithMdb(posixPath, pages, code);
    if (!mdb)
        return code;
    Out out(fd, true);
    code = SendStream(mdb, pages, nullptr, out);
    auto next = [in](void* to, size_t n) {
        char* p = static_cast<char*>(to);
        while (n > 0) {
            const ssize_t got = ::read(in, p, n);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            p += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    };
    while (code == Done) {
        JetTableRequest request;
        bool ended = false;
        if (!JetWireReadRequest(next, request, ended)) {
            mdb_close(mdb);
            return ended ? Done : CannotWrite; // the program closed the file, or spoke nonsense
        }
        AllowSeconds(seconds);
        code = SendStream(mdb, pages, &request, out);
    }
    return code;
}

} // namespace vt::ado

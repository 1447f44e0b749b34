// JetFile.cpp: reading Jet tables with libmdb (see JetFile.h).
//
// Values are taken from libmdb's row reader: texts and memos as the UTF-8 it converts them
// to, numbers from their stored bytes, yes/no from the row's null mask (where Jet keeps it).
// Which cells are NULL is read from the row itself, since libmdb's bound texts cannot tell a
// NULL from an empty text.
#include "platform/ado/JetFile.h"

#include "platform/win32/path_map.h"

#include <mdbtools.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace vt::ado {

struct JetFile::Impl {
    MdbHandle* mdb = nullptr;
    std::string shownPath;
    std::map<std::string, std::shared_ptr<const JetTableData>> tables; // by folded name
    int reads = 0;

    ~Impl()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

namespace {

std::string FoldName(const std::string& s)
{
    std::string f = s;
    for (char& c : f)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return f;
}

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

bool LooksLikeJet(const std::string& posixPath)
{
    std::ifstream f(posixPath, std::ios::binary);
    char head[20] = {};
    f.read(head, sizeof head);
    return f.gcount() == sizeof head && head[0] == 0 && std::memcmp(head + 4, "Standard Jet DB", 15) == 0;
}

} // namespace

JetFile::JetFile() : p(std::make_unique<Impl>()) {}

JetFile::~JetFile() = default;

int JetFile::TableReads() const
{
    return p->reads;
}

std::unique_ptr<JetFile> JetFile::Open(const std::string& path, std::string& description)
{
    std::string posix;
    if (!vt::win32::MapWindowsPath(path, posix)) {
        description = "Could not find file '" + path + "'.";
        return nullptr;
    }
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        description = "Could not find file '" + path + "'.";
        return nullptr;
    }
    if (!LooksLikeJet(posix)) {
        description = "Unrecognized database format '" + path + "'.";
        return nullptr;
    }
    MdbHandle* mdb = mdb_open(posix.c_str(), MDB_NOFLAGS);
    if (!mdb || !mdb_read_catalog(mdb, MDB_TABLE)) {
        if (mdb)
            mdb_close(mdb);
        description = "The database '" + path + "' cannot be read.";
        return nullptr;
    }
    std::unique_ptr<JetFile> file(new JetFile());
    file->p->mdb = mdb;
    file->p->shownPath = path;
    return file;
}

std::shared_ptr<const JetTableData> JetFile::Table(const std::string& name, JetFailure& failure)
{
    std::string key = FoldName(name);
    auto it = p->tables.find(key);
    if (it != p->tables.end())
        return it->second;

    MdbHandle* mdb = p->mdb;
    MdbCatalogEntry* entry = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && FoldName(e->object_name) == key) {
            entry = e;
            break;
        }
    }
    if (!entry) {
        failure = {JetError::NoTable, "Cannot find the input table '" + name + "'."};
        return nullptr;
    }
    MdbTableDef* table = mdb_read_table(entry);
    if (!table || !mdb_read_columns(table)) {
        if (table)
            mdb_free_tabledef(table);
        failure = {JetError::NoTable, "The table '" + name + "' cannot be read from '" + p->shownPath + "'."};
        return nullptr;
    }
    auto data = std::make_shared<JetTableData>();
    data->name = entry->object_name;
    const unsigned n = table->num_cols;
    std::vector<std::vector<char>> bound(n);
    std::vector<MdbColumn*> cols(n);
    for (unsigned i = 0; i < n; ++i) {
        cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        data->columns.push_back({cols[i]->name, KindOfColumn(cols[i]->col_type)});
        bound[i].assign(MDB_BIND_SIZE + 1, 0);
        mdb_bind_column(table, static_cast<int>(i) + 1, bound[i].data(), nullptr);
    }
    std::vector<MdbField> fields(MDB_MAX_COLS);
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        // The row just read is the previous one of the current data page.
        int start = 0;
        size_t len = 0;
        bool cracked = n <= MDB_MAX_COLS && table->cur_row > 0 &&
                       mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &len) == 0;
        if (cracked)
            mdb_crack_row(table, start & 0x1FFF, len, fields.data());
        std::vector<JetValue> row;
        row.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            const MdbColumn* c = cols[i];
            bool isNull = cracked ? fields[i].is_null != 0 : bound[i][0] == 0;
            if (c->col_type == MDB_BOOL) {
                row.push_back(JetValue::MakeBool(!isNull));
                continue;
            }
            if (isNull) {
                row.push_back(JetValue::MakeNull());
                continue;
            }
            const unsigned char* raw = cracked ? static_cast<const unsigned char*>(fields[i].value) : nullptr;
            switch (c->col_type) {
            case MDB_BYTE:
                row.push_back(JetValue::MakeI2(raw ? raw[0] : std::atoi(bound[i].data())));
                break;
            case MDB_INT:
                row.push_back(JetValue::MakeI2(raw ? static_cast<int16_t>(raw[0] | (raw[1] << 8)) : std::atoi(bound[i].data())));
                break;
            case MDB_LONGINT:
                row.push_back(JetValue::MakeI4(raw ? static_cast<int32_t>(static_cast<uint32_t>(raw[0]) | (static_cast<uint32_t>(raw[1]) << 8) |
                                                                           (static_cast<uint32_t>(raw[2]) << 16) | (static_cast<uint32_t>(raw[3]) << 24))
                                                   : std::atol(bound[i].data())));
                break;
            case MDB_FLOAT:
                row.push_back(JetValue::MakeR8(raw ? static_cast<double>(mdb_get_single(const_cast<unsigned char*>(raw), 0))
                                                   : std::atof(bound[i].data())));
                break;
            case MDB_DOUBLE:
                row.push_back(JetValue::MakeR8(raw ? mdb_get_double(const_cast<unsigned char*>(raw), 0) : std::atof(bound[i].data())));
                break;
            default:
                row.push_back(JetValue::MakeText(bound[i].data()));
                break;
            }
        }
        data->rows.push_back(std::move(row));
    }
    mdb_free_tabledef(table);
    ++p->reads;
    p->tables[key] = data;
    return data;
}

} // namespace vt::ado

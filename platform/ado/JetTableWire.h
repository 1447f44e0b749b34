// JetTableWire.h: the small length-prefixed form in which the process that reads a Jet file
// hands its tables to the program, and the strict reader of that form.
//
// The stream is "VTJ1", then records: 'T' starts a table (its name, its columns with their
// kinds), 'R' is one row of the current table (a 4-bit tag per column, two to a byte, then the
// bytes of the values that have any: a yes/no or a NULL is its tag alone), 'Z' ends the
// stream with the number of tables sent. The tables read are kept in the compact form of
// JetRows. Numbers are little-endian; texts are a 32-bit length
// and UTF-8 bytes. The reader trusts nothing: every length is checked against the bytes left,
// every value's kind against its column, and the stream must end with 'Z' and nothing after.
//
// A reading process that stays up for an open file is asked for tables over its pipe: a
// request is 'Q', a 32-bit count of texts, then the texts (the table's name, "all" or "some",
// and the columns for "some"). Its answers are streams as above, each sent in chunks (a
// 32-bit length, then that many bytes of the stream) and closed by a chunk of length 0.
// This is the pure part: no file, no process.
#pragma once

#include "platform/ado/JetQuery.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vt::ado {

// One table to read, with every column or only the named ones (any case; names the table
// lacks are passed over), in the table's own order.
struct JetTableRequest {
    std::string table;
    bool allColumns = true;
    std::vector<std::string> columns;
};

// A request as sent to the reading process.
std::string JetWireRequest(const JetTableRequest& request);
// The far end of a request: `next(buffer, n)` reads exactly n bytes (false: the pipe ended or
// failed). False for a pipe that ends before a request (`ended` set) or for anything that is
// not a request (a name over 64 KiB, over 256 columns ...).
bool JetWireReadRequest(const std::function<bool(void*, size_t)>& next, JetTableRequest& request, bool& ended);

// Appends to a stream being written. The writer starts with JetWireBegin, then for each
// table JetWireTable and a JetWireRow per row, and ends with JetWireEnd.
void JetWireBegin(std::string& out);
void JetWireTable(std::string& out, const std::string& name, const std::vector<JetColumnInfo>& columns);
void JetWireRow(std::string& out, const std::vector<JetValue>& row);

// Writes one row straight from its cells, without a JetValue each: Begin with the row's width,
// then exactly one call a cell in the row's order (the tags are filled in as the cells come).
class JetWireRowWriter {
public:
    JetWireRowWriter(std::string& out, size_t cells);
    void Null();
    void Bool(bool b);
    void I2(int16_t x);
    void I4(int32_t x);
    void R8(double x);
    void Text(std::string_view s);

private:
    void Tag(uint8_t tag);
    std::string& out_;
    size_t tags_; // where the row's tag bytes start
    size_t cell_ = 0;
};
void JetWireEnd(std::string& out, uint32_t tables);

// Reads a whole stream; false with the reason in `why` (and `tables` left empty) for anything
// that is not exactly a stream as written above.
bool JetWireRead(const std::string& bytes, std::vector<std::shared_ptr<JetTableData>>& tables, std::string& why);

} // namespace vt::ado

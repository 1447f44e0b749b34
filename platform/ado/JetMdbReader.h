// JetMdbReader.h: what the child processes of JetFile run: libmdb reads the file's catalog
// and its user tables' columns, or one table's rows, and they go out as a table stream
// (JetTableWire.h).
//
// Before libmdb follows a table's data pages, the checks it leaves out are made here: the
// table's page-usage map must be there, be of a known kind and a sane size, and name only
// pages inside the file. Internal to platform/ado.
#pragma once

#include <string>
#include <vector>

namespace vt::ado {

// One table to read, with every column or only the named ones (any case; names the table
// lacks are passed over), in the table's own order.
struct JetTableRequest {
    std::string table;
    bool allColumns = true;
    std::vector<std::string> columns;
};

// Writes the stream to the descriptor `out`: with no request, every user table's header (its
// columns) after the checks above, and no rows; with one, the first user table of that name
// (any case), with its rows, or no table when there is none. Answers the child's exit code (0:
// the whole stream was written, ending with its end record; anything else: no end record was
// sent).
int JetReadTablesWithMdb(const std::string& posixPath, const JetTableRequest* request, int out);

} // namespace vt::ado

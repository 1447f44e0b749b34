// JetMdbReader.h: what the child processes of JetFile run: libmdb reads the file's catalog
// and its user tables' columns, or one table's rows, and they go out as a table stream
// (JetTableWire.h).
//
// Before libmdb follows a table's data pages, the checks it leaves out are made here: the
// table's page-usage map must be there, be of a known kind and a sane size, and name only
// pages inside the file. Internal to platform/ado.
#pragma once

#include "platform/ado/JetTableWire.h"

#include <string>

namespace vt::ado {

// Writes the stream to the descriptor `out`: with no request, every user table's header (its
// columns) after the checks above, and no rows; with one, the first user table of that name
// (any case), with its rows, or no table when there is none. Answers the child's exit code (0:
// the whole stream was written, ending with its end record; anything else: no end record was
// sent).
int JetReadTablesWithMdb(const std::string& posixPath, const JetTableRequest* request, int out);

// Serves the file for as long as the program keeps it open: opens it once, sends the catalogue
// (as with no request above), then answers each request read from `in` with its table, every
// answer in chunks (JetTableWire.h), until `in` ends (exit code 0). Each request may use
// `seconds` more of processor time (the process's limit is moved on before each). A request
// that cannot be answered ends the process with the exit code above, its answer unclosed.
int JetServeWithMdb(const std::string& posixPath, unsigned seconds, int in, int out);

} // namespace vt::ado

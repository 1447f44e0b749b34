// JetMdbReader.h: what the child process of JetFile::Open runs: libmdb reads the file's
// catalog and every user table, and the rows go out as a table stream (JetTableWire.h).
//
// Before libmdb follows a table's data pages, the checks it leaves out are made here: the
// table's page-usage map must be there, be of a known kind and a sane size, and name only
// pages inside the file. Internal to platform/ado.
#pragma once

#include <string>

namespace vt::ado {

// Writes the stream to the descriptor `out`; answers the child's exit code (0: the whole
// stream was written, ending with its end record; anything else: no end record was sent).
int JetReadTablesWithMdb(const std::string& posixPath, int out);

} // namespace vt::ado

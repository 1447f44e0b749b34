// JetFile.h: a Jet database file opened read only. When it opens, a child process parses the
// file with libmdb, checks every user table and hands back their columns over a socket
// (JetTableWire.h); it stays up for the file, and a table's rows are read by it when a query
// first asks for the table, with only the columns the queries name (all for SELECT *), and kept
// in compact form (JetRows.h) for the life of the file object; a query naming a column not kept
// yet reads the table again with it. Opening a file and running queries on it start one child
// (one more only after a child failed); closing the file ends it. A request that finds the file
// replaced since its child started (device, inode, size or modification time changed) starts a
// child on the new file and drops what was kept of the old one, so that a file replaced by a
// rename is never answered from the file it replaced. What a child may send for
// one answer is in proportion to the file's size (8 bytes a byte, and 1 MiB), under the limits'
// cap; and so is all the file keeps: its catalogue, the tables read, their indexes and the
// results of queries over it (JetMemoryBudget): a table or a result that would pass it is
// refused as a damaged file.
// The child is the small program vellumtide-jet-reader (named by $VELLUMTIDE_JET_READER, else
// found beside the running program), started without copying this process; where there is no
// such program it is a fork of this process, which costs a large process dearly (every page
// it writes while the child lives is copied).
//
// libmdb follows the page numbers it finds in the file without checking them, so a damaged
// file can make it read through a null pointer or loop; in the child that costs the child
// only. A child that crashes, exits with an error, runs past the time limit, sends more than
// the size limit or sends anything but a whole, well-formed answer makes Open (or the query)
// fail with "The keynote file "<POSIX path>" is damaged or is not a keynote file.", and
// nothing of the answer is kept.
//
// Open fails (null, with a description naming the file) for a path that cannot be mapped, a
// missing file, a file that is not a Jet database, or one that cannot be read as above.
// Nothing is ever written: no lock file, no change to the file. System tables (MSys...) are
// not read; a query naming one finds no table.
#pragma once

#include "platform/ado/JetQuery.h"

#include <memory>
#include <string>

namespace vt::ado {

struct JetReadLimits {
    int timeoutMs = 30000;             // an open (from the start of the child) or a table's read
    size_t maxBytes = size_t{1} << 30; // an answer a child sends, and what the file keeps, at most
    // Tests only: runs in the child instead of serving the file, talking over `io` (the child's
    // end of the socket: requests in, answers out, as JetTableWire.h puts them; a hanging
    // child, a child that writes garbage). Null in the program.
    void (*childForTests)(int io) = nullptr;
};

class JetFile : public JetTableSource {
public:
    // `path` is Windows-form (mapped as every file call maps it) or POSIX.
    static std::unique_ptr<JetFile> Open(const std::string& path, std::string& description,
                                         const JetReadLimits& limits = JetReadLimits());
    ~JetFile() override;

    // The table with all its columns (the first time, or when columns are missing, read from
    // the file by a child), or null: no such table (NoTable), or it could not be read
    // (Unreadable, with the damaged-file message).
    std::shared_ptr<const JetTableData> Table(const std::string& name, JetFailure& failure) override;
    // The table with at least the columns `wanted`: only those are read and kept.
    std::shared_ptr<const JetTableData> TableWithColumns(const std::string& name, const JetColumnsWanted& wanted,
                                                         JetFailure& failure) override;

    // How many times a table's rows were read from the file (for tests and measurements).
    int TableReads() const;
    // How many reading children this process has started (for tests and measurements): one
    // for each file opened, and one more for a table asked for after a child failed.
    static int ReaderStarts();

private:
    JetFile();
    struct Impl;
    std::unique_ptr<Impl> p;
};

} // namespace vt::ado

// JetFile.h: a Jet database file opened read only through libmdb; each table is read whole
// the first time a query names it and kept for the life of the file object.
//
// Open fails (null, with a description naming the file) for a path that cannot be mapped, a
// missing file, a file that is not a Jet database, or one libmdb cannot read. Nothing is ever
// written: no lock file, no change to the file.
#pragma once

#include "platform/ado/JetQuery.h"

#include <memory>
#include <string>

namespace vt::ado {

class JetFile : public JetTableSource {
public:
    // `path` is Windows-form (mapped as every file call maps it) or POSIX.
    static std::unique_ptr<JetFile> Open(const std::string& path, std::string& description);
    ~JetFile() override;

    std::shared_ptr<const JetTableData> Table(const std::string& name, JetFailure& failure) override;

    // How many times a table was read from the file (for tests and measurements).
    int TableReads() const;

private:
    JetFile();
    struct Impl;
    std::unique_ptr<Impl> p;
};

} // namespace vt::ado

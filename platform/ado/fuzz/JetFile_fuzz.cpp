// JetFile_fuzz.cpp: any bytes as a keynote file: opened through the reading child (a crash or
// a hang there is the child's alone, and must come back as a refusal), and every table read is
// queried as the keynote reader queries it.
#include <cstdint>
#include <string>

#include "platform/ado/JetFile.h"
#include "testing/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = vt::testing::FuzzFile("in.mdb", data, size);
    vt::ado::JetReadLimits limits;
    limits.timeoutMs = 3000;
    limits.maxBytes = 64u << 20;
    std::string why;
    std::unique_ptr<vt::ado::JetFile> file = vt::ado::JetFile::Open(path, why, limits);
    if (!file) {
        VT_FUZZ_CHECK(!why.empty());
        return 0;
    }
    vt::ado::JetFailure failure;
    if (auto table = file->Table("KEYNOTES", failure)) {
        for (const char* sql : {"SELECT * FROM KEYNOTES WHERE DIV='01' ORDER BY MFORMAT",
                                "SELECT [keyprefix]+[keyseparator]+[keysuffix] AS MFORMAT, 0 as ROOT, [keynote] AS TITLE, "
                                "'02' AS div FROM keynotes WHERE [keyprefix] like '02%'"}) {
            vt::ado::JetFailure f;
            auto statement = vt::ado::JetParse(sql, f);
            VT_FUZZ_CHECK(statement);
            vt::ado::JetResult result;
            if (vt::ado::JetRun(*statement, *file, result, f))
                VT_FUZZ_CHECK(result.RowCount() <= table->rows.size());
        }
    }
    return 0;
}

// jet_reader_main.cpp: vellumtide-jet-reader PATH SECONDS [TABLE all|some [COLUMN...] | --serve]:
// reads the Jet file's tables' columns, or one table's rows, with libmdb and writes them to
// standard output as a table stream; with --serve, the columns and then each table asked for on
// standard input, until it ends. Started by JetFile (with --serve, once for each file it opens).
#include "platform/ado/JetMdbReader.h"
#include "platform/win32/number_option.h"

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: vellumtide-jet-reader PATH SECONDS [TABLE all|some [COLUMN...] | --serve]\n"
    "  Reads the Jet file PATH and writes to standard output, as a table stream, within SECONDS\n"
    "  of processor time: every table's columns (no rows); or, with TABLE, that table's rows\n"
    "  with all its columns or only the COLUMNs named. With --serve, writes every table's\n"
    "  columns and then answers each request for a table read from standard input (SECONDS\n"
    "  for each), in chunks, until standard input ends. Started by the data-access layer for\n"
    "  each keynote file it opens (with --serve); not meant to be run by hand.\n"
    "  example: vellumtide-jet-reader keynotes.mdb 30 KEYNOTES some DIV TITLE > tables.bin\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    long long seconds = 0;
    const bool serve = argc == 4 && std::strcmp(argv[3], "--serve") == 0;
    if (serve) {
        if (!vt::win32::ReadWholeNumber(argv[2], 1, INT_MAX, seconds)) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return vt::ado::JetServeWithMdb(argv[1], static_cast<unsigned>(seconds), STDIN_FILENO, STDOUT_FILENO);
    }
    const bool table = argc >= 5 && (std::strcmp(argv[4], "all") == 0 || std::strcmp(argv[4], "some") == 0);
    if ((argc != 3 && !(table && (std::strcmp(argv[4], "some") == 0 || argc == 5))) ||
        !vt::win32::ReadWholeNumber(argv[2], 1, INT_MAX, seconds)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    vt::ado::JetTableRequest request;
    if (table) {
        request.table = argv[3];
        request.allColumns = std::strcmp(argv[4], "all") == 0;
        for (int i = 5; i < argc; ++i)
            request.columns.push_back(argv[i]);
    }
    struct rlimit cpu {static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds)};
    ::setrlimit(RLIMIT_CPU, &cpu);
    return vt::ado::JetReadTablesWithMdb(argv[1], table ? &request : nullptr, STDOUT_FILENO);
}

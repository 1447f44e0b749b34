// jet_reader_main.cpp: vellumtide-jet-reader PATH SECONDS: reads the Jet file's tables with
// libmdb and writes them to standard output as a table stream; started by JetFile::Open.
#include "platform/ado/JetMdbReader.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: vellumtide-jet-reader PATH SECONDS\n"
    "  Reads the tables of the Jet file PATH and writes them to standard output as a table\n"
    "  stream, within SECONDS of processor time. Started by the data-access layer for each\n"
    "  keynote file it opens; not meant to be run by hand.\n"
    "  example: vellumtide-jet-reader keynotes.mdb 30 > tables.bin\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const rlim_t seconds = static_cast<rlim_t>(std::strtoul(argv[2], nullptr, 10));
    struct rlimit cpu {seconds, seconds};
    ::setrlimit(RLIMIT_CPU, &cpu);
    return vt::ado::JetReadTablesWithMdb(argv[1], STDOUT_FILENO);
}

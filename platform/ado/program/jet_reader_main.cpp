// jet_reader_main.cpp: vellumtide-jet-reader PATH SECONDS: reads the Jet file's tables with
// libmdb and writes them to standard output as a table stream; started by JetFile::Open.
#include "platform/ado/JetMdbReader.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const rlim_t seconds = static_cast<rlim_t>(std::strtoul(argv[2], nullptr, 10));
    struct rlimit cpu {seconds, seconds};
    ::setrlimit(RLIMIT_CPU, &cpu);
    return vt::ado::JetReadTablesWithMdb(argv[1], STDOUT_FILENO);
}

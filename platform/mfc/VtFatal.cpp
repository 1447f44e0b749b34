// VtFatal.cpp: prints a broken invariant and aborts.
#include "platform/mfc/VtFatal.h"

#include <cstdio>
#include <cstdlib>

void VtFatal(const char* what)
{
    std::fprintf(stderr, "fatal: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

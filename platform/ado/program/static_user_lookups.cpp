// static_user_lookups.cpp: the user-database lookups of the statically linked reading program.
// glib (which libmdb uses) can ask for the user's name and home folder; linked statically,
// the C library's lookups would need its shared name-service modules at run time, which a
// static program must not load. The reader never asks for them: these answer "no such user".
#include <pwd.h>

#include <cerrno>
#include <cstddef>

extern "C" {

struct passwd* getpwuid(uid_t)
{
    errno = ENOENT;
    return nullptr;
}

int getpwuid_r(uid_t, struct passwd*, char*, size_t, struct passwd** result)
{
    *result = nullptr;
    return 0;
}

int getpwnam_r(const char*, struct passwd*, char*, size_t, struct passwd** result)
{
    *result = nullptr;
    return 0;
}
}

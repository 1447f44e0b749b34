// SpawnedProgram.h: starting a program as a child of a test (posix_spawn, pipes to its standard
// streams) and waiting for it with a time limit; shared by the loopback server fixtures.
#pragma once

#include <string>
#include <vector>

namespace vt::testing {

// Starts args[0] (a path) with args, the test's environment plus extraEnv ("NAME=value").
// Each of in, out and err, when given, receives the test's end of a pipe to the child's
// standard input, output or error output; without in the child reads /dev/null; errToOut
// sends the child's error output into out's pipe. The pid, or -1 (then no pipe is left open).
int SpawnChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int* in, int* out,
               int* err, bool errToOut = false);

// Waits for the child up to the time limit: its exit code (128 + signal), or -1 when it could
// not be waited for or had not ended in time (it is then killed and reaped).
int WaitChild(int pid, int seconds);

// Reads fd to its end.
std::string ReadAll(int fd);

// Runs a shell command line and gives what it wrote to its standard output ("" when it could
// not be started).
std::string ShellOutput(const std::string& command);

} // namespace vt::testing

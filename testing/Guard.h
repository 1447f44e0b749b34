// Guard.h: the bound of a test's wait for a state (a program ready, a file written, a child
// ended, a reply come). Such a bound is only a guard against a test that would hang: it is never
// the time the work is given, so it is minutes, and VT_TEST_GUARD_FACTOR (a whole number, default
// 1) multiplies it on a machine slower than any seen, as CI may set.
#pragma once

#include <chrono>
#include <cstdlib>

namespace vt::testing {

// The guard of most waits: five minutes (CTest gives a test ten).
constexpr int kGuardSeconds = 300;

// `seconds` times VT_TEST_GUARD_FACTOR.
inline int GuardSeconds(int seconds = kGuardSeconds)
{
    const char* text = std::getenv("VT_TEST_GUARD_FACTOR");
    const long factor = text ? std::strtol(text, nullptr, 10) : 1;
    return factor > 1 ? static_cast<int>(seconds * factor) : seconds;
}

// The moment a wait begun now gives up: GuardSeconds(seconds) from now.
inline std::chrono::steady_clock::time_point GuardDeadline(int seconds = kGuardSeconds)
{
    return std::chrono::steady_clock::now() + std::chrono::seconds(GuardSeconds(seconds));
}

} // namespace vt::testing

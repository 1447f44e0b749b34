// number_option_test.cpp: a program option's number: whole, decimal, within its range, or
// refused with the value left as it was.
#include "platform/win32/number_option.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Case {
    const char* text;
    long long min, max;
    bool taken;
    long long value; // when taken
};

TEST(NumberOption, TakesWholeNumbersInRangeAndRefusesEverythingElse)
{
    const Case cases[] = {
        {"0", 0, 65535, true, 0},
        {"5000", 0, LLONG_MAX, true, 5000},
        {"65535", 0, 65535, true, 65535},
        {"007", 0, 10, true, 7},
        {"-1", -1, 100, true, -1},
        {"-9223372036854775808", LLONG_MIN, LLONG_MAX, true, LLONG_MIN},
        {"9223372036854775807", LLONG_MIN, LLONG_MAX, true, LLONG_MAX},
        {"", 0, 10, false, 0},
        {"abc", 0, 10, false, 0},
        {"12abc", 0, 100, false, 0},
        {"1.5", 0, 10, false, 0},
        {"1e3", 0, 10000, false, 0},
        {"0x10", 0, 100, false, 0},
        {" 5", 0, 10, false, 0},
        {"5 ", 0, 10, false, 0},
        {"+5", 0, 10, false, 0},
        {"-", -10, 10, false, 0},
        {"-1", 0, 10, false, 0},
        {"-0", 0, 10, false, 0},
        {"65536", 0, 65535, false, 0},
        {"-11", -10, 10, false, 0},
        {"4294967296", 0, 4294967295LL, false, 0},
        {"99999999999999999999999999", 0, LLONG_MAX, false, 0},
        {"-99999999999999999999999999", LLONG_MIN, 0, false, 0},
        {"3", 5, 10, false, 0},
        // Past the bound of a range that reaches the limits of long long: refused before the
        // magnitude could wrap round (2 * 10^19 wraps to 1553255926290448384).
        {"20000000000000000000", 0, LLONG_MAX, false, 0},
        {"-20000000000000000000", LLONG_MIN, 0, false, 0},
        {"18446744073709551617", LLONG_MIN, LLONG_MAX, false, 0},
        {"9223372036854775808", 0, LLONG_MAX, false, 0},
        {"-9223372036854775809", LLONG_MIN, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" in [" + std::to_string(c.min) + ", " + std::to_string(c.max) + "]");
        long long value = 424242;
        EXPECT_EQ(vt::win32::ReadWholeNumber(c.text, c.min, c.max, value), c.taken);
        EXPECT_EQ(value, c.taken ? c.value : 424242);
    }
}

} // namespace

// number_option.h: reads a program option's value as a whole number within a range; the one
// rule every program's command line uses for its numbers.
//
// Taken: decimal digits, with a leading '-' only where the range reaches below zero. Refused
// (false, value untouched): an empty text, a sign or space around it, any other character, and
// a number outside [min, max], however many digits it has.
#pragma once

#include <string>

namespace vt::win32 {

inline bool ReadWholeNumber(const std::string& text, long long min, long long max, long long& value)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    if (i == text.size())
        return false;
    // Counted up as a magnitude, compared with the range's bound on that side before each step:
    // a digit that would take it past the bound refuses the text, so the sum never wraps round.
    const unsigned long long limit = negative ? (min < 0 ? 0ULL - static_cast<unsigned long long>(min) : 0ULL)
                                              : (max < 0 ? 0ULL : static_cast<unsigned long long>(max));
    if (negative && min >= 0)
        return false;
    unsigned long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        const unsigned long long digit = static_cast<unsigned long long>(c - '0');
        if (digit > limit || magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    const long long number = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
    if (number < min || number > max)
        return false;
    value = number;
    return true;
}

} // namespace vt::win32

// CRTxtTok.h: one token of the object text format: its kind, flags and source text, with the
// conversions a reader needs (integer, double, unescaped text, source form).
//
// A token's text is a view: into the line it was scanned from (the tokenizer copies nothing for
// a token that lies on one line), or into the token's own storage for a token that was copied,
// appended to, or continued over lines. A view into a line is valid while that line is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

// The kind of a token.
enum CRTxtTokType {
    CRTxtTokPunct = 1,  // one punctuation character, kept in punct
    CRTxtTokChar = 2,   // character literal: the text between the single quotes, escapes as written
    CRTxtTokString = 3, // string literal: the text between the double quotes, escapes as written
    CRTxtTokNumber = 4, // number: its source characters, suffixes included
    CRTxtTokIdent = 5,  // identifier
};

// Flag bits of a token.
enum CRTxtTokFlag : uint16_t {
    CRTxtTokBlank = 1, // blanks came right before the token on its line
    CRTxtTokLong = 2,  // an l or L suffix was taken
    CRTxtTokReal = 4,  // decimal point, exponent or f/F suffix
    CRTxtTokHex = 8,   // began with 0x or 0X
    CRTxtTokOctal = 16, // began with 0 followed by neither x, X nor .
    CRTxtTokPlain = 32, // a literal scanned on one line without a backslash: its text is its value
};

// The value of decimal digits m with `after` of them after the point (at most 15 digits in all,
// so that m and the power of ten are exact as doubles and the one rounding of the division
// gives what the C library's conversion gives).
inline double CRTxtDecimalValue(uint64_t m, int after)
{
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    return after > 0 ? static_cast<double>(m) / kPow10[after] : static_cast<double>(m);
}

class CRTxtTok : public CObject {
public:
    CRTxtTok() = default;
    // Copies type and flags, and punct for a punctuation token or the text for all others; the
    // copy holds its text in its own storage.
    CRTxtTok(const CRTxtTok& other);
    CRTxtTok& operator=(const CRTxtTok& other);
    ~CRTxtTok() override = default;

    void SetPunct(char ch, uint16_t tokFlags)
    {
        type = 1; // CRTxtTokPunct
        flags = tokFlags;
        punct = ch;
    }
    // Sets type and flags and makes the text the bytes first..last (both included; an empty
    // range when last is first - 1): a view of them in place, which must stay while the token
    // is used; or, when append is set, appends a copy of them to the text in the token's own
    // storage. punct becomes 0.
    void SetText(int tokType, uint16_t tokFlags, const char* first, const char* last, bool append)
    {
        type = tokType;
        flags = tokFlags;
        punct = 0;
        if (append) {
            Append(first, last);
        } else {
            const bool any = first && last && last >= first;
            text = any ? std::string_view(first, static_cast<size_t>(last - first + 1)) : std::string_view("");
        }
    }
    // Sets type and flags and makes the text a view of the n bytes at first. punct becomes 0.
    void SetView(int tokType, uint16_t tokFlags, const char* first, size_t n)
    {
        type = tokType;
        flags = tokFlags;
        punct = 0;
        text = std::string_view(first, n);
    }
    // Copies the text into the token's own storage (when it is not there already), so that it
    // no longer depends on the line it was scanned from.
    void Keep();
    // Drops the last byte of the text (none when it is empty); the text is then held.
    void DropLast();

    bool IsInteger() const;
    // A character literal's first unescaped byte as a signed 8-bit value (0 when empty); a
    // number's digits in its radix, accumulated in wrapping 32-bit arithmetic; else 0.
    int32_t GetInt() const;
    // The C library's string-to-double conversion of the text.
    double GetDouble() const;
    // The text with its escapes resolved; an escape of value 0 ends the result. `readable`
    // tells how many bytes from the text's start may be read (the text lies in a line that
    // goes on after it): reading them in blocks makes the work faster; the result is the same.
    void Unescape(CString& out, size_t readable = 0) const;
    // Appends the token's source form (literals in their quotes), after a blank when out is
    // not empty and the token had a blank before it.
    void AppendTo(CString& out) const;

    int32_t type = 0;
    uint16_t flags = 0;
    char punct = 0;
    std::string_view text{""}; // in the scanned line or in own; never a null pointer

private:
    void Append(const char* first, const char* last);
    bool Held() const { return text.data() == own.data(); }

    std::string own;
};

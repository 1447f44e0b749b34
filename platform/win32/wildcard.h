// wildcard.h: file names compared as Windows compares them: without case (letters of any
// script, through the C.UTF-8 case table), and matched against "*" and "?" wildcards.
#pragma once

#include <string>

namespace vt::win32 {

// True when two UTF-8 names are equal without regard to case. Bytes that are not valid UTF-8
// compare as themselves.
bool NamesEqualNoCase(const std::string& a, const std::string& b);

// Orders names as a listing shows them: without case first, then byte-wise, so that the order
// is total and the same on every machine.
bool NameLessNoCase(const std::string& a, const std::string& b);

// Matches a name against a Windows wildcard pattern, without case: "*" matches any run of
// characters, "?" exactly one character. As on Windows, "*.*" and "*" match every name, a
// pattern ending in ".*" also matches the name without any extension ("a.*" matches "a"), and
// a pattern ending in a single "." matches only names without a dot ("*." matches "readme").
bool WildcardMatch(const std::string& pattern, const std::string& name);

// True when the text holds "*" or "?".
bool HasWildcards(const std::string& text);

} // namespace vt::win32

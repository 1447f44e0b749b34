// TraceToDbWin.h: a printf-style debug trace appended to a "DBWin" debug-output window.
//
// The line is formatted without a fixed buffer, then cut to 198 bytes (never inside a UTF-8
// character) and ended by CR LF, so that a line takes at most 200 characters. It is appended at
// the end of the first child (an edit control) of the first top-level window of class "DBWin"
// and scrolled into view. Without such a window nothing happens.
#pragma once

void TraceToDbWin(const char* format, ...) __attribute__((format(printf, 1, 2)));

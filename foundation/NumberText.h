// NumberText.h: decimal and integer numbers typed as text, and architectural lengths as
// feet and inches ("5-2", "5-2 1/2").
#pragma once

#include "platform/mfc/CString.h"

// Reads a decimal number at the cursor: blanks first, then digits, at most one "." and at
// most one "-" anywhere among them (making the number negative). The cursor stops at the
// first other character (on failure just behind the offending one). More than maxDecimals
// decimals fails. A text without digits reads as 0.
BOOL ParseDecimalAt(const char*& cursor, double& out, int maxDecimals);
// ParseDecimalAt over the whole text; only blanks may follow the number.
BOOL IsDecimalText(const char* text, double& out, int maxDecimals);
// The same for integers (no "."); no overflow check.
BOOL ParseIntegerAt(const char*& cursor, int& out);
BOOL IsIntegerText(const char* text, int& out);

// Reads F-I, F-I N/D or F-N/D as feet. FALSE without a message for a text that is no
// feet-inch text at all; FALSE with one of the four "Invalid Feet/Inch..." messages in error
// for a malformed one.
BOOL ParseFeetInch(const char* text, double& feet, CString& error);
// Writes feet as "F-I" or "F-I N/D", the fraction in steps of 1/denominator (a power of two)
// and reduced.
void FormatFeetInch(double feet, CString& out, int denominator);

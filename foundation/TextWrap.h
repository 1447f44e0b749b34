// TextWrap.h: word wrapping of text to a width in a DC's current font, and the extent of text
// of several lines.
#pragma once

#include "platform/mfc/CDC.h"

// The length in bytes of the next line of the text at the cursor that fits in width (0: no
// limit, lines end only at line breaks). Lines break at white space; a word wider than the
// width alone is cut, never below one character. The cursor moves to the start of the next
// line (over blanks, tabs and one line break), or becomes null at the end of the text.
int NextWrappedLine(CDC* dc, const char*& cursor, int width);
// The number of lines NextWrappedLine yields for the text; 0 for an empty text.
int CountWrappedLines(CDC* dc, const char* text, int width);
// The text split at each "\r\n": the widest line's width and the sum of the lines' heights.
SIZE MultiLineTextExtent(CDC* dc, const char* text);

// RtfText.h: the plain text of an RTF document, for the outside document viewer and editor.
//
// A small reader of our own: it keeps the document's text and drops its formatting. Paragraph
// and line breaks become "\n", tabs "\t"; "\'hh" is a Windows-1252 byte and "\uN" a UTF-16
// code from -32768 to 65535 (its fallback characters, \ucN of them, skipped): a character
// above U+FFFF is the pair of codes of its two halves; a half without its partner, and a value
// outside that range, give U+FFFD. The text comes out as UTF-8.
// Destinations that hold no body text are skipped: any group opened with "\*", and the font,
// colour and style tables, document information, pictures, objects, headers, footers, list
// tables and field instructions (a field's result is kept).
//
// Error contract: RtfToText answers false with a message, and `text` untouched, for input that
// does not begin with "{\rtf", for more than 16 MB, and for groups nested deeper than 256.
// Input that ends early (groups left open, a control word or escape cut short) gives the text
// read up to the end, and true. RtfFileToText refuses a file over 16 MB before reading it and
// answers false for a file that cannot be read.
#pragma once

#include <cstddef>
#include <string>

namespace vt::specdoc {

constexpr size_t kMaxRtfBytes = 16u * 1024u * 1024u;
constexpr int kMaxRtfDepth = 256;

bool RtfToText(const std::string& rtf, std::string& text, std::string& error);
bool RtfFileToText(const std::string& posixPath, std::string& text, std::string& error);

} // namespace vt::specdoc

// DxfBinary.h: binary DXF, as one more form of the same groups.
//
// A binary DXF file (the sentinel "AutoCAD Binary DXF" CR LF SUB NUL, then each group's code, in
// one byte with 255 leading a two-byte code in R12 files and in two bytes after, and its value:
// a string ended by a zero byte, a little-endian real of 8 bytes, an integer of 2, 4 or 8 bytes
// by its code, a flag of one byte, a chunk of binary data as its length in one byte and its
// bytes) is turned into the groups of an ASCII DXF text before anything else reads it, so that
// the reader never asks which form a drawing came in; a save of a drawing read so turns the text
// it wrote back into binary DXF. Each value comes back as the same bytes: reals are written in
// the fewest digits that read back as the same number, integers in decimal, a chunk in
// hexadecimal, and a string as its bytes, its line feeds, carriage returns and other control
// bytes (which an ASCII line cannot hold) in caret form (^J), a caret that would read as one as
// "^ ".
#pragma once

#include <string>
#include <string_view>

namespace vt::arx::dxf {

// Whether the file's bytes begin with binary DXF's sentinel.
bool IsBinaryDxf(std::string_view data);

// The groups of a binary DXF file as ASCII DXF text (codes right-aligned in three places, LF
// line ends). False, with what is wrong (naming the group by its place in the file), where the
// file ends inside a group or a code is past the last one.
bool BinaryDxfToText(std::string_view data, std::string& text, std::string& error);

// The groups of an ASCII DXF text (whole groups) as binary DXF (two-byte codes), after the
// sentinel where `sentinel` (the file's first piece).
std::string TextToBinaryDxf(std::string_view text, bool sentinel = true);

} // namespace vt::arx::dxf

// SpecDocFiles.h: the files of the outside viewer and editor: a text written whole through a
// temporary file in the same folder renamed into place (an old file stays whole when the write
// fails), and read back; paths in Windows form or POSIX.
#pragma once

#include <string>

namespace vt::specdoc {

// "\n" line ends (with or without a "\r" before them) as "\r\n".
std::string WithCrLf(const std::string& text);
// False when the path cannot be mapped, its folder is missing or a write fails.
bool WriteWhole(const std::string& path, const std::string& bytes);
bool ReadWhole(const std::string& path, std::string& bytes);

} // namespace vt::specdoc

// UpdateFiles.h: the file operations of an update, safe in shared folders: private folders,
// files created exclusively under a temporary name and renamed into place only when complete,
// names that are never followed through a link. POSIX paths throughout.
//
// Error contract: each call answers false (or "") and leaves nothing half-written behind.
#pragma once

#include <cstddef>
#include <string>

namespace vt::installer {

// A new folder "<parent>/<prefix>XXXXXX" of mode 0700; its path, or "".
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix);
// Makes a folder of the mode when missing; true when a folder (not a link) is there afterwards.
bool EnsureFolder(const std::string& path, unsigned mode);
// Removes a file name (a link itself, never its target); true when nothing is left at it.
bool RemoveFileName(const std::string& path);
// Renames a file onto another name (replacing a name there, never following it).
bool RenameFile(const std::string& from, const std::string& to);
// The first line (without its line end) of a regular file opened without following a link.
bool ReadFirstLine(const std::string& path, std::string& line);
// Writes the whole text to a temporary file beside `path` and renames it over `path`.
bool WriteFileAtomically(const std::string& path, const std::string& text);

// A file being received: made exclusively (mode 0600) beside its final name, which it takes
// only on Commit; otherwise removed when the object goes.
class IncomingFile {
public:
    explicit IncomingFile(const std::string& finalPath);
    ~IncomingFile();
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool Write(const void* data, size_t size);
    // Flushes to disk and renames onto the final name (replacing whatever name is there,
    // a planted link included, without following it).
    bool Commit();
    const std::string& Error() const { return m_error; }

private:
    std::string m_final;
    std::string m_temp;
    std::string m_error;
    int m_fd = -1;
};

} // namespace vt::installer

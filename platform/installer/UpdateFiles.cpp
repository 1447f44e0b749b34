// UpdateFiles.cpp: mkdtemp, O_EXCL/O_NOFOLLOW opens and rename for the update's files.
#include "platform/installer/UpdateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vt::installer {

std::string MakePrivateFolder(const std::string& parent, const std::string& prefix)
{
    std::string pattern = parent;
    if (!pattern.empty() && pattern.back() != '/')
        pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    // mkdtemp replaces the six X's in place, so they must end the string and the buffer must be
    // writable; pattern then holds the real path.
    if (!::mkdtemp(pattern.data()))
        return "";
    ::chmod(pattern.c_str(), 0700);
    return pattern;
}

bool EnsureFolder(const std::string& path, unsigned mode)
{
    // An existing name is no failure yet: lstat below decides, and a file or link there gives
    // false. The mode applies only to a folder made here.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFileName(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool RenameFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool ReadFirstLine(const std::string& path, std::string& line)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Tested on the open descriptor, so the file checked is the file read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    line.clear();
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n < 0)
        return false;
    line.assign(buf, static_cast<size_t>(n));
    // Without a line end find_first_of gives npos and all the bytes read are kept; "4.10\r\nx"
    // gives "4.10", and an empty file gives "" with true.
    line = line.substr(0, line.find_first_of("\r\n"));
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& text)
{
    IncomingFile file(path);
    return file.IsOpen() && file.Write(text.data(), text.size()) && file.Commit();
}

IncomingFile::IncomingFile(const std::string& finalPath) : m_final(finalPath)
{
    // Staying in the final name's folder keeps the rename in Commit on one file system.
    m_temp = finalPath + ".partXXXXXX";
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        // Emptied so that the destructor has no name to unlink.
        m_temp.clear();
        return;
    }
    ::fchmod(m_fd, 0600);
}

IncomingFile::~IncomingFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
}

bool IncomingFile::Write(const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    // write may take fewer bytes than asked, so the rest is offered again from where it stopped.
    while (m_fd >= 0 && size > 0) {
        ssize_t n = ::write(m_fd, p, size);
        if (n <= 0) {
            m_error = std::strerror(errno);
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return m_fd >= 0;
}

bool IncomingFile::Commit()
{
    if (m_fd < 0)
        return false;
    // Synced before the rename, so that the final name is not given to data still unwritten.
    const bool synced = ::fsync(m_fd) == 0;
    ::close(m_fd);
    // Marks the descriptor as closed: the destructor does not close it again, and later Write or
    // Commit calls answer false.
    m_fd = -1;
    if (!synced || ::rename(m_temp.c_str(), m_final.c_str()) != 0) {
        m_error = std::strerror(errno);
        return false;
    }
    // The temporary name is gone after the rename. When Commit fails it stays set, and the
    // destructor removes the file.
    m_temp.clear();
    return true;
}

} // namespace vt::installer

// textmode.cpp: text-mode files: CR LF written for each line feed, CR LF read as one line feed.
#include "platform/win32/textmode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win32/error.h"
#include "platform/win32/path_map.h"

namespace vt::win32 {
namespace {

// Reads and writes text files over a POSIX descriptor, translating line ends on the way.
// TextFile::Open maps the path, opens it and hands the descriptor to a PosixTextFile, which closes
// it. The reading methods share m_in, where m_pos marks the first unread byte and Fill adds the
// next block, so they can be mixed on one file. Write expands line feeds into m_out, which goes to
// the file once it holds a block, or on Flush or Close. ToCrLf and FromCrLf make the same
// translation on whole strings.
class PosixTextFile : public TextFile {
public:
    explicit PosixTextFile(int fd) : m_fd(fd) {}
    ~PosixTextFile() override { Close(); }

    bool ReadLine(std::string& line) override
    {
        // The line is built in the caller's string, so that a reader reusing one string
        // allocates nothing per line.
        std::string& out = line;
        out.clear();
        // Tells an empty line from the end of the file: "a\n\n" gives "a", then an empty line with
        // true, then false.
        bool any = false;
        for (;;) {
            if (m_pos == m_in.size() && !Fill())
                break;
            any = true;
            const char* start = m_in.data() + m_pos;
            const void* lf = std::memchr(start, '\n', m_in.size() - m_pos);
            if (lf) {
                size_t n = static_cast<const char*>(lf) - start;
                out.append(start, n);
                m_pos += n + 1;
                // Tested on the assembled line and not on the last piece, so a CR that ended one
                // block and an LF that opens the next still make one line break.
                if (!out.empty() && out.back() == '\r')
                    out.pop_back();
                return true;
            }
            out.append(start, m_in.size() - m_pos);
            m_pos = m_in.size();
        }
        return any;
    }

    const char* ReadLineInPlace(size_t& length) override
    {
        size_t searched = 0; // bytes after m_pos already searched for a line feed
        for (;;) {
            // Taken again on each round, because Fill moves the unread bytes and may reallocate
            // the buffer. The searched count is relative to m_pos and stays right.
            char* start = m_in.data() + m_pos;
            const size_t avail = m_in.size() - m_pos;
            if (const void* lf = std::memchr(start + searched, '\n', avail - searched)) {
                size_t n = static_cast<size_t>(static_cast<const char*>(lf) - start);
                m_pos += n + 1;
                if (n > 0 && start[n - 1] == '\r')
                    --n;
                // For "ab\r\n" n is first 3, then 2, and the zero lands on the CR. Without a CR it
                // replaces the LF. Either way m_pos is already past the break.
                start[n] = '\0';
                length = n;
                return start;
            }
            searched = avail;
            if (!Fill()) {
                // The end of the file: what is left is the last line, without a break.
                const size_t rest = m_in.size() - m_pos;
                if (rest == 0)
                    return nullptr;
                // Adding the zero may move the buffer, so start is taken after it. Setting m_pos
                // to the new end also consumes the zero, and the next call finds nothing left.
                m_in.push_back('\0');
                start = m_in.data() + m_pos;
                m_pos = m_in.size();
                length = rest;
                return start;
            }
        }
    }

    size_t Read(char* buf, size_t n) override
    {
        size_t got = 0;
        while (got < n) {
            if (m_pos == m_in.size() && !Fill())
                break;
            char c = m_in[m_pos++];
            if (c == '\r') {
                // CR LF is one line feed; the LF may be in the next block.
                if (m_pos == m_in.size())
                    Fill();
                // Checked again because Fill may have failed: a CR that ends the file, like any
                // lone CR, is returned unchanged.
                if (m_pos < m_in.size() && m_in[m_pos] == '\n') {
                    ++m_pos;
                    c = '\n';
                }
            }
            buf[got++] = c;
        }
        return got;
    }

    bool Write(const char* text, size_t n) override
    {
        if (m_fd < 0 || m_failed)
            return false;
        // A CR already in the text gets no special treatment: "a\r\n" is written as "a\r\r\n".
        for (size_t i = 0; i < n; ++i) {
            if (text[i] == '\n')
                m_out += '\r';
            m_out += text[i];
        }
        // Below one block the text is only held in memory, so true does not mean that it has
        // reached the file. A later failure shows in Flush or Close.
        if (m_out.size() >= kBlock)
            return Flush();
        return true;
    }

    bool Flush() override
    {
        if (m_fd < 0)
            return false;
        size_t done = 0;
        while (done < m_out.size()) {
            ssize_t w = ::write(m_fd, m_out.data() + done, m_out.size() - done);
            if (w < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as a full disk; otherwise the loop could go round
            // forever.
            if (w <= 0) {
                SetLastErrorFromErrno(w < 0 ? errno : ENOSPC);
                // The failure is permanent: the unwritten text is dropped, later writes are
                // refused, and Close answers false even with nothing left to flush.
                m_failed = true;
                m_out.clear();
                return false;
            }
            done += static_cast<size_t>(w);
        }
        m_out.clear();
        return !m_failed;
    }

    bool Close() override
    {
        if (m_fd < 0)
            return !m_failed;
        bool ok = Flush();
        if (::close(m_fd) != 0) {
            SetLastErrorFromErrno(errno);
            ok = false;
        }
        // Set even when close failed, so that the destructor or a second Close does not touch a
        // descriptor number that may by then belong to another file.
        m_fd = -1;
        return ok && !m_failed;
    }

private:
    static constexpr size_t kBlock = 64 * 1024;

    // Reads the next block, keeping what is not consumed yet; false at the end or on error.
    bool Fill()
    {
        if (m_fd < 0 || m_eof)
            return false;
        // Drops what was read and moves the rest to the front, so the buffer grows beyond a block
        // only for an unfinished line. Pointers into it are invalid afterwards.
        m_in.erase(0, m_pos);
        m_pos = 0;
        size_t old = m_in.size();
        m_in.resize(old + kBlock);
        ssize_t r;
        do
            r = ::read(m_fd, m_in.data() + old, kBlock);
        while (r < 0 && errno == EINTR);
        if (r <= 0) {
            if (r < 0)
                SetLastErrorFromErrno(errno);
            m_in.resize(old);
            // A read error ends the file just as its real end does; the last error is what tells
            // them apart.
            m_eof = true;
            return false;
        }
        m_in.resize(old + static_cast<size_t>(r));
        return true;
    }

    int m_fd;
    std::string m_in;
    size_t m_pos = 0;
    bool m_eof = false;
    std::string m_out;
    bool m_failed = false;
};

} // namespace

std::unique_ptr<TextFile> TextFile::Open(const std::string& path, Mode mode, unsigned long* error)
{
    std::string posix;
    if (!MapWindowsPath(path, posix)) {
        DWORD code = IsUncPath(path) ? ERROR_BAD_NETPATH : ERROR_PATH_NOT_FOUND;
        SetLastError(code);
        if (error)
            *error = code;
        return nullptr;
    }
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case Mode::Append:
    case Mode::AppendPrivate: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    }
    // These permissions count only when open creates the file, and the process's umask still
    // narrows them. An existing private log is handled by the fchmod below.
    const mode_t created = mode == Mode::AppendPrivate ? 0600 : 0666;
    int fd;
    do
        fd = ::open(posix.c_str(), flags, created);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        DWORD code = SetLastErrorFromErrno(errno, posix);
        if (error)
            *error = code;
        return nullptr;
    }
    struct stat st {};
    const bool statted = fstat(fd, &st) == 0;
    // A directory can be opened for reading on POSIX, so it has to be turned away here.
    if (statted && S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        if (error)
            *error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    // Keeps the owner's own bits and drops those of group and others: 0644 becomes 0600.
    if (mode == Mode::AppendPrivate && statted && st.st_uid == geteuid() && (st.st_mode & 0077) != 0)
        fchmod(fd, st.st_mode & 0700);
    if (error)
        *error = ERROR_SUCCESS;
    return std::make_unique<PosixTextFile>(fd);
}

std::string ToCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string FromCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the CR is skipped; the next round copies the LF. "a\r\r\nb" becomes "a\r\nb", since
        // the first CR has no LF after it.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

} // namespace vt::win32

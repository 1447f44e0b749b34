// clipboard_channel.cpp: the per-user clipboard channel: the clipboard text of the user's
// programs in the file "clipboard" of the private folder "vellumtide-clipboard" (mode 0700)
// of the user's run-time folder.
//
// The file is one header line, "VTCLIP01 <writer> <0|1> <length>", and the text. <writer>
// names one copy of one process (process id, a random number of the process, a count), so a
// reader sees that another program took the clipboard by a writer it has not seen. A writer
// writes a new file beside it and renames it over the old one: a reader sees the whole old
// clipboard or the whole new one. A file that is not a regular file of ours, or whose length
// disagrees with its header, is taken as no clipboard at all.
#include "platform/win32/clipboard_shared.h"

#include "platform/win32/mutex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace vt::win32::detail {

namespace {

constexpr char kMagic[] = "VTCLIP01";
constexpr size_t kMaxHeader = 128;

bool WriteAll(int fd, const char* p, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, char* p, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The clipboard file as read: its writer ("" for none) and its text.
struct Board {
    std::string writer;
    SharedText text;
};

class ChannelClipboard final : public SharedClipboard {
public:
    void publish(const SharedText& text) override
    {
        const std::string folder = PrivateRuntimeFolder("vellumtide-clipboard");
        if (folder.empty())
            return;
        const std::string writer = NextWriter();
        char header[kMaxHeader];
        const int headerSize = std::snprintf(header, sizeof header, "%s %s %d %zu\n", kMagic, writer.c_str(),
                                             text.has ? 1 : 0, text.has ? text.text.size() : size_t{0});
        std::string temp = folder + "/.clipboard-XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return;
        const bool written = WriteAll(fd, header, static_cast<size_t>(headerSize)) &&
                             (!text.has || WriteAll(fd, text.text.data(), text.text.size()));
        if (::close(fd) != 0 || !written || ::rename(temp.c_str(), (folder + "/clipboard").c_str()) != 0) {
            ::unlink(temp.c_str());
            return;
        }
        m_seen = writer;
    }

    bool changedElsewhere(SharedText& text) override
    {
        Board board;
        if (!Read(board))
            return false;
        if (board.writer == m_seen)
            return false;
        m_seen = board.writer;
        text = std::move(board.text);
        return true;
    }

private:
    // A writer name no other copy of any process uses.
    std::string NextWriter()
    {
        if (m_pid != ::getpid()) { // first use, or a forked child
            m_pid = ::getpid();
            m_nonce = std::random_device{}();
            m_count = 0;
        }
        return std::to_string(m_pid) + "." + std::to_string(m_nonce) + "." + std::to_string(++m_count);
    }

    // Reads the clipboard file; a missing or unusable file is a board without a writer. False
    // only when the folder cannot be used (nothing is shared then).
    static bool Read(Board& board)
    {
        const std::string folder = PrivateRuntimeFolder("vellumtide-clipboard");
        if (folder.empty())
            return false;
        const int fd = ::open((folder + "/clipboard").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return true;
        Parse(fd, board);
        ::close(fd);
        return true;
    }

    static void Parse(int fd, Board& board)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            return;
        char header[kMaxHeader + 1] = {};
        const ssize_t got = ::pread(fd, header, kMaxHeader, 0);
        const char* end = got > 0 ? static_cast<const char*>(std::memchr(header, '\n', static_cast<size_t>(got))) : nullptr;
        if (!end)
            return;
        char magic[16] = {}, writer[96] = {};
        int has = 0;
        size_t length = 0;
        if (std::sscanf(header, "%15s %95s %d %zu", magic, writer, &has, &length) != 4 || std::strcmp(magic, kMagic) != 0)
            return;
        const size_t headerSize = static_cast<size_t>(end - header) + 1;
        if (static_cast<unsigned long long>(st.st_size) != headerSize + length || (has == 0 && length != 0))
            return;
        std::string text(length, '\0');
        if (::lseek(fd, static_cast<off_t>(headerSize), SEEK_SET) < 0 || !ReadAll(fd, text.data(), length))
            return;
        board.writer = writer;
        board.text.has = has != 0;
        board.text.text = std::move(text);
    }

    std::string m_seen; // the writer of what this process holds
    pid_t m_pid = 0;
    unsigned m_nonce = 0;
    unsigned long m_count = 0;
};

} // namespace

std::unique_ptr<SharedClipboard> NewChannelClipboard() { return std::make_unique<ChannelClipboard>(); }

} // namespace vt::win32::detail

// clipboard_channel.cpp: the per-user clipboard channel: the clipboard text of the user's
// programs in the file "clipboard" of the private folder "vellumtide-clipboard" (mode 0700)
// of the user's run-time folder.
//
// The file is one header line, "VTCLIP01 <writer> <0|1> <length>", and the text. <writer>
// names one copy of one process ("<process id>.<random number of the process>.<count>"), so a
// reader sees that another program took the clipboard by a writer it has not seen. Fields are
// split by one space; numbers are decimal, without sign or leading zeros. A writer writes a new
// file beside it and renames it over the old one: a reader sees the whole old clipboard or the
// whole new one. A text longer than kMaxSharedText is written as no text.
//
// The reader trusts nothing of the file: it opens it without blocking and without following a
// link, takes only a regular file of ours, a header in exactly the form above, and a length up
// to kMaxSharedText that agrees with the file's size; anything else is taken as no clipboard at
// all, before anything is allocated for it.
#include "platform/win32/clipboard_shared.h"

#include "platform/win32/mutex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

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

// A number as the writer writes it: 1 to 20 decimal digits, no sign, no leading zero; false
// when `text` is not one or its value is above `max`.
bool ParseNumber(std::string_view text, unsigned long long max, unsigned long long& value)
{
    if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0'))
        return false;
    value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9')
            return false;
        const unsigned digit = static_cast<unsigned>(ch - '0');
        if (value > (max - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

// The next field of `line` up to a space (or its end); the space is passed over.
std::string_view NextField(std::string_view& line)
{
    const size_t space = line.find(' ');
    const std::string_view field = line.substr(0, space);
    line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    return field;
}

// The header line (without its line end) in exactly its written form; false for anything else,
// a length above kMaxSharedText included.
bool ParseHeader(std::string_view line, std::string& writer, bool& has, size_t& length)
{
    const bool lastField = line.find(' ') == std::string_view::npos;
    if (lastField || NextField(line) != kMagic)
        return false;
    const std::string_view name = NextField(line);
    std::string_view parts = name;
    for (int i = 0; i < 3; ++i) {
        const size_t dot = parts.find('.');
        if ((dot == std::string_view::npos) != (i == 2))
            return false;
        unsigned long long part = 0;
        if (!ParseNumber(parts.substr(0, dot), ~0ULL, part))
            return false;
        parts = dot == std::string_view::npos ? std::string_view{} : parts.substr(dot + 1);
    }
    const std::string_view flag = NextField(line);
    if (flag != "0" && flag != "1")
        return false;
    // The length is the last field: no space may follow it.
    if (line.find(' ') != std::string_view::npos)
        return false;
    unsigned long long size = 0;
    if (!ParseNumber(line, kMaxSharedText, size))
        return false;
    writer.assign(name);
    has = flag == "1";
    length = static_cast<size_t>(size);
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
        // A text no reader takes is offered as none (this process keeps it for itself).
        const bool has = text.has && text.text.size() <= kMaxSharedText;
        char header[kMaxHeader];
        const int headerSize = std::snprintf(header, sizeof header, "%s %s %d %zu\n", kMagic, writer.c_str(),
                                             has ? 1 : 0, has ? text.text.size() : size_t{0});
        std::string temp = folder + "/.clipboard-XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return;
        const bool written = WriteAll(fd, header, static_cast<size_t>(headerSize)) &&
                             (!has || WriteAll(fd, text.text.data(), text.text.size()));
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
    // only when the folder cannot be used (nothing is shared then). Opening never blocks (a
    // FIFO of that name) nor follows a link; the kind of file is checked on what was opened.
    static bool Read(Board& board)
    {
        const std::string folder = PrivateRuntimeFolder("vellumtide-clipboard");
        if (folder.empty())
            return false;
        const int fd = ::open((folder + "/clipboard").c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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
        char header[kMaxHeader] = {};
        const ssize_t got = ::pread(fd, header, kMaxHeader, 0);
        const char* end = got > 0 ? static_cast<const char*>(std::memchr(header, '\n', static_cast<size_t>(got))) : nullptr;
        if (!end)
            return;
        std::string writer;
        bool has = false;
        size_t length = 0;
        if (!ParseHeader(std::string_view(header, static_cast<size_t>(end - header)), writer, has, length))
            return;
        const size_t headerSize = static_cast<size_t>(end - header) + 1;
        if (static_cast<unsigned long long>(st.st_size) != headerSize + length || (!has && length != 0))
            return;
        std::string text(length, '\0');
        if (::lseek(fd, static_cast<off_t>(headerSize), SEEK_SET) < 0 || !ReadAll(fd, text.data(), length))
            return;
        board.writer = std::move(writer);
        board.text.has = has;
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

// CStdioFile.cpp: line-wise files: text mode through vt::win32::TextFile, binary mode over
// CFile, both with a read-ahead buffer for ReadString.
#include "platform/mfc/CStdioFile.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "platform/win32/error.h"
#include "platform/win32/path_map.h"
#include "platform/win32/textmode.h"

// Serves line reads from a read-ahead buffer that sits above one of two backends: a text file
// object when m_text is set, otherwise the CFile descriptor. Open picks the backend from the
// flags, and the other methods branch on m_text. Buffered bytes have already left the backend but
// not yet reached the caller, so binary writes, seeks and position queries must correct for them.
// ReadString and Read share this buffer and can be mixed. Failures in text mode pass through
// TextFailed, which remembers the first code until Close or Abort.
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
constexpr size_t kChunk = 16384;
constexpr ULONGLONG kBadPosition = static_cast<ULONGLONG>(-1);

// Writing without modeCreate, and modeCreate with modeNoTruncate, append to the file.
bool Appends(UINT flags)
{
    if (flags & CFile::modeCreate)
        return (flags & CFile::modeNoTruncate) != 0;
    return (flags & 3) == CFile::modeWrite;
}
} // namespace

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(LPCTSTR path, UINT openFlags)
{
    Open(path, openFlags);
}

// The result of closing is dropped here, so a caller that must learn of a late write failure has
// to call Close first.
CStdioFile::~CStdioFile()
{
    if (m_text)
        m_text->Close();
}

BOOL CStdioFile::Open(LPCTSTR path, UINT openFlags, CFileException* error)
{
    // Closes whatever was open and clears the buffer and the remembered error, so a failed Open
    // leaves the object closed.
    Abort();
    // Text wins when both type flags are given, and also when neither is.
    const bool text = (openFlags & typeText) || !(openFlags & typeBinary);
    if (!text) {
        UINT flags = openFlags;
        if (!(flags & modeCreate) && (flags & 3) == modeWrite)
            flags |= modeCreate | modeNoTruncate; // appending creates a missing file
        if (!OpenDescriptor(path, flags, error))
            return FALSE;
        // The position is moved to the end once, at opening; a later Seek can still move it
        // elsewhere.
        if (Appends(openFlags) && CFile::Seek(0, end) == kBadPosition) {
            // The code is saved before Abort, whose own calls could replace it.
            DWORD code = GetLastError();
            CFile::Abort();
            return Fail(code, error, path);
        }
        return TRUE;
    }

    if (!path || !*path)
        return Fail(ERROR_INVALID_NAME, error, path);
    vt::win32::TextFile::Mode mode;
    UINT access = openFlags & 3;
    // Reading combined with modeCreate matches neither branch and is refused, just like read-write
    // access.
    if (access == modeRead && !(openFlags & modeCreate))
        mode = vt::win32::TextFile::Mode::Read;
    else if (access == modeWrite)
        mode = Appends(openFlags) ? vt::win32::TextFile::Mode::Append : vt::win32::TextFile::Mode::Write;
    else
        return Fail(ERROR_NOT_SUPPORTED, error, path);
    unsigned long code = ERROR_SUCCESS;
    auto file = vt::win32::TextFile::Open(path, mode, &code);
    // A failed open that left no code still reports ERROR_GEN_FAILURE, so the caller never sees a
    // failure marked as success.
    if (!file)
        return Fail(code != ERROR_SUCCESS ? static_cast<DWORD>(code) : ERROR_GEN_FAILURE, error, path);
    m_text = std::move(file);
    // GetLength needs this path later to ask the file system for the size.
    m_strFileName = path;
    if (error)
        *error = CFileException();
    return TRUE;
}

BOOL CStdioFile::IsOpen() const
{
    return m_text != nullptr || CFile::IsOpen();
}

UINT CStdioFile::ReadRaw(void* buf, UINT count)
{
    if (m_text)
        return static_cast<UINT>(m_text->Read(static_cast<char*>(buf), count));
    return CFile::Read(buf, count);
}

// Appends one chunk behind the unread bytes, after dropping the consumed ones. With m_pos 16000 in
// a buffer of 16384, 384 bytes stay; if ReadRaw then gives 100, the buffer ends at 484. False
// means nothing was added, and the unread bytes are still there. Pointers into m_buf are invalid
// after this call.
bool CStdioFile::FillBuffer()
{
    if (m_pos > 0) {
        m_buf.erase(0, m_pos);
        m_pos = 0;
    }
    size_t had = m_buf.size();
    m_buf.resize(had + kChunk);
    UINT n = ReadRaw(m_buf.data() + had, static_cast<UINT>(kChunk));
    m_buf.resize(had + n);
    return n > 0;
}

// Searches the unread bytes for a newline and refills until one turns up or the input ends. For
// "ab\ncd" the calls give "ab", then "cd", then FALSE. An empty line answers TRUE with an empty
// string, so only the result tells the end. In binary mode a CR before the newline stays in the
// line.
BOOL CStdioFile::ReadString(CString& line)
{
    for (;;) {
        // Taken anew on each round, because FillBuffer moves and may reallocate the buffer.
        const char* start = m_buf.data() + m_pos;
        const void* nl = std::memchr(start, '\n', Unread());
        if (nl) {
            size_t len = static_cast<const char*>(nl) - start;
            line = CString(std::string(start, len));
            m_pos += len + 1;
            return TRUE;
        }
        if (!FillBuffer()) {
            if (Unread() == 0) {
                line.Empty();
                return FALSE;
            }
            line = CString(m_buf.substr(m_pos));
            m_pos = m_buf.size();
            return TRUE;
        }
    }
}

// Copies piece by piece, so a line may span several refills. A line longer than the room is split:
// with max 4, "hello\n" comes back as "hel" and then "lo\n". With max 1 there is no room for data,
// so the answer is null even before the end.
LPTSTR CStdioFile::ReadString(LPTSTR buf, UINT max)
{
    if (!buf || max == 0)
        return nullptr;
    size_t room = max - 1;
    size_t got = 0;
    while (got < room) {
        if (Unread() == 0 && !FillBuffer())
            break;
        const char* start = m_buf.data() + m_pos;
        size_t take = std::min(room - got, Unread());
        const void* nl = std::memchr(start, '\n', take);
        if (nl)
            take = static_cast<const char*>(nl) - start + 1;
        std::memcpy(buf + got, start, take);
        got += take;
        m_pos += take;
        if (nl)
            break;
    }
    buf[got] = '\0';
    return got > 0 ? buf : nullptr;
}

BOOL CStdioFile::WriteString(LPCTSTR text)
{
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Write(text, static_cast<UINT>(std::strlen(text)));
}

// Hands out the read-ahead first, then reads the rest straight into the caller's memory without
// buffering. It repeats short reads, so fewer than count bytes means that ReadRaw answered 0.
UINT CStdioFile::Read(void* buf, UINT count)
{
    if (!buf || count == 0)
        return 0;
    UINT done = 0;
    if (Unread() > 0) {
        size_t take = std::min<size_t>(count, Unread());
        std::memcpy(buf, m_buf.data() + m_pos, take);
        m_pos += take;
        done = static_cast<UINT>(take);
    }
    while (done < count) {
        UINT n = ReadRaw(static_cast<char*>(buf) + done, count - done);
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

// Moves the descriptor back to where the caller believes it is. After a chunk of 16384 bytes with
// 10 consumed, it seeks by -16374 and lands on 10; without this a write would go to 16384. The
// unread count must be taken before the buffer is cleared.
BOOL CStdioFile::DropReadAhead()
{
    size_t unread = Unread();
    m_buf.clear();
    m_pos = 0;
    if (unread > 0 && !m_text && CFile::Seek(-static_cast<LONGLONG>(unread), current) == kBadPosition)
        return FALSE;
    return TRUE;
}

BOOL CStdioFile::Write(const void* buf, UINT count)
{
    if (m_text) {
        if (count > 0 && !buf) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Cleared so that TextFailed can tell a code set by this call from a stale one.
        SetLastError(ERROR_SUCCESS);
        return m_text->Write(static_cast<const char*>(buf), count) ? TRUE : TextFailed();
    }
    if (!DropReadAhead())
        return FALSE;
    return CFile::Write(buf, count);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    if (m_text) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return kBadPosition;
    }
    // The descriptor is ahead of the caller by the unread bytes, so a relative move is shortened
    // by them. With the descriptor at 16384 and the caller at 10, an offset of 5 becomes -16369
    // and ends at 15.
    if (from == current)
        offset -= static_cast<LONGLONG>(Unread());
    m_buf.clear();
    m_pos = 0;
    return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetLength() const
{
    if (!m_text)
        return CFile::GetLength();
    // Pushes pending output to the file first, as stat sees only what has been handed to the
    // system.
    m_text->Flush();
    std::string posix;
    struct stat st {};
    if (!vt::win32::MapWindowsPath(m_strFileName.str(), posix) || ::stat(posix.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return static_cast<ULONGLONG>(st.st_size);
}

BOOL CStdioFile::SetLength(ULONGLONG newLength)
{
    if (m_text) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // Done before the resize, so that later reads fetch the new contents and not bytes buffered
    // from the old ones.
    if (!DropReadAhead())
        return FALSE;
    return CFile::SetLength(newLength);
}

ULONGLONG CStdioFile::GetPosition() const
{
    if (m_text) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return kBadPosition;
    }
    ULONGLONG pos = CFile::GetPosition();
    // The error value is passed on unchanged; subtracting from it would make it look like a real
    // position.
    return pos == kBadPosition ? pos : pos - Unread();
}

BOOL CStdioFile::Flush()
{
    if (m_text) {
        SetLastError(ERROR_SUCCESS);
        return m_text->Flush() ? TRUE : TextFailed();
    }
    return CFile::Flush();
}

BOOL CStdioFile::Close()
{
    m_buf.clear();
    m_pos = 0;
    if (m_text) {
        // Taken out of the member first, so the object counts as closed even when closing fails.
        auto file = std::move(m_text);
        SetLastError(ERROR_SUCCESS);
        BOOL ok = file->Close() ? TRUE : TextFailed();
        // Reset only after TextFailed has used it, so the next file starts without an old error.
        m_textError = ERROR_SUCCESS;
        return ok;
    }
    return CFile::Close();
}

BOOL CStdioFile::TextFailed()
{
    // The text file reports its first failure only once; later calls repeat that code.
    DWORD code = GetLastError();
    // A call that failed without a code repeats the remembered one, or ERROR_WRITE_FAULT when
    // there is none. If the first write fails with ERROR_DISK_FULL and Flush then fails silently,
    // Flush reports ERROR_DISK_FULL too.
    if (code == ERROR_SUCCESS)
        code = m_textError != ERROR_SUCCESS ? m_textError : ERROR_WRITE_FAULT;
    if (m_textError == ERROR_SUCCESS)
        m_textError = code;
    SetLastError(code);
    return FALSE;
}

void CStdioFile::Abort()
{
    m_textError = ERROR_SUCCESS;
    m_buf.clear();
    m_pos = 0;
    if (m_text) {
        m_text->Close();
        m_text.reset();
    }
    CFile::Abort();
}

// textmode.h: Windows C runtime text mode, reproduced. A file opened in text mode is written
// with CR LF line ends ("\n" becomes "\r\n") and read with CR LF taken as one line break; a
// lone CR inside a line is kept as it is. Every text-mode file of the system goes through
// this one API.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace vt::win32 {

class TextFile {
public:
    // AppendPrivate: as Append, for a file only its owner may read (a log that may hold
    // anything the program saw): made with owner-only permissions, and an existing file of the
    // owner's is set to them.
    enum class Mode { Read, Write, Append, AppendPrivate };
    // Opens a Windows-form or POSIX path (mapped through MapWindowsPath). Returns null on
    // failure with the Win32 error code in *error (when error is not null).
    static std::unique_ptr<TextFile> Open(const std::string& path, Mode mode, unsigned long* error = nullptr);
    virtual ~TextFile() = default;

    // Reads one line without its line break into line; returns false at the end of the file.
    // A last line without a line break is returned too. Lines of any length are read whole.
    virtual bool ReadLine(std::string& line) = 0;
    // Reads one line as ReadLine does, without copying it: the line stays in the file's read
    // buffer, ended by a zero byte in place of its line break, and a pointer to it is
    // returned (null at the end of the file) with its length in length (a zero byte inside
    // the line counts). The line stays in place until the next read or Close.
    virtual const char* ReadLineInPlace(size_t& length) = 0;
    // Reads up to n bytes of translated text (CR LF -> LF); returns the count, 0 at the end.
    virtual size_t Read(char* buf, size_t n) = 0;
    // Writes text, turning each "\n" into "\r\n". Returns false when not everything was
    // written (for example a full disk).
    virtual bool Write(const char* text, size_t n) = 0;
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    virtual bool Flush() = 0;
    // Closes the file; false when a buffered write or the close itself failed.
    virtual bool Close() = 0;
};

// Pure helpers, testable without a disk.
std::string ToCrLf(const std::string& text);          // "\n" -> "\r\n"
std::string FromCrLf(const std::string& text);        // "\r\n" -> "\n", lone CR kept

} // namespace vt::win32

// DrawingFile.h: putting a saved drawing's bytes in place of its file.
//
// The drawing file a path names is the file at the end of its symbolic links: that file is
// replaced and every link stays a link. A file that the user may not write is refused and left
// as it is: one that the system denies writing to (access(2) for the effective user), and one
// that has no write permission bit at all, which a user who may override permissions (root)
// would otherwise replace without a word. The bytes go to a temporary file beside the drawing
// ("<name>.saving-XXXXXX", locked while it is written; a name too long for that is cut and
// marked with a hash of the whole name, "<start of name>~1a2b3c4d.saving-XXXXXX"), which takes the drawing's mode and,
// where the user may set them, its owner and group (a new drawing: 0666 less the umask), is
// flushed to disk and renamed over the drawing, so a failed save leaves the former file whole.
// Before that, temporary files of this drawing that earlier saves left behind when they were
// killed are removed: files of exactly that name, of this user, older than this process and
// not locked by a save still running (and "<name>.XXXXXX" files that earlier versions left,
// when they hold the start of a drawing but not its end). Nothing else in the folder is touched.
//
// Errors: eFileAccessErr, with `error` saying why in words that do not name the drawing (the
// caller names it); eUserBreak ("stopped") when the caller asked the save to stop
// (DrawingStop.h). The drawing's file is then as it was and the temporary file is gone.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/arx/AcadErrorStatus.h"

namespace vt::arx {

// The calls a save writes its bytes with. Tests replace one to make it fail (a full disk) or
// to stop the process in the middle of a save, and put the former one back.
struct DrawingSaveCalls {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
};
DrawingSaveCalls& SaveCalls();

// A drawing's file written a piece at a time: open() makes the temporary file beside it (the
// drawing's checks and the removal of leftovers first), write() adds bytes, commit() flushes it
// to disk and renames it over the drawing. A writer abandoned (or destroyed) before its commit
// removes the temporary file and leaves the drawing as it was.
class DrawingFileWriter {
public:
    DrawingFileWriter() = default;
    ~DrawingFileWriter();
    DrawingFileWriter(const DrawingFileWriter&) = delete;
    DrawingFileWriter& operator=(const DrawingFileWriter&) = delete;

    Acad::ErrorStatus open(const std::string& posixPath, std::string& error);
    // False once a write failed or the caller asked the save to stop: commit() then says why.
    bool write(std::string_view bytes);
    // Empties the temporary file, to write the drawing again from its start.
    bool restart();
    // Marks the save stopped by its caller: commit() removes the temporary file.
    void stop() { m_stopped = true; }
    // Whether it is open and no write failed or stopped.
    bool ok() const { return m_fd >= 0 && !m_why && !m_stopped; }
    Acad::ErrorStatus commit(std::string& error);
    void abandon();

private:
    int m_fd = -1;
    std::string m_target, m_temporary;
    int m_why = 0; // the errno of a failed write
    bool m_stopped = false;
};

// The whole of a drawing's bytes put in place of its file (a DrawingFileWriter's steps).
Acad::ErrorStatus WriteDrawingFile(const std::string& posixPath, const std::string& bytes, std::string& error);

// A file name made of `name` and `suffix` that fits in `limit` bytes: the two joined when they
// fit; else the name cut (at a whole UTF-8 character) and followed by '~' and eight hexadecimal
// digits of a hash of the whole name, then the suffix, so that the file still names its drawing
// and no other.
std::string FileNameWithin(const std::string& name, const std::string& suffix, size_t limit);
// The longest file name the folder takes (NAME_MAX where the system does not say).
size_t FileNameLimit(const std::string& folder);

// The part of a temporary file's name that follows the drawing's name: ".saving-".
const char* SavingInfix();

} // namespace vt::arx

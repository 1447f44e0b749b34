// DrawingLock.h: the lock file a host keeps beside each drawing it has open, so that a second
// host opening the same drawing is told who has it, and the identity of a drawing file (device,
// inode, size, modification time) by which a save notices that the file changed on disk.
//
// The lock file of "<folder>/plan.dwg" is "<folder>/.plan.dwg.vtlock": text lines "user NAME",
// "machine HOST", "since YYYY-MM-DDTHH:MM:SSZ", "process PID", "end". Whether its owner is
// alive is not read from the pid: the owning host holds an open-file-description record lock
// (F_OFD_SETLK) on the whole file for as long as it has the drawing open, and the system drops
// that lock when the host ends in any way. A lock file nobody holds was left by a host that
// ended and is taken over. Taking a lock is safe against hosts racing for it: the record lock
// decides, and a winner checks that the file it locked is still the one at the path (an owner
// that closes the drawing removes the file while it still holds the lock).
#pragma once

#include <sys/types.h>

#include <ctime>
#include <memory>
#include <string>

namespace vt::host {

// Who has a drawing open, as its lock file says.
struct LockOwner {
    std::string user;
    std::string machine;
    std::string since; // "2026-12-16T05:09:29Z"
    long process = 0;
    // "alice on ws-3 (process 4242) since 2026-12-16T05:09:29Z"
    std::string describe() const;
    // Whether the lock is this process's own (this machine, this process number).
    bool isThisProcess() const;
};

// The path a drawing is locked by: the file its path names at the end of its symbolic links
// (a save writes that file), or, for a file not there yet, its name in the real folder; so that
// hosts reaching one file by different paths find one lock.
std::string LockedPathOf(const std::string& posixDrawing);
// "<folder>/.<name>.vtlock" for "<folder>/<name>" (a path as LockedPathOf gives it).
std::string LockFileOf(const std::string& posixDrawing);

class DrawingLock {
public:
    enum class Outcome {
        kTaken,       // this host holds the lock now (tookOver: the former owner had ended)
        kHeld,        // a live host holds it: `owner` says who
        kUnavailable, // no lock file could be made or locked beside the drawing: `error` says why
    };
    struct Result {
        Outcome outcome = Outcome::kUnavailable;
        std::unique_ptr<DrawingLock> lock; // kTaken
        LockOwner owner;                   // kHeld: the holder; kTaken with tookOver: who had ended
        bool tookOver = false;
        std::string error;
    };
    // Takes the lock of the drawing at that POSIX path (see LockedPathOf) for this process.
    static Result Take(const std::string& posixDrawing);

    DrawingLock(const DrawingLock&) = delete;
    DrawingLock& operator=(const DrawingLock&) = delete;
    ~DrawingLock(); // removes the lock file, then lets the lock go
    // The drawing's path as LockedPathOf gives it.
    const std::string& drawing() const { return m_drawing; }
    const std::string& file() const { return m_file; }

private:
    DrawingLock(int fd, std::string drawing, std::string file);
    int m_fd;
    std::string m_drawing;
    std::string m_file;
};

// A drawing file as a host last read or wrote it.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    bool operator==(const FileIdentity& o) const;
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};
FileIdentity IdentityOf(const std::string& posixPath);

} // namespace vt::host

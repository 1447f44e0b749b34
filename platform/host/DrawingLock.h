// DrawingLock.h: the lock a host keeps on each drawing it has open, so that a second host
// opening the same drawing is told who has it, and the identity of a drawing file (device,
// inode, size, modification time) by which a save notices that the file changed on disk.
//
// Two things make the lock:
// - The drawing file itself: the owner holds an open-file-description record lock
//   (F_OFD_SETLK) on one byte far beyond the end of the file. That lock belongs to the file,
//   not to a name, so a host reaching the same file by a second name (a hard link) or a second
//   mount finds it taken. A save replaces the file (a new one is renamed over it): the owner
//   then moves its lock to the new file (Follow).
// - The lock file beside the drawing's name, which says who has it: "<folder>/.plan.dwg.vtlock"
//   for "<folder>/plan.dwg" (a name too long for that is shortened and marked with a hash of
//   the whole name, as the drawing layer's FileNameWithin does), text lines "user NAME",
//   "machine HOST", "since YYYY-MM-DDTHH:MM:SSZ", "process PID", "boot ID" (the machine's
//   boot), "started TICKS" (the process's start, as /proc says), "file DEVICE:INODE" (the
//   drawing file it was written for), "end"; readers skip lines they do not know. The owner
//   holds an F_OFD_SETLK lock on the whole lock file too, which also covers a drawing that has
//   no file yet (a first save to a new name).
// The system drops both record locks when the owner ends in any way, so whether the owner is
// alive is not read from the process number. A lock file nobody holds was left by a host that
// ended, or was copied along with the drawing from another folder (it names another file): it
// is taken over and the caller says so. A lock file of another user that this user may not
// write (a shared folder with the sticky bit, where it cannot be removed either) is left as it
// is, and this host's lock file is kept beside it under a name of this user
// (".plan.dwg.vtlock-UID"). Hosts racing for a drawing end with one owner: the record lock on
// the drawing file decides (on the lock file for a drawing not written yet).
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
    std::string boot;          // the machine's boot id
    unsigned long long started = 0; // the process's start, in clock ticks after the boot
    std::string file;          // "DEVICE:INODE" of the drawing file it was written for
    // "alice on ws-3 (process 4242) since 2026-12-16T05:09:29Z"
    std::string describe() const;
    // Whether the lock is this process's own (this machine, this process number).
    bool isThisProcess() const;
};

// The path a drawing is locked by: the file its path names at the end of its symbolic links
// (a save writes that file), or, for a file not there yet, its name in the real folder.
std::string LockedPathOf(const std::string& posixDrawing);
// The lock file of a drawing (a path as LockedPathOf gives it): "<folder>/.<name>.vtlock",
// shortened for a long name. With a user id: the name that user keeps a lock file under when
// the common one is another user's that it may not write ("<...>.vtlock-UID").
std::string LockFileOf(const std::string& posixDrawing);
std::string LockFileOf(const std::string& posixDrawing, uid_t user);

class DrawingLock {
public:
    enum class Outcome {
        kTaken,       // this host holds the lock now
        kHeld,        // a live host holds it: `owner` says who (empty when not known)
        kUnavailable, // no lock could be made: `error` says why, in words that name no drawing
    };
    enum class Former {
        kNone,   // no lock file was there
        kEnded,  // `owner` had the drawing open and its host has ended
        kCopied, // the lock file names another file: it came along with a copy of the drawing
    };
    struct Result {
        Outcome outcome = Outcome::kUnavailable;
        std::unique_ptr<DrawingLock> lock; // kTaken
        LockOwner owner;                   // kHeld: the holder; kTaken: who the lock file named
        Former former = Former::kNone;     // kTaken: what the lock file there was
        bool otherName = false;            // kHeld: the file is open under another of its names
        std::string error;
    };
    // Takes the lock of the drawing at that POSIX path (see LockedPathOf) for this process.
    static Result Take(const std::string& posixDrawing);

    DrawingLock(const DrawingLock&) = delete;
    DrawingLock& operator=(const DrawingLock&) = delete;
    ~DrawingLock(); // removes the lock file, then lets the locks go
    // The drawing's path as LockedPathOf gives it.
    const std::string& drawing() const { return m_drawing; }
    const std::string& file() const { return m_file; }
    // Whether the lock file at the drawing's name is still this lock's (nobody removed it).
    bool stillHeld() const;
    // After a save put a new file in place of the drawing: the lock moves to that file and
    // the lock file names it.
    void follow();

private:
    DrawingLock(int fd, int drawingFd, std::string drawing, std::string file);
    bool writeRecord();
    int m_fd;        // the lock file
    int m_drawingFd; // the drawing file, -1 when it had none or this user may not write it
    std::string m_drawing;
    std::string m_file;
    std::string m_since;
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

// AutosaveCopies.h: the names of the host's automatic saves and the copies of one drawing that
// the automatic save folder holds.
//
// A copy is named "<stem>_<digest>_<session>.sv$": the drawing's title without its extension,
// the digest of the drawing's full path (a new drawing's name), and the session that wrote it
// ("<UTC start>-<process>-<run>@<machine>"), followed by "+<n>" for the n-th window of one
// drawing in that session (a second window keeps a copy of its own; the first has no suffix).
// The digest says which drawing a copy is of; the
// stem is there for a person and is cut (and marked with a hash of the whole stem) where the
// name would not fit the folder, so that every drawing name the file system takes gets a copy.
// The folder's entries are the user's own regular files of one link and a bounded size when the
// host writes them: anything else found under a copy's name (a symbolic link, a hard link to
// another file, a directory, another user's file, a file too large to be a copy) is left alone,
// never read nor removed.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

namespace vt::host {

// 64-bit FNV-1a of a text as 16 hexadecimal digits: a short, stable name for a drawing's path.
std::string AutosaveDigest(const std::string& text);

// The name of a copy within `limit` bytes: "<stem>_<digest>_<session>.sv$", the stem cut where
// the whole would be longer; the digest and the session are always whole.
std::string AutosaveFileName(const std::string& stem, const std::string& digest, const std::string& session,
                             size_t limit);

// A session as the names of its copies give it: "<UTC start>-<process>-<run>@<machine>" (the
// machine's name made fit for a file name).
std::string AutosaveSessionTag(const std::string& startUtc, long process, int run, const std::string& machine);

// The session and window as a copy's name gives them: the session's tag for the first window,
// "<tag>+<n>" for the n-th.
std::string AutosaveWindowTag(const std::string& session, int window);

// What a copy's name says of the session that wrote it; false for a name that is not a copy of
// the drawing with that digest.
struct CopySession {
    std::string tag;     // "<UTC start>-<process>-<run>@<machine>"
    long process = 0;    // 0 when the name does not say
    std::string machine; // "" when the name does not say (copies of earlier versions)
    int window = 1;      // the window of the drawing in that session ("+<n>"; 1 without)
};
bool ParseCopyName(const std::string& entry, const std::string& digest, CopySession& out);

// The largest file taken for an automatic save: a larger one under a copy's name is no copy the
// host wrote (a sparse file, another program's), and is not read.
constexpr off_t kAutosaveMaxBytes = off_t{512} << 20;

// The copies of one drawing in the automatic save folder, and the entries under a copy's name
// that are left alone.
struct FoundCopy {
    std::string path; // the folder's path and the entry
    struct timespec written {};
    CopySession session;
};
struct LeftAlone {
    std::string path;
    std::string why; // "a symbolic link", "another user's file", ...
};
struct CopiesOfDrawing {
    std::vector<FoundCopy> copies; // the newest first
    std::vector<LeftAlone> leftAlone;
};
// The copies of the drawing with that digest written by sessions other than `ownSession` (any
// window of it): the user's own regular files of one link and at most `maxBytes`, looked at
// without following a link.
CopiesOfDrawing FindCopies(const std::string& folder, const std::string& digest, const std::string& ownSession,
                           uid_t user, off_t maxBytes = kAutosaveMaxBytes);

} // namespace vt::host

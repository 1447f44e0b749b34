// AutosaveCopies.cpp: naming the host's automatic saves and finding a drawing's copies (see
// AutosaveCopies.h).
#include "platform/host/AutosaveCopies.h"

#include "platform/arx/DrawingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vt::host {

namespace {
// AutosaveFileName appends this ending and ParseCopyName requires it, so changing it makes
// FindCopies pass over copies already in the folder.
const char kExtension[] = ".sv$";
// The terminating null is left out: five bytes of array, four of extension.
constexpr size_t kExtensionSize = sizeof kExtension - 1;
constexpr size_t kMachineLimit = 64;

// Strictly later: equal times give false both ways round, which is how the sort in FindCopies
// recognises a tie.
bool later(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Why an entry under a copy's name is not read ("" for a copy).
std::string notACopy(const struct stat& st, uid_t user, off_t maxBytes)
{
    // This can only be true because the caller fills `st` without following links. The file type
    // is settled before the link count, since a folder commonly has several links and would be
    // reported as a hard link.
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (st.st_uid != user) return "a file of another user (uid " + std::to_string(static_cast<unsigned long>(st.st_uid)) + ")";
    // A second name of another file (a hard link made in the folder): opening it as a copy
    // would take that file's contents for the drawing's.
    if (st.st_nlink != 1)
        return "a hard link (one of " + std::to_string(static_cast<unsigned long long>(st.st_nlink)) + " names of a file)";
    if (st.st_size > maxBytes)
        return std::to_string(static_cast<long long>(st.st_size)) + " bytes, more than an automatic save holds (" +
               std::to_string(static_cast<long long>(maxBytes)) + ")";
    return "";
}
} // namespace

std::string AutosaveDigest(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    // Bytes are taken unsigned, as a negative char would be sign-extended and flip the high bits
    // of the hash. The multiplication is meant to wrap modulo 2^64.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen digits and the null. Zero padding keeps the width fixed.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

std::string AutosaveFileName(const std::string& stem, const std::string& digest, const std::string& session, size_t limit)
{
    // Only the stem may be shortened: ParseCopyName has to find the digest and session whole.
    return vt::arx::FileNameWithin(stem, "_" + digest + "_" + session + kExtension, limit);
}

std::string AutosaveSessionTag(const std::string& startUtc, long process, int run, const std::string& machine)
{
    std::string name = machine.substr(0, kMachineLimit);
    for (char& c : name) {
        // Replaces the characters ParseCopyName gives a meaning to ('_', '/', '+', '@'), so
        // "my_pc+1" becomes "my-pc-1".
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!plain) c = '-';
    }
    // `startUtc` goes in unchanged and must hold no '-', because the process is read back from
    // after the first one.
    return startUtc + "-" + std::to_string(process) + "-" + std::to_string(run) + "@" + name;
}

std::string AutosaveWindowTag(const std::string& session, int window)
{
    return window <= 1 ? session : session + "+" + std::to_string(window);
}

bool ParseCopyName(const std::string& entry, const std::string& digest, CopySession& out)
{
    // The size test comes first, so the subtraction cannot wrap below zero.
    if (entry.size() < kExtensionSize || entry.compare(entry.size() - kExtensionSize, kExtensionSize, kExtension) != 0)
        return false;
    const std::string marker = "_" + digest + "_";
    // The last match counts, since the stem is free text and may contain the marker itself.
    const size_t at = entry.rfind(marker);
    if (at == std::string::npos || at == 0) return false;
    const size_t from = at + marker.size();
    if (from >= entry.size() - kExtensionSize) return false;
    // From here on a refusal leaves `out` partly filled, so callers may use it only when the
    // result is true.
    out = CopySession();
    out.tag = entry.substr(from, entry.size() - kExtensionSize - from);
    if (out.tag.find('_') != std::string::npos || out.tag.find('/') != std::string::npos) return false;
    // "+<n>": the n-th window of the drawing in that session (a machine's name has no '+').
    if (const size_t plus = out.tag.rfind('+'); plus != std::string::npos) {
        const std::string n = out.tag.substr(plus + 1);
        // Six digits at most keep the number within what atoi can return.
        if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 6) return false;
        out.window = std::atoi(n.c_str());
        if (out.window < 2) return false;
        // With the suffix gone, "S-42-1@pc+2" gives tag "S-42-1@pc", window 2, and the machine
        // below reads "pc". FindCopies can then match its own session whatever the window.
        out.tag.erase(plus);
        if (out.tag.empty()) return false;
    }
    const size_t machineAt = out.tag.find('@');
    if (machineAt != std::string::npos) out.machine = out.tag.substr(machineAt + 1);
    // "<start>-<process>-<run>": the process is the second field.
    const size_t dash = out.tag.find('-');
    // atol stops at the next dash, so "S-42-1@pc" gives 42.
    if (dash != std::string::npos) out.process = std::atol(out.tag.c_str() + dash + 1);
    return true;
}

CopiesOfDrawing FindCopies(const std::string& folder, const std::string& digest, const std::string& ownSession, uid_t user,
                           off_t maxBytes)
{
    CopiesOfDrawing found;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives the same empty result as one without copies.
    if (!dir) return found;
    // The descriptor belongs to `dir` and is released by closedir, so it must not be closed
    // separately.
    const int dfd = ::dirfd(dir);
    while (struct dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        CopySession session;
        // Names are judged before the file is looked at, so unrelated entries never reach
        // `leftAlone`.
        if (!ParseCopyName(entry, digest, session) || session.tag == ownSession) continue;
        // Looked at as the entry itself: a link is never followed out of the folder.
        struct stat st {};
        // An entry that vanished since it was listed is skipped silently.
        if (::fstatat(dfd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const std::string path = folder + "/" + entry;
        if (std::string why = notACopy(st, user, maxBytes); !why.empty()) {
            found.leftAlone.push_back({path, why});
            continue;
        }
        found.copies.push_back({path, st.st_mtim, session});
    }
    ::closedir(dir);
    std::sort(found.copies.begin(), found.copies.end(), [](const FoundCopy& a, const FoundCopy& b) {
        // Newest first; equal times fall back to the path, so the result does not depend on
        // readdir's order.
        if (later(a.written, b.written) || later(b.written, a.written)) return later(a.written, b.written);
        return a.path < b.path;
    });
    std::sort(found.leftAlone.begin(), found.leftAlone.end(),
              [](const LeftAlone& a, const LeftAlone& b) { return a.path < b.path; });
    return found;
}

} // namespace vt::host

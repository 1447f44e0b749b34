// netdrives.cpp: network connections as the network file systems mounted on the machine
// (see netdrives.h).
#include "platform/win32/netdrives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/win32/path_map.h"

namespace {

// Guards g_mountInfoPath only; the mount table itself is read without it.
std::mutex g_lock;
std::string g_mountInfoPath; // "" means /proc/self/mountinfo

struct Mount {
    std::string point;  // POSIX mount point
    std::string fsType;
    std::string source;
};

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Needs three digits after the backslash, else it is copied as it stands. "\040" gives
        // 0*64 + 4*8 + 0 = 32, a blank.
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 2])) && std::isdigit(static_cast<unsigned char>(s[i + 3]))) {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            // The loop's own step passes the backslash, these three pass the digits.
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Reads the table afresh on each call, so new mounts show up without any refresh. A file that
// cannot be opened gives an empty list.
std::vector<Mount> ReadMounts()
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        path = g_mountInfoPath.empty() ? "/proc/self/mountinfo" : g_mountInfoPath;
    }
    std::vector<Mount> mounts;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // Splitting comes before unescaping: a blank inside a mount point is still "\040" here and
        // cannot shift the fields.
        std::vector<std::string> f;
        std::string w;
        while (fields >> w)
            f.push_back(w);
        // id parent major:minor root point options [optional...] - type source superoptions
        size_t dash = 0;
        // The six fixed fields are passed over, since the number of optional ones varies. In "36
        // 35 0:50 / /mnt/s rw shared:1 - cifs //srv/s rw" the dash is field 7, the type 8 and the
        // source 9.
        for (size_t i = 6; i < f.size(); ++i) {
            if (f[i] == "-") {
                dash = i;
                break;
            }
        }
        // A dash of 0 means that none was found, as the search starts at 6. Lines without a type
        // and a source after it are skipped.
        if (f.size() < 5 || dash == 0 || dash + 2 >= f.size())
            continue;
        mounts.push_back(Mount{Unescape(f[4]), f[dash + 1], Unescape(f[dash + 2])});
    }
    return mounts;
}

std::string StripSlash(std::string p)
{
    // A lone "/" is kept, so the root does not turn into an empty string.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Connection {
    std::string local;  // "X:" or ""
    std::string remote; // \\server\share
    std::string provider;
};

std::vector<Connection> Connections()
{
    std::vector<Connection> out;
    for (const Mount& m : ReadMounts()) {
        std::string remote = vt::win32::NetworkMountRemoteName(m.fsType, m.source);
        if (remote.empty())
            continue;
        // The file-system type, such as "cifs", serves as the provider name.
        Connection c{"", remote, m.fsType};
        std::string point = StripSlash(m.point);
        // The first letter whose folder is the mount point wins. Z is not tried, so a mount that
        // matches no letter from A to Y is listed without a local name.
        for (char letter = 'A'; letter <= 'Y'; ++letter) {
            std::string folder = vt::win32::DriveFolder(letter);
            if (!folder.empty() && StripSlash(folder) == point) {
                c.local = std::string(1, letter) + ":";
                break;
            }
        }
        out.push_back(c);
    }
    return out;
}

// A snapshot of the connections taken when the enumeration is opened, so later mounts do not
// disturb it. Its address serves as the HANDLE, and WNetCloseEnum frees it.
struct Enumeration {
    std::vector<Connection> items;
    size_t next = 0;
};

char DriveLetterOf(LPCSTR path)
{
    // The order of the tests matters: path[1] is read only when path[0] is a letter, so an empty
    // string is not read past its end.
    if (!path || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':')
        return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
}

bool IsFolder(const std::string& p)
{
    struct stat st;
    // stat follows symbolic links, so a drive folder that is a link to a folder counts.
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

namespace vt::win32 {

void SetMountInfoPathForTesting(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_mountInfoPath = path;
}

std::string NetworkMountRemoteName(const std::string& fsType, const std::string& source)
{
    static const char* const kNetwork[] = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "sshfs"};
    bool network = false;
    for (const char* t : kNetwork)
        network = network || fsType == t;
    if (!network)
        return "";
    std::string server, path;
    // "//srv/share/dir" splits into server "srv" and path "share/dir", and becomes
    // "\\srv\share\dir".
    if (source.rfind("//", 0) == 0) { // //server/share/dir
        std::string rest = source.substr(2);
        size_t slash = rest.find('/');
        server = rest.substr(0, slash);
        path = slash == std::string::npos ? "" : rest.substr(slash + 1);
    } else { // [user@]server:/export/dir
        size_t colon = source.find(':');
        if (colon == std::string::npos)
            return "";
        // "bob@nas:/export/a/" gives server "nas" once the user is cut off, then path "export/a"
        // without its outer slashes, and so "\\nas\export\a".
        server = source.substr(0, colon);
        size_t at = server.rfind('@');
        if (at != std::string::npos)
            server = server.substr(at + 1);
        path = source.substr(colon + 1);
        while (!path.empty() && path[0] == '/')
            path.erase(0, 1);
    }
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    if (server.empty())
        return "";
    std::string unc = "\\\\" + server;
    if (!path.empty()) {
        for (char& c : path)
            if (c == '/')
                c = '\\';
        unc += "\\" + path;
    }
    return unc;
}

std::string MountFileSystemType(const std::string& posixPath)
{
    std::string best, type;
    for (const Mount& m : ReadMounts()) {
        std::string point = StripSlash(m.point);
        // The added slash keeps "/mnt/ab" from matching the mount point "/mnt/a".
        bool contains = point == "/" || posixPath == point || posixPath.rfind(point + "/", 0) == 0;
        // The longest point wins, and on equal length the later line, so a mount placed over
        // another at the same point is the one reported.
        if (contains && point.size() >= best.size()) {
            best = point;
            type = m.fsType;
        }
    }
    return type;
}

} // namespace vt::win32

DWORD WNetOpenEnum(DWORD scope, DWORD type, DWORD usage, LPNETRESOURCE container, HANDLE* enumHandle)
{
    (void)usage;
    if (!enumHandle)
        return ERROR_INVALID_PARAMETER;
    if (scope != RESOURCE_CONNECTED || container)
        return ERROR_NO_NETWORK;
    auto* e = new Enumeration;
    // Asking for printers alone still opens a handle, with an empty list; it has to be closed like
    // any other.
    if (type == RESOURCETYPE_ANY || (type & RESOURCETYPE_DISK))
        e->items = Connections();
    *enumHandle = e;
    return NO_ERROR;
}

DWORD WNetEnumResource(HANDLE enumHandle, LPDWORD count, LPVOID buffer, LPDWORD bufferSize)
{
    auto* e = static_cast<Enumeration*>(enumHandle);
    if (!e || enumHandle == INVALID_HANDLE_VALUE || !count || !bufferSize)
        return ERROR_INVALID_HANDLE;
    if (e->next >= e->items.size())
        return ERROR_NO_MORE_ITEMS;
    DWORD wanted = *count;
    // Records first, their texts packed from the end of the buffer backwards.
    size_t size = buffer ? *bufferSize : 0;
    char* base = static_cast<char*>(buffer);
    size_t textEnd = size;
    DWORD filled = 0;
    while (filled < wanted && e->next < e->items.size()) {
        const Connection& c = e->items[e->next];
        // Where the record array would end with this entry added. It grows upwards while textEnd
        // moves down, and the test below keeps the two from meeting.
        size_t recordEnd = (filled + 1) * sizeof(NETRESOURCE);
        // Each text counts its zero: "M:", "\\srv\share" and "cifs" take 3 + 12 + 5 = 20 bytes.
        size_t texts = (c.local.empty() ? 0 : c.local.size() + 1) + c.remote.size() + 1 + c.provider.size() + 1;
        if (recordEnd + texts > textEnd) {
            // Only a call that has filled nothing reports the shortage. Otherwise it returns what
            // fits, and the next call goes on with the entry that did not.
            if (filled == 0) {
                *bufferSize = static_cast<DWORD>(sizeof(NETRESOURCE) + texts);
                return ERROR_MORE_DATA;
            }
            break;
        }
        auto place = [&](const std::string& s) {
            textEnd -= s.size() + 1;
            std::memcpy(base + textEnd, s.c_str(), s.size() + 1);
            return base + textEnd;
        };
        // lpComment keeps its null default, as a mount has no comment. The other texts point into
        // the caller's buffer, so the records are good only as long as that buffer is and must not
        // be moved without them.
        NETRESOURCE r;
        r.dwScope = RESOURCE_CONNECTED;
        r.dwType = RESOURCETYPE_DISK;
        r.dwDisplayType = RESOURCEDISPLAYTYPE_SHARE;
        r.dwUsage = RESOURCEUSAGE_CONNECTABLE;
        r.lpLocalName = c.local.empty() ? nullptr : place(c.local);
        r.lpRemoteName = place(c.remote);
        r.lpProvider = place(c.provider);
        // Copied bytewise, so the caller's buffer need not be aligned for NETRESOURCE.
        std::memcpy(base + filled * sizeof(NETRESOURCE), &r, sizeof r);
        ++filled;
        // Moves on only after the whole entry is written, so none is lost between calls.
        ++e->next;
    }
    *count = filled;
    return NO_ERROR;
}

DWORD WNetCloseEnum(HANDLE enumHandle)
{
    if (!enumHandle || enumHandle == INVALID_HANDLE_VALUE)
        return ERROR_INVALID_HANDLE;
    // The handle is a plain heap object and must not be used after this call.
    delete static_cast<Enumeration*>(enumHandle);
    return NO_ERROR;
}

DWORD WNetAddConnection2(LPNETRESOURCE, LPCSTR, LPCSTR, DWORD)
{
    return ERROR_NOT_SUPPORTED; // mounting a share is the machine's business here
}

DWORD GetLogicalDrives()
{
    DWORD mask = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // C: sets bit 2, which is the value 4.
        if (IsFolder(vt::win32::DriveFolder(letter)))
            mask |= 1u << (letter - 'A');
    }
    return mask;
}

UINT GetDriveType(LPCSTR rootPath)
{
    char letter = DriveLetterOf(rootPath);
    if (!letter)
        return DRIVE_NO_ROOT_DIR;
    std::string folder = vt::win32::DriveFolder(letter);
    if (!IsFolder(folder))
        return DRIVE_NO_ROOT_DIR;
    // Only a mount point equal to the drive's folder makes it remote; a folder deeper inside a
    // network mount is reported as fixed.
    std::string point = StripSlash(folder);
    for (const Mount& m : ReadMounts()) {
        if (StripSlash(m.point) == point && !vt::win32::NetworkMountRemoteName(m.fsType, m.source).empty())
            return DRIVE_REMOTE;
    }
    return DRIVE_FIXED;
}

DWORD GetVersion()
{
    return 0x0000000Au; // 10.0, NT family
}

BOOL GetComputerName(LPSTR buffer, LPDWORD size)
{
    if (!size)
        return FALSE;
    // Zero-filled and offered to gethostname one byte short, so the name is ended even when it is
    // cut.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    std::string name = Upper(host);
    // Only the part before the first dot is the computer's name: "nas.example" becomes "NAS".
    size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    // A null buffer is a way to ask for the size. "NAS" needs 4 with its zero, while success
    // reports 3 without it.
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

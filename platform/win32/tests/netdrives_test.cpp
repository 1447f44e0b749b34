// netdrives_test.cpp: network connections read from a mount table, and the drive calls.
#include "platform/win32/netdrives.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/win32/registry.h"
#include "testing/TempDir.h"

namespace {

// Gives the network calls a made-up mount table and a private registry, then checks the remote
// names, the enumeration and the drive types they report. SetUp maps N: to a folder in the
// registry and writes a table that mounts a share on that folder; a connection gets its drive
// letter where the two agree. The enumeration is then used as open, fetch until no items are left,
// close.
class NetDrives : public ::testing::Test {
protected:
    vt::testing::TempDir dir;
    // Declared after `dir` because its value is built from it; members are initialised in this
    // order.
    vt::testing::ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path() + "/reg"};

    void SetUp() override
    {
        // The space is deliberate: mount tables write it as \040, which must be decoded before the
        // folder matches the mapping.
        std::string mk = dir.path() + "/n drive";
        ASSERT_EQ(::mkdir(mk.c_str(), 0700), 0);
        MapDrive('N', mk);
        // Three lines are network mounts; the ext4, proc and malformed ones must be passed over,
        // which leaves the count of 3 expected below.
        std::string mountinfo =
            "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            "40 22 0:50 / " + dir.path() + "/n\\040drive rw,relatime shared:9 - cifs //FileSrv/Projects rw,vers=3.0\n"
            "41 22 0:51 / /mnt/nfs rw master:3 - nfs4 nas:/export/cad/ rw\n"
            "42 22 0:52 / /home/u/remote rw - fuse.sshfs user@box:/srv/data rw\n"
            "43 22 0:53 / /proc rw - proc proc rw\n"
            "broken line\n";
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("mountinfo"), mountinfo));
        vt::win32::SetMountInfoPathForTesting(dir.file("mountinfo"));
    }
    // Runs before `dir` is destroyed, so the setting does not go on naming a file that is gone.
    void TearDown() override { vt::win32::SetMountInfoPathForTesting(""); }

    // A failed ASSERT leaves only this function; SetUp would carry on after it.
    static void MapDrive(char letter, const std::string& folder)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Vellumtide\\Drives", 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        const char name[2] = {letter, 0};
        // The size of a REG_SZ value includes the terminating zero, hence the + 1.
        RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                      static_cast<DWORD>(folder.size() + 1));
        RegCloseKey(k);
    }
};

} // namespace

TEST(NetDriveNames, RemoteNamesOfNetworkMounts)
{
    struct Case {
        const char* type;
        const char* source;
        const char* want;
    };
    // A trailing slash and the user before '@' are dropped. An empty result means no network name,
    // be it a local type or an nfs source without a colon.
    const Case cases[] = {
        {"cifs", "//srv/share", "\\\\srv\\share"},
        {"smb3", "//srv/share/sub/", "\\\\srv\\share\\sub"},
        {"nfs", "nas:/export/cad", "\\\\nas\\export\\cad"},
        {"fuse.sshfs", "me@host:/srv/x", "\\\\host\\srv\\x"},
        {"ext4", "/dev/sda1", ""},
        {"nfs", "no-colon", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(vt::win32::NetworkMountRemoteName(c.type, c.source), c.want);
    }
}

TEST_F(NetDrives, EnumeratesTheNetworkMountsWithTheirDriveLetters)
{
    HANDLE h = nullptr;
    ASSERT_EQ(WNetOpenEnum(RESOURCE_CONNECTED, RESOURCETYPE_DISK, 0, nullptr, &h), static_cast<DWORD>(NO_ERROR));
    std::vector<char> buf(6400);
    // 0xFFFFFFFF asks for as many entries as fit; the call replaces it with the number delivered.
    DWORD count = 0xFFFFFFFF, size = static_cast<DWORD>(buf.size());
    ASSERT_EQ(WNetEnumResource(h, &count, buf.data(), &size), static_cast<DWORD>(NO_ERROR));
    ASSERT_EQ(count, 3u);
    const NETRESOURCE* r = reinterpret_cast<const NETRESOURCE*>(buf.data());
    EXPECT_STREQ(r[0].lpLocalName, "N:");
    EXPECT_STREQ(r[0].lpRemoteName, "\\\\FileSrv\\Projects");
    EXPECT_EQ(r[0].dwDisplayType, static_cast<DWORD>(RESOURCEDISPLAYTYPE_SHARE));
    // No drive is mapped to /mnt/nfs, so the connection is listed without a local name.
    EXPECT_EQ(r[1].lpLocalName, nullptr);
    EXPECT_STREQ(r[1].lpRemoteName, "\\\\nas\\export\\cad");
    EXPECT_STREQ(r[2].lpRemoteName, "\\\\box\\srv\\data");
    // The count is input as well as output and still holds 3, so it is set again before each call.
    count = 0xFFFFFFFF;
    EXPECT_EQ(WNetEnumResource(h, &count, buf.data(), &size), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(WNetCloseEnum(h), static_cast<DWORD>(NO_ERROR));
}

TEST_F(NetDrives, SmallBuffersAndRefusedCalls)
{
    HANDLE h = nullptr;
    ASSERT_EQ(WNetOpenEnum(RESOURCE_CONNECTED, RESOURCETYPE_DISK, 0, nullptr, &h), static_cast<DWORD>(NO_ERROR));
    char tiny[8];
    DWORD count = 0xFFFFFFFF, size = sizeof tiny;
    // Eight bytes cannot hold one entry: the call fails, puts the size needed in `size`, and does
    // not skip the entry.
    EXPECT_EQ(WNetEnumResource(h, &count, tiny, &size), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_GT(size, sizeof(NETRESOURCE));
    std::vector<char> one(size);
    count = 0xFFFFFFFF;
    EXPECT_EQ(WNetEnumResource(h, &count, one.data(), &size), static_cast<DWORD>(NO_ERROR));
    // All were asked for, but the reported size has room for just the next one.
    EXPECT_EQ(count, 1u);
    WNetCloseEnum(h);

    HANDLE g = nullptr;
    EXPECT_EQ(WNetOpenEnum(RESOURCE_GLOBALNET, RESOURCETYPE_DISK, 0, nullptr, &g), static_cast<DWORD>(ERROR_NO_NETWORK));
    NETRESOURCE nr;
    nr.dwType = RESOURCETYPE_DISK;
    nr.lpRemoteName = const_cast<LPSTR>("\\\\srv\\share");
    EXPECT_EQ(WNetAddConnection2(&nr, nullptr, nullptr, CONNECT_UPDATE_PROFILE), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST_F(NetDrives, DriveTypesAndLetters)
{
    EXPECT_EQ(GetDriveType("N:\\"), static_cast<UINT>(DRIVE_REMOTE));
    // The letter's case and whatever follows the root make no difference.
    EXPECT_EQ(GetDriveType("n:\\dir\\file"), static_cast<UINT>(DRIVE_REMOTE));
    EXPECT_EQ(GetDriveType("Z:"), static_cast<UINT>(DRIVE_FIXED));
    EXPECT_EQ(GetDriveType("Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    EXPECT_EQ(GetDriveType("nonsense"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    DWORD mask = GetLogicalDrives();
    // Bit 0 is A, so N is bit 13 and Z bit 25.
    EXPECT_TRUE(mask & (1u << ('Z' - 'A')));
    EXPECT_TRUE(mask & (1u << ('N' - 'A')));
    EXPECT_FALSE(mask & (1u << ('Q' - 'A')));
    EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
    char name[256];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerName(name, &size));
    EXPECT_EQ(size, std::strlen(name));
    DWORD small = 1;
    EXPECT_FALSE(GetComputerName(name, &small));
    // On success the size leaves out the terminating zero; on failure it is the room needed with
    // it, hence one more.
    EXPECT_EQ(small, size + 1);
}

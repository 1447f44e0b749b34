// CRNetPath_test.cpp: UNC and drive-letter paths over the connections of a mount table.
#include "foundation/CRNetPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/SysRegistry.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

namespace {

// Gives each test its own registry, home folder and mount table inside a temporary folder. Drive
// N: is mapped to a folder on which the mount table places a cifs share, while an nfs export is
// mounted without a drive letter. CRNetPath joins both sources into its connection list and uses
// it to translate between UNC and drive-letter paths. Members are built in order, so the folder
// exists before the environment variables name it. The mount table path is set by a free function
// and outlives the fixture, so TearDown resets it.
class NetPath : public ::testing::Test {
protected:
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv reg{"VELLUMTIDE_REGISTRY", dir.path() + "/reg"};
    vt::testing::ScopedEnv home{"VELLUMTIDE_HOME", dir.path() + "/home"};

    void SetUp() override
    {
        Folder("n");
        MapDrive('N', dir.file("n"));
        // The cifs line must name the same folder as the N: mapping, since that match gives the
        // connection its drive letter. The ext4 line is a local disk and yields no connection.
        ASSERT_TRUE(vt::testing::WriteFileBytes(
            dir.file("mountinfo"),
            "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
            "40 22 0:50 / " + dir.file("n") + " rw - cifs //FileSrv/Projects rw\n"
            "41 22 0:51 / /mnt/nfs rw - nfs nas:/export rw\n"));
        vt::win32::SetMountInfoPathForTesting(dir.file("mountinfo"));
    }
    void TearDown() override { vt::win32::SetMountInfoPathForTesting(""); }

    // ASSERT macros return from the function they stand in, so the helpers that use them must
    // return void.
    void Folder(const char* name) { ASSERT_EQ(::mkdir(dir.file(name).c_str(), 0700), 0) << name; }
    static void MapDrive(char letter, const std::string& folder)
    {
        HKEY k = RegOpenOrCreateKey(HKEY_CURRENT_USER, "Software\\Vellumtide\\Drives", nullptr);
        ASSERT_NE(k, nullptr);
        // The registry value is named by the bare letter, without a colon; the second element ends
        // the string.
        const char name[2] = {letter, 0};
        RegSetStringValue(k, name, folder.c_str());
        RegCloseKey(k);
    }
    static CString Computer()
    {
        char name[256];
        // On input the size is the capacity of the buffer. A failed call gives an empty string.
        DWORD size = sizeof name;
        return GetComputerName(name, &size) ? CString(name) : CString();
    }
};

} // namespace

TEST(NetPathText, SplitUncPathAndDriveRoots)
{
    struct Case {
        const char* unc;
        BOOL ok;
        const char *server, *share, *rest;
    };
    // The rest keeps its leading backslash, so "\\srv\share\" leaves "\" and "\\srv\share" leaves
    // nothing. Without a share, or with an empty server name, the result is FALSE and the three
    // outputs are empty.
    const Case cases[] = {
        {"\\\\srv\\share\\dir\\f.txt", TRUE, "srv", "share", "\\dir\\f.txt"},
        {"\\\\srv\\share\\", TRUE, "srv", "share", "\\"},
        {"\\\\srv\\share", TRUE, "srv", "share", ""},
        {"\\\\srv", FALSE, "", "", ""},
        {"\\\\\\share", FALSE, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unc);
        CString server, share, rest;
        EXPECT_EQ(SplitUncPath(c.unc, server, share, rest), c.ok);
        EXPECT_STREQ(server, c.server);
        EXPECT_STREQ(share, c.share);
        EXPECT_STREQ(rest, c.rest);
    }
    // Drive numbers start at 1 for A, so 26 is Z.
    EXPECT_STREQ(DriveRootText(1), "A:\\");
    EXPECT_STREQ(DriveRootText(26), "Z:\\");
    GetPlatformKind();
    EXPECT_EQ(g_platformKind, 0);
}

TEST(NetPathText, ConnectErrorTexts)
{
    EXPECT_STREQ(ConnectDriveErrorText(ERROR_INVALID_PASSWORD), "The specified password is invalid.");
    EXPECT_STREQ(ConnectDriveErrorText(ERROR_EXTENDED_ERROR), "A network-specific error occured.");
    EXPECT_STREQ(ConnectDriveErrorText(ERROR_BAD_NET_NAME),
                 "The value specified by lpRemoteName is not acceptable to any network resource provider.\n"
                 "The resource name is invalid, or the named resource cannot be located.");
    // A code without a text gives a null pointer, which a caller has to check before using it.
    EXPECT_EQ(ConnectDriveErrorText(ERROR_NOT_SUPPORTED), nullptr);
}

TEST_F(NetPath, FreeDriveLettersAndFixedDrives)
{
    Folder("a");
    Folder("d");
    Folder("e");
    // The home folder comes first because mkdir creates one level at a time. Its sub-folder c
    // serves as drive C:, which needs no registry mapping.
    Folder("home");
    Folder("home/c");
    MapDrive('A', dir.file("a"));
    MapDrive('D', dir.file("d"));
    MapDrive('E', dir.file("e"));
    CString letter;
    // B: is not mapped either, yet the answer is F:, so the search does not offer B:.
    FreeDriveLetter(letter);
    EXPECT_STREQ(letter, "F:"); // A, C, D, E in use
    // The leading letter decides, in either case and with or without a path after it.
    EXPECT_TRUE(IsFixedDrive("c"));
    EXPECT_TRUE(IsFixedDrive("d:\\some\\path"));
    EXPECT_FALSE(IsFixedDrive("N:")) << "a network drive";
    EXPECT_FALSE(IsFixedDrive("Q"));
}

TEST_F(NetPath, ConnectionsAndResolve)
{
    CRNetPath empty;
    ASSERT_EQ(empty.connections.GetCount(), 2);
    const CNetResource* n = empty.connections.GetAt(0);
    EXPECT_STREQ(*n->localName, "N:");
    // Records hold their names in upper case although the mount table has mixed case. FindByRemote
    // compares exactly, so its argument must be in upper case too.
    EXPECT_STREQ(*n->remoteName, "\\\\FILESRV\\PROJECTS");
    EXPECT_STREQ(n->server, "FILESRV");
    EXPECT_STREQ(n->share, "PROJECTS");
    EXPECT_TRUE(empty.connections.GetAt(1)->localName->IsEmpty());
    EXPECT_EQ(empty.connections.FindByRemote("\\\\NAS\\EXPORT"), empty.connections.GetAt(1));
    EXPECT_EQ(empty.connections.FindByRemote("\\\\nas\\export"), nullptr) << "exact comparison";

    struct Case {
        const char* path;
        BOOL ok;
        std::string unc, local, unresolved;
    };
    const std::string me = Computer().str();
    // A UNC path resolves when its share has a drive letter, and keeps the case it was given in
    // unc. Otherwise its root is reported in upper case as unresolved. A network drive resolves to
    // its share, while a path on C: gets the computer's C$ share as unc but still returns FALSE.
    const Case cases[] = {
        {"\\\\FileSrv\\Projects\\dir\\f.dwg", TRUE, "\\\\FileSrv\\Projects\\dir\\f.dwg", "N:\\dir\\f.dwg", ""},
        {"\\\\other\\share\\x", FALSE, "\\\\other\\share\\x", "", "\\\\OTHER\\SHARE"},
        {"\\\\nas\\export\\x", FALSE, "\\\\nas\\export\\x", "", "\\\\NAS\\EXPORT"}, // connected, no drive letter
        {"n:\\dir\\f.dwg", TRUE, "\\\\FILESRV\\PROJECTS\\dir\\f.dwg", "n:\\dir\\f.dwg", ""},
        {"C:\\dir\\f.txt", FALSE, "\\\\" + me + "\\C$\\dir\\f.txt", "C:\\dir\\f.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CRNetPath p{CString(c.path)};
        EXPECT_EQ(p.Resolve(), c.ok);
        EXPECT_EQ(p.unc.str(), c.unc);
        EXPECT_EQ(p.local.str(), c.local);
        EXPECT_EQ(p.unresolvedRoot.str(), c.unresolved);
        EXPECT_EQ(p.isUnc, c.path[0] == '\\' ? TRUE : FALSE);
    }

    CString remote, drive;
    EXPECT_TRUE(empty.FindRemoteForDrive(remote, "n:\\x"));
    EXPECT_STREQ(remote, "\\\\FILESRV\\PROJECTS");
    // The colon must be followed by a backslash, so the drive-relative form "n:x" is refused.
    EXPECT_FALSE(empty.FindRemoteForDrive(remote, "n:x"));
    // Lower-case text finds the upper-case record here, unlike in FindByRemote, and the drive
    // comes back without its colon.
    EXPECT_TRUE(empty.FindDriveForRemote("\\\\filesrv\\projects", drive));
    EXPECT_STREQ(drive, "N");
}

TEST_F(NetPath, AddOrUpdateKeepsOneRecordPerRemote)
{
    CNetResourceArray list;
    NETRESOURCE r;
    r.lpRemoteName = const_cast<LPSTR>("\\\\SRV\\SHARE");
    r.lpLocalName = const_cast<LPSTR>("x:");
    list.AddOrUpdate(r);
    // The same remote name with another drive must change the existing record. The count stays 1,
    // and the local name becomes "Y:" in upper case.
    r.lpLocalName = const_cast<LPSTR>("y:");
    list.AddOrUpdate(r);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_STREQ(*list.GetAt(0)->localName, "Y:");
    list.FreeAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(NetPath, ConnectingADriveIsNotSupportedAndShowsNothing)
{
    vt::testing::UiScript ui; // any message box would fail the test
    CRNetPath p;
    EXPECT_FALSE(p.ConnectDrive("\\\\srv\\share"));
    // A failed connection attempt leaves the two connections from the mount table as they were.
    EXPECT_EQ(p.connections.GetCount(), 2);
}

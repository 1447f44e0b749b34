// PackageInstaller_test.cpp: versions, a package installed below a folder, and the packages
// that are refused before anything is written.
#include "platform/installer/PackageInstaller.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/installer/testserver/UpdateServer.h"
#include "testing/TempDir.h"

namespace {

using vt::installer::CompareVersions;
using vt::installer::InstallPackage;
using vt::installer::ParseVersion;
using vt::installer_testing::PackageEntry;
using vt::installer_testing::WritePackage;
using vt::testing::ReadFileBytes;
using vt::testing::TempDir;

// Tests version parsing and InstallPackage directly in the test process, on packages made by
// WritePackage and without signatures. The fixture's Install writes one package, installs it below
// "install" and gives back the version or the error; Written then lists what is in the temporary
// folder, which shows whether a refused or failed install left a trace. The mount test runs its
// body in a forked child through InMountNamespace. Its findings come back as text, because a
// failed expectation in the child would not reach the parent's results.
TEST(VersionTest, DottedVersionsCompareComponentByComponent)
{
    // Components compare as numbers: in "4.10" against "4.7.2" the second ones decide, 10 over 7,
    // although "1" sorts before "7" as text. A missing component counts as zero, so "4.7" equals
    // "4.7.0", and blanks around the number or a word after it do not matter.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"5.1", "5.0.3", 1},   {"4.10", "4.7.2", 1}, {"5.0", "4.7.2", 1}, {"4.7.2", "4.7.2", 0},
        {"4.7", "4.7.0", 0},   {"4.7.2", "47.2", -1}, {"1", "0", 1},      {" 5.2 \r", "5.2", 0},
        {"5.2 beta", "5.2", 0}, {"10.0", "9.99", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        std::vector<unsigned long> a, b;
        ASSERT_TRUE(ParseVersion(c.a, a));
        ASSERT_TRUE(ParseVersion(c.b, b));
        // The result is compared with exactly 1, 0 or -1, not just by its sign.
        EXPECT_EQ(CompareVersions(a, b), c.expected);
    }
    // A version has to start with a digit once leading blanks are passed. 999999999999 fits a
    // 64-bit unsigned long, so where that type has 64 bits its refusal comes from a tighter limit
    // in ParseVersion.
    for (const char* bad : {"", "   ", "abc", ".5", "v5.1", "999999999999.1"}) {
        SCOPED_TRACE(bad);
        std::vector<unsigned long> v;
        EXPECT_FALSE(ParseVersion(bad, v));
    }
}

class PackageInstallerTest : public ::testing::Test {
protected:
    // The returned text is the version when `ok` is set and the error otherwise, so `ok` has to be
    // looked at first. The install folder is not made here; a test that needs it beforehand
    // creates it.
    std::string Install(const std::vector<PackageEntry>& entries, const std::string& installed, bool* ok)
    {
        const std::string pkg = dir.file("pkg.tgz");
        EXPECT_TRUE(WritePackage(pkg, entries));
        std::string version, error;
        *ok = InstallPackage(pkg, dir.file("install"), installed, version, error);
        return *ok ? version : error;
    }
    // Every name below the temporary folder except the package itself.
    std::vector<std::string> Written()
    {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            if (e.path().filename() != "pkg.tgz")
                out.push_back(e.path().lexically_relative(dir.path()).string());
        // Directory iteration has no fixed order, so the names are sorted to be comparable. The
        // order is by byte, which puts "install/Plansmith.exe" before "install/data".
        std::sort(out.begin(), out.end());
        return out;
    }
    TempDir dir;
};

TEST_F(PackageInstallerTest, InstallsTheFilesBelowTheFolderAndAnswersTheVersion)
{
    ASSERT_EQ(::mkdir(dir.file("install").c_str(), 0755), 0);
    // This file is not in the package; an install adds to the folder and replaces files but does
    // not clear out the rest.
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("install/old.txt"), "old"));
    bool ok = false;
    // The package has no entry for the folder "files/data", so the installer has to make "data"
    // itself for the file in it. The "files/" prefix is not part of the installed path.
    std::string version = Install({{"VERSION", "5.1\n"},
                                   {"files/", "", PackageEntry::Folder},
                                   {"files/Plansmith.exe", "program"},
                                   {"files/data/keys.mdb", "database"}},
                                  "5.0.3", &ok);
    ASSERT_TRUE(ok) << version;
    // The line end after the number in VERSION is not part of the answer.
    EXPECT_EQ(version, "5.1");
    EXPECT_EQ(ReadFileBytes(dir.file("install/Plansmith.exe")), "program");
    EXPECT_EQ(ReadFileBytes(dir.file("install/data/keys.mdb")), "database");
    EXPECT_EQ(ReadFileBytes(dir.file("install/old.txt")), "old");
    // No temporary file is left behind.
    EXPECT_EQ(Written(), (std::vector<std::string>{"install", "install/Plansmith.exe", "install/data",
                                                   "install/data/keys.mdb", "install/old.txt"}));
}

TEST_F(PackageInstallerTest, TheSameVersionInstallsAgainAndAnOlderOneIsRefused)
{
    bool ok = false;
    // An equal version is accepted, which lets the same package be installed again.
    Install({{"VERSION", "4.7.2"}, {"files/a", "1"}}, "4.7.2", &ok);
    EXPECT_TRUE(ok);
    std::string error = Install({{"VERSION", "4.7.1"}, {"files/a", "2"}}, "4.7.2", &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("older"), std::string::npos) << error;
    // The refused package carried "2" under the same name, so "1" shows that its file never got
    // there.
    EXPECT_EQ(ReadFileBytes(dir.file("install/a")), "1");
}

TEST_F(PackageInstallerTest, UnsafeOrMalformedPackagesWriteNothing)
{
    // Each case but the two about the version has a valid VERSION, so the entry named by the case
    // is what must cause the refusal. Some put a good file first: an installer that wrote entries
    // as it read them would have written "ok" before meeting the bad one.
    struct Case {
        const char* what;
        std::vector<PackageEntry> entries;
    } cases[] = {
        {"parent folder", {{"VERSION", "6.0"}, {"files/ok", "x"}, {"files/../x", "evil"}}},
        {"parent at the start", {{"VERSION", "6.0"}, {"../x", "evil"}}},
        {"absolute name", {{"VERSION", "6.0"}, {"files/ok", "x"}, {"/tmp/vt-evil-absolute", "evil"}}},
        {"symbolic link", {{"VERSION", "6.0"}, {"files/link", "", PackageEntry::Symlink, "/etc/passwd"}}},
        {"hard link", {{"VERSION", "6.0"}, {"files/a", "x"}, {"files/b", "", PackageEntry::Hardlink, "files/a"}}},
        {"pipe", {{"VERSION", "6.0"}, {"files/p", "", PackageEntry::Fifo}}},
        {"no version", {{"files/a", "x"}}},
        {"version without a number", {{"VERSION", "latest"}, {"files/a", "x"}}},
        {"entry outside files", {{"VERSION", "6.0"}, {"other/a", "x"}}},
        {"the staging folder's name", {{"VERSION", "6.0"}, {"files/.vellumtide-staging-abc123/x", "x"}}},
        {"the staging folder's name in another case", {{"VERSION", "6.0"}, {"files/.VellumTide-Staging-1", "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = true;
        std::string error = Install(c.entries, "", &ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.empty());
        // An empty list means that not even the install folder was made. The cases share one
        // temporary folder, so anything left by one would also fail those after it.
        EXPECT_EQ(Written(), std::vector<std::string>{});
    }
    // This path lies outside the temporary folder, where Written cannot see it.
    EXPECT_NE(::access("/tmp/vt-evil-absolute", F_OK), 0);
}

// Each name alone is fine; together they cannot be installed whole. Nothing is written.
TEST_F(PackageInstallerTest, NameSetsThatCannotBeInstalledWholeWriteNothing)
{
    // Names are compared by their parts, so "files/./a" is the same file as "files/a". The
    // conflicts are tried in both orders, since a check that looked only at earlier parents would
    // miss "a/b" followed by "a".
    struct Case {
        const char* what;
        std::vector<PackageEntry> entries;
        const char* error;
    } cases[] = {
        {"a file and a file below it", {{"VERSION", "6.0"}, {"files/a", "file"}, {"files/a/b", "below"}}, "both"},
        {"a file below, then the file", {{"VERSION", "6.0"}, {"files/a/b", "below"}, {"files/a", "file"}}, "both"},
        {"a folder entry and a file", {{"VERSION", "6.0"}, {"files/a/", "", PackageEntry::Folder}, {"files/a", "x"}}, "both"},
        {"one file twice", {{"VERSION", "6.0"}, {"files/a", "1"}, {"files/./a", "2"}}, "twice"},
        {"the version twice", {{"VERSION", "6.0"}, {"VERSION", "7.0"}, {"files/a", "1"}}, "twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = true;
        std::string error = Install(c.entries, "", &ok);
        EXPECT_FALSE(ok);
        // The text ties the refusal to the expected rule; without it a package refused for another
        // reason would pass.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(Written(), std::vector<std::string>{});
    }
}

// A move that fails halfway (a folder stands where the package puts a file, a file where it
// puts a folder) leaves the install folder exactly as it was: files replaced before the
// failure are back, new files and folders are gone, and no staging folder is left.
TEST_F(PackageInstallerTest, AnInstallFailingHalfwayLeavesTheOldFilesAsTheyWere)
{
    // The folder is set up for two clashes: "b" is a folder where a package brings a file, and "d"
    // is a file where a package needs a folder. "a" and "c" are plain files that can be replaced.
    ASSERT_EQ(::mkdir(dir.file("install").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("install/b").c_str(), 0755), 0);
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("install/a"), "old a"));
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("install/c"), "old c"));
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("install/b/keep"), "kept"));
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("install/d"), "a file"));
    const std::vector<std::string> before = Written();
    struct Case {
        const char* what;
        std::vector<PackageEntry> entries;
    } cases[] = {
        {"a folder in the way of the last file",
         {{"VERSION", "6.0"}, {"files/a", "new a"}, {"files/new/x", "new x"}, {"files/c", "new c"}, {"files/b", "new b"}}},
        {"a file in the way of a folder",
         {{"VERSION", "6.0"}, {"files/a", "new a"}, {"files/new/deeper/x", "x"}, {"files/d/x", "x"}, {"files/c", "new c"}}},
    };
    // The second case starts from what the first left behind, so a file not put back by the first
    // would show there as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = true;
        std::string error = Install(c.entries, "5.0", &ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.empty());
        // The names alone would not reveal a file left with its new content, so the contents are
        // compared as well.
        EXPECT_EQ(Written(), before);
        EXPECT_EQ(ReadFileBytes(dir.file("install/a")), "old a");
        EXPECT_EQ(ReadFileBytes(dir.file("install/c")), "old c");
        EXPECT_EQ(ReadFileBytes(dir.file("install/b/keep")), "kept");
        EXPECT_EQ(ReadFileBytes(dir.file("install/d")), "a file");
    }
    // The same files without the clash install whole, the replaced ones not kept anywhere.
    bool ok = false;
    std::string version = Install({{"VERSION", "6.0"}, {"files/a", "new a"}, {"files/new/x", "new x"}}, "5.0", &ok);
    ASSERT_TRUE(ok) << version;
    EXPECT_EQ(ReadFileBytes(dir.file("install/a")), "new a");
    EXPECT_EQ(ReadFileBytes(dir.file("install/new/x")), "new x");
    EXPECT_EQ(Written(), (std::vector<std::string>{"install", "install/a", "install/b", "install/b/keep", "install/c",
                                                   "install/d", "install/new", "install/new/x"}));
}

// In a user and mount namespace of its own (a child process, so that the test's own mounts
// stay as they are), a file system is mounted on `mountPoint` and `body` runs there. Answers
// what the child wrote on `report`, or "" with `skipped` set where the system allows no such
// namespace.
std::string InMountNamespace(const std::string& mountPoint, bool& skipped, const std::function<std::string()>& body)
{
    skipped = false;
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    // Read before unshare: the maps below need the ids from outside, and in a new user namespace
    // without maps getuid no longer answers them.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // _exit ends the child at once, without the exit handlers and buffered output it inherited
        // from the test program. Code 3 is reserved for "no namespace here", and 0 goes with a
        // report.
        auto answer = [&](const std::string& text, int code) {
            (void)!::write(fds[1], text.data(), text.size());
            ::_exit(code);
        };
        // The new user namespace gives an ordinary user the rights to mount inside the mount
        // namespace made with it.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            answer("", 3);
        // The kernel judges a map when it is written, so the flush is what brings a refusal to
        // light; the stream alone would only have buffered the text.
        auto put = [](const char* file, const std::string& text) {
            std::ofstream out(file);
            out << text;
            return static_cast<bool>(out.flush());
        };
        // An ordinary user may write gid_map only after setgroups is denied. The result is not
        // checked here because a refused gid_map ends in the skip below.
        put("/proc/self/setgroups", "deny");
        // A map line holds the id inside, the id outside and the count: user 1000 writes "1000
        // 1000 1". Keeping the same id lets the child go on as the owner of the temporary folder.
        if (!put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
            !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
            answer("", 3);
        // The mounts are made private first, so that the new one does not pass between namespaces.
        // The tmpfs goes away with the namespace when the child ends.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", mountPoint.c_str(), "tmpfs", 0, "size=4m") != 0)
            answer("", 3);
        answer(body(), 0);
    }
    ::close(fds[1]);
    // The parent has closed its own write end, otherwise the read would never see the end. It
    // reads everything before waiting, so a long report cannot leave the child stuck on a full
    // pipe.
    std::string report;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        report.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    skipped = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    // A signal or an unexpected exit code becomes a text that cannot equal the expected report, so
    // the test fails with the status in its message.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !skipped))
        return "the child ended with status " + std::to_string(status);
    return report;
}

// An install folder that is the root of its own file system: an update replacing its files,
// and one failing halfway, each leave only the package's files (or the old ones) there.
TEST_F(PackageInstallerTest, UpdatesAFolderThatIsAMountPoint)
{
    const std::string install = dir.file("install");
    // Both packages lie beside the mount point and not in it, because the mount hides whatever the
    // folder held before.
    const std::string pkg = dir.file("pkg.tgz"), bad = dir.file("bad.tgz");
    ASSERT_EQ(::mkdir(install.c_str(), 0755), 0);
    ASSERT_TRUE(WritePackage(pkg, {{"VERSION", "6.0"}, {"files/README.txt", "new readme"}, {"files/bin/tool", "new tool"}}));
    // The first package puts a folder at "bin", so this one fails there, with README.txt as the
    // file that may already have been replaced.
    ASSERT_TRUE(WritePackage(bad, {{"VERSION", "6.1"}, {"files/README.txt", "newer"}, {"files/bin", "a file"}}));
    bool skipped = false;
    const std::string report = InMountNamespace(install, skipped, [&] {
        struct stat in {}, above {};
        // Differing device numbers prove that the mount took effect. Without this check the test
        // could pass on an ordinary folder.
        if (::stat(install.c_str(), &in) != 0 || ::stat(dir.path().c_str(), &above) != 0 || in.st_dev == above.st_dev)
            return std::string("the install folder is not a file system of its own");
        if (!vt::testing::WriteFileBytes(install + "/README.txt", "old readme"))
            return std::string("cannot write the old readme");
        std::string out, version, error;
        // A rename works only within one file system, so files staged beside the mount point could
        // not be moved into it.
        const bool installed = InstallPackage(pkg, install, "5.0", version, error);
        out += "first: " + (installed ? "installed " + version : error) + "\n";
        const bool refused = !InstallPackage(bad, install, "6.0", version, error);
        out += "second: " + (refused ? std::string("refused") : "installed") + "\n";
        std::vector<std::string> names;
        for (auto& e : std::filesystem::recursive_directory_iterator(install))
            names.push_back(e.path().lexically_relative(install).string() + "=" +
                            (e.is_regular_file() ? ReadFileBytes(e.path().string()) : ""));
        // Sorted with the "=" included, so "bin/tool=new tool" comes before "bin=", as "/" is a
        // lower byte than "=". The expected text below relies on this.
        std::sort(names.begin(), names.end());
        for (const std::string& n : names)
            out += n + "\n";
        return out;
    });
    if (skipped)
        GTEST_SKIP() << "no user and mount namespace here";
    EXPECT_EQ(report, "first: installed 6.0\n"
                      "second: refused\n"
                      "README.txt=new readme\n"
                      "bin/tool=new tool\n"
                      "bin=\n");
}

TEST_F(PackageInstallerTest, AFolderReplacedByALinkIsNotFollowed)
{
    TempDir outside;
    ASSERT_EQ(::mkdir(dir.file("install").c_str(), 0755), 0);
    // Following the link would put "x" into `outside`, a folder beyond the install folder.
    ASSERT_EQ(::symlink(outside.path().c_str(), dir.file("install/data").c_str()), 0);
    bool ok = true;
    Install({{"VERSION", "6.0"}, {"files/data/x", "evil"}}, "", &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
}

TEST_F(PackageInstallerTest, OversizedEntriesAndUnreadablePackagesAreRefused)
{
    const std::string pkg = dir.file("pkg.tgz");
    ASSERT_TRUE(WritePackage(pkg, {{"VERSION", "6.0"}, {"files/big", std::string(2000, 'x')}}));
    vt::installer::InstallLimits limits;
    // The limit is lowered so that a small package exceeds it: the entry has 2000 bytes against
    // 1000 allowed.
    limits.maxEntryBytes = 1000;
    std::string version, error;
    EXPECT_FALSE(InstallPackage(pkg, dir.file("install"), "", version, error, limits));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;

    // This file exists but is no archive, while the next one does not exist at all; both have to
    // end in a plain refusal.
    ASSERT_TRUE(vt::testing::WriteFileBytes(pkg, "not a package at all"));
    EXPECT_FALSE(InstallPackage(pkg, dir.file("install"), "", version, error));
    EXPECT_FALSE(InstallPackage(dir.file("missing.tgz"), dir.file("install"), "", version, error));
}

} // namespace

// AutosaveCopies_test.cpp: the names of automatic saves for drawing names up to the longest a
// folder takes, what a copy's name says of its session, and the copies of a drawing found in a
// folder that also holds entries that are no copy the host wrote.
#include "platform/host/AutosaveCopies.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

using namespace vt::host;

const std::string kDigest = AutosaveDigest("/home/a/plan.dwg");
const std::string kSession = AutosaveSessionTag("20261217T013000Z", 4242, 1, "ws-3");

// Every stem, up to one that fills the folder's limit alone, gets a name within the limit that
// holds the digest and the session whole and reads back as that session's copy; stems that
// differ only where a cut one ends get names of their own.
TEST(AutosaveCopies, EveryDrawingNameGetsACopyNameWithinTheLimit)
{
    vt::testing::TempDir tmp;
    const size_t limit = static_cast<size_t>(::pathconf(tmp.path().c_str(), _PC_NAME_MAX));
    for (size_t size : {size_t{1}, size_t{200}, size_t{210}, size_t{246}, limit - 4, limit}) {
        SCOPED_TRACE(size);
        const std::string stem(size, 'n');
        const std::string name = AutosaveFileName(stem, kDigest, kSession, limit);
        EXPECT_LE(name.size(), limit);
        EXPECT_EQ(name.substr(name.size() - (kSession.size() + 4)), kSession + ".sv$");
        CopySession s;
        ASSERT_TRUE(ParseCopyName(name, kDigest, s)) << name;
        EXPECT_EQ(s.tag, kSession);
        EXPECT_EQ(s.process, 4242);
        EXPECT_EQ(s.machine, "ws-3");
        const std::string twin = AutosaveFileName(stem.substr(0, size - 1) + "m", kDigest, kSession, limit);
        EXPECT_NE(twin, name);
        // The folder takes it: a file of that name can be made.
        std::ofstream(tmp.file(name)) << "copy";
        struct stat st {};
        EXPECT_EQ(::stat(tmp.file(name).c_str(), &st), 0) << name;
        ::unlink(tmp.file(name).c_str());
    }
}

// A name is a copy of the drawing only with its digest between the stem and the session, and
// the ".sv$" end; copies of earlier versions name no machine.
TEST(AutosaveCopies, ACopysNameSaysItsDrawingAndSession)
{
    struct Case {
        const char* id;
        std::string entry;
        bool copy;
        long process;
        const char* machine;
        int window = 1;
    } cases[] = {
        {"this version's", "plan_" + kDigest + "_" + kSession + ".sv$", true, 4242, "ws-3"},
        {"an earlier version's", "plan_" + kDigest + "_20261216T050929Z-77-2.sv$", true, 77, ""},
        {"a second window's", "plan_" + kDigest + "_" + AutosaveWindowTag(kSession, 2) + ".sv$", true, 4242, "ws-3", 2},
        {"a window of no number", "plan_" + kDigest + "_" + kSession + "+.sv$", false, 0, ""},
        {"a window of text", "plan_" + kDigest + "_" + kSession + "+x.sv$", false, 0, ""},
        {"a stem with underscores", "my_plan_" + kDigest + "_" + kSession + ".sv$", true, 4242, "ws-3"},
        {"another drawing's", "plan_" + AutosaveDigest("/home/a/other.dwg") + "_" + kSession + ".sv$", false, 0, ""},
        {"not a copy", "plan_" + kDigest + "_" + kSession + ".dwg", false, 0, ""},
        {"no session", "plan_" + kDigest + "_.sv$", false, 0, ""},
        {"no stem", "_" + kDigest + "_" + kSession + ".sv$", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CopySession s;
        ASSERT_EQ(ParseCopyName(c.entry, kDigest, s), c.copy);
        if (!c.copy) continue;
        EXPECT_EQ(s.process, c.process);
        EXPECT_EQ(s.machine, c.machine);
        EXPECT_EQ(s.window, c.window);
        EXPECT_EQ(s.tag, c.window > 1 ? kSession : s.tag) << "the window is no part of the session";
    }
    EXPECT_EQ(AutosaveSessionTag("20261217T013000Z", 9, 3, "odd_host/x\n"), "20261217T013000Z-9-3@odd-host-x-")
        << "a machine's name never breaks the copy's name";
}

// A folder with copies of three sessions written at different times, this session's own, a copy
// of another drawing, and entries under a copy's name that are no copy: a symbolic link to a
// drawing outside the folder, a hard link to it, a sparse file larger than any copy, a folder, and (as root)
// another user's file. The copies come newest first; the rest is left alone and named.
TEST(AutosaveCopies, TheFolderGivesTheDrawingsCopiesNewestFirstAndLeavesTheRestAlone)
{
    vt::testing::TempDir tmp;
    const std::string folder = tmp.file("Autosave");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    auto copyName = [](const std::string& session) { return "plan_" + kDigest + "_" + session + ".sv$"; };
    auto write = [&](const std::string& entry, time_t when) {
        const std::string path = folder + "/" + entry;
        std::ofstream(path) << "copy";
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    };
    const std::string middle = write(copyName("s2"), 2000000000);
    const std::string oldest = write(copyName("s1"), 1000000000);
    const std::string newest = write(copyName("s3"), 2100000000);
    write(copyName("mine"), 2200000000);
    write("plan_" + AutosaveDigest("/elsewhere/plan.dwg") + "_s4.sv$", 2300000000);

    std::ofstream(tmp.file("outside.dwg")) << "another drawing";
    const std::string link = folder + "/" + copyName("link");
    ASSERT_EQ(::symlink(tmp.file("outside.dwg").c_str(), link.c_str()), 0);
    const std::string huge = folder + "/" + copyName("huge");
    {
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
        ::close(fd);
    }
    // A second name of a file kept elsewhere.
    const std::string hardLink = folder + "/" + copyName("hardlink");
    ASSERT_EQ(::link(tmp.file("outside.dwg").c_str(), hardLink.c_str()), 0);
    const std::string dir = folder + "/" + copyName("dir");
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    const bool root = ::geteuid() == 0;
    const std::string others = folder + "/" + copyName("others");
    if (root) {
        std::ofstream(others) << "copy";
        ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
    }

    const CopiesOfDrawing found = FindCopies(folder, kDigest, "mine", ::geteuid());
    ASSERT_EQ(found.copies.size(), 3u);
    EXPECT_EQ(found.copies[0].path, newest);
    EXPECT_EQ(found.copies[1].path, middle);
    EXPECT_EQ(found.copies[2].path, oldest);
    EXPECT_EQ(found.copies[0].session.tag, "s3");
    std::vector<std::pair<std::string, std::string>> left;
    for (const LeftAlone& l : found.leftAlone) left.emplace_back(l.path, l.why);
    std::vector<std::pair<std::string, std::string>> expected = {
        {dir, "a folder"},
        {hardLink, "a hard link (one of 2 names of a file)"},
        {huge, "1073741824 bytes, more than an automatic save holds (536870912)"},
        {link, "a symbolic link"},
    };
    if (root) expected.emplace_back(others, "a file of another user (uid 65534)");
    EXPECT_EQ(left, expected);
}

} // namespace

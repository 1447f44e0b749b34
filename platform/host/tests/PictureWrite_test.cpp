// PictureWrite_test.cpp: PNGOUT and VTSNAP onto a disk that has no room (the program run as a
// real process): the reason is said, the command fails, and no empty or cut file is left where
// the picture was to go, a picture there before keeping its bytes.
#include "platform/host/tests/HostProgram.h"

#include <fstream>

namespace {

using namespace host_program;

class PictureWrite : public ::testing::Test {
protected:
    vt::testing::TempDir tmp;
};

// A device that answers every write with "no room" (/dev/full): the reason is said.
TEST_F(PictureWrite, AWriteThatFailsSaysWhy)
{
    const std::string script = tmp.file("full.scr");
    std::ofstream(script) << "PNGOUT /dev/full\nVTSNAP /dev/full\n";
    Program p("", Program::Options{{}, {"--script", script}, false});
    const std::string t = p.waitFor("Command: QUIT");
    EXPECT_EQ(p.wait(), 0) << t;
    EXPECT_EQ(Occurrences(t, "Cannot write /dev/full: No space left on device.\n"), 2u) << t;
}

// A file system with no room left (a full tmpfs, in a mount namespace of the program's own):
// PNGOUT and VTSNAP of a new picture leave no file; onto a picture that is there, that picture
// keeps its bytes; no temporary file is left.
TEST_F(PictureWrite, AFullDiskLeavesNoEmptyFileAndKeepsTheFormerPicture)
{
    const std::string full = tmp.file("full");
    ASSERT_EQ(::mkdir(full.c_str(), 0755), 0);
    const std::string script = tmp.file("pictures.scr");
    std::ofstream(script) << "PNGOUT " << full << "/new.png\nVTSNAP " << full << "/snap.png\nPNGOUT " << full
                          << "/old.png\nYes\n";
    // The folder: a tmpfs of 8 KiB holding a former picture, then filled up.
    const std::string shell = "mount -t tmpfs -o size=8k tmpfs '" + full + "' 2>/dev/null || exit 77; " +
                              "printf 'former picture' > '" + full + "/old.png'; " +
                              "dd if=/dev/zero of='" + full + "/fill' bs=1k count=64 2>/dev/null; '" +
                              std::string(VT_HOST_PROGRAM) + "' --script '" + script + "'; status=$?; " +
                              "echo; echo LISTING; ls -A '" + full + "'; echo FORMER; cat '" + full +
                              "/old.png'; echo; exit $status";
    // A mount name space of its own; where the machine refuses one to this user, one inside a
    // user name space of its own.
    std::string t;
    int status = 77;
    for (const bool userSpace : {false, true}) {
        std::vector<std::string> args{"/usr/bin/unshare"};
        if (userSpace) args.push_back("-r");
        for (const char* a : {"-m", "--propagation", "private", "/bin/sh", "-c"}) args.push_back(a);
        args.push_back(shell);
        int out = -1;
        const int pid = vt::testing::SpawnChild(args, {}, nullptr, &out, nullptr, true);
        ASSERT_GT(pid, 0);
        t = vt::testing::ReadAll(out);
        ::close(out);
        status = vt::testing::WaitChild(pid, vt::testing::GuardSeconds());
        if (status != 77 && t.find("unshare: ") == std::string::npos) break;
    }
    if (status == 77 || t.find("unshare: ") != std::string::npos) GTEST_SKIP() << "no file system can be mounted here: " << t;
    EXPECT_EQ(status, 0) << t;
    for (const char* name : {"new.png", "snap.png", "old.png"})
        EXPECT_NE(t.find("Cannot write " + full + "/" + name + ": No space left on device.\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\nLISTING\nfill\nold.png\nFORMER\nformer picture\n"), std::string::npos) << t;
}

} // namespace

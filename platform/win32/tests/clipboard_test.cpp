// clipboard_test.cpp: open/empty/set/get, ownership of the data, and registered formats; text
// copied in one process and pasted in another, through the per-user channel (its private
// folder, whole texts only) and through the CLIPBOARD selection of a private X server.
#include "testing/Guard.h"
#include "platform/win32/clipboard.h"

#include "ClipboardText.h"
#include "platform/win32/display.h"
#include "platform/win32/error.h"
#include "testing/ChildProcess.h"
#include "testing/TempDir.h"
#include "testing/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

using vt::win32::testing::Copy;
using vt::win32::testing::Paste;
using vt::win32::testing::TextBlock;

struct ClipboardTest : ::testing::Test {
    size_t blocks = vt::win32::GlobalBlockCount();
    ~ClipboardTest() override
    {
        vt::win32::ResetClipboard();
        EXPECT_EQ(vt::win32::GlobalBlockCount(), blocks); // the clipboard freed what it held
    }
};

} // namespace

TEST_F(ClipboardTest, TextGoesInAndComesBack)
{
    HWND owner = reinterpret_cast<HWND>(0x1234);
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), owner);
    HGLOBAL first = TextBlock("first");
    EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
    HGLOBAL second = TextBlock("second");
    EXPECT_EQ(SetClipboardData(CF_TEXT, second), second); // replaces and frees the first
    UINT csv = RegisterClipboardFormat("CSV");
    SetClipboardData(csv, TextBlock("1,\"x\"\r\n"));
    EXPECT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(csv));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr); // not open
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));

    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "second");
    GlobalUnlock(h);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_TEXT));
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), csv);
    EXPECT_EQ(EnumClipboardFormats(csv), 0u);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, CallsNeedTheClipboardOpenByThisThread)
{
    HGLOBAL h = TextBlock("x");
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    BOOL otherOpened = TRUE;
    DWORD otherError = 0;
    std::thread other([&] {
        otherOpened = OpenClipboard(nullptr);
        otherError = GetLastError();
    });
    other.join();
    EXPECT_FALSE(otherOpened);
    EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    EXPECT_TRUE(CloseClipboard());
    GlobalFree(h);
}

TEST_F(ClipboardTest, RegisteredFormatsAreStablePerName)
{
    struct Case {
        const char* name;
        const char* sameAs; // a name registered before that must give the same id, or null
    };
    const Case cases[] = {
        {"CSV", nullptr},
        {"csv", "CSV"},
        {"Vellumtide Rows", nullptr},
        {"VELLUMTIDE ROWS", "Vellumtide Rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UINT id = RegisterClipboardFormat(c.name);
        EXPECT_GE(id, 0xC000u);
        EXPECT_EQ(RegisterClipboardFormat(c.name), id);
        if (c.sameAs) {
            EXPECT_EQ(id, RegisterClipboardFormat(c.sameAs));
        }
        char name[64];
        EXPECT_GT(GetClipboardFormatName(id, name, sizeof name), 0);
        EXPECT_STRCASEEQ(name, c.name);
    }
    EXPECT_NE(RegisterClipboardFormat("CSV"), RegisterClipboardFormat("Vellumtide Rows"));
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    char name[8];
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
}

// ---- between processes ---------------------------------------------------------------------

namespace {

using vt::testing::ChildProcess;

// Pastes until the paste is not `old` any more (or the guard of Guard.h passed); answers the last paste.
std::string PasteOnceChanged(const std::string& old)
{
    const auto until = vt::testing::GuardDeadline();
    std::string text = Paste();
    while (text == old && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = Paste();
    }
    return text;
}

// A text as a failure shows it: long ones by their length and first bytes.
std::string Shown(const std::string& text)
{
    return text.size() <= 80 ? text : std::to_string(text.size()) + " bytes: " + text.substr(0, 20) + "...";
}

std::string ChannelFolder() { return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/vellumtide-clipboard"; }

// Runs `body` in a child process to its end; false when it failed.
bool InChild(const std::function<void()>& body)
{
    ChildProcess child([&](ChildProcess&) {
        body();
        return 0;
    }, 30);
    return child.Wait() == 0;
}

} // namespace

TEST_F(ClipboardTest, TextCopiedInOneProgramIsPastedInAnother)
{
    const UINT csv = RegisterClipboardFormat("CSV");
    // The child starts before the parent copies: it holds nothing of the parent's copy.
    ChildProcess child([csv](ChildProcess& self) {
        self.Send(PasteOnceChanged("<none>"));
        self.Send(IsClipboardFormatAvailable(csv) ? "rows too" : "text only");
        Copy("from the child");
        self.Send("copied");
        return 0;
    }, 30);
    Copy("from the parent\tcolumn 2", "1,2\r\n");
    std::string line;
    ASSERT_TRUE(child.ReadLine(line));
    EXPECT_EQ(line, "from the parent\tcolumn 2");
    ASSERT_TRUE(child.ReadLine(line));
    EXPECT_EQ(line, "text only") << "formats other than text stay in the program that set them";
    ASSERT_TRUE(child.ReadLine(line));
    EXPECT_EQ(child.Wait(), 0);

    EXPECT_EQ(Paste(), "from the child") << "a copy outlives the program that made it";
    EXPECT_FALSE(IsClipboardFormatAvailable(csv)) << "another program's copy replaces everything held here";
    EXPECT_EQ(CountClipboardFormats(), 1);
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    Copy("again from the parent", "3,4\r\n");
    EXPECT_EQ(Paste(), "again from the parent");
    EXPECT_TRUE(IsClipboardFormatAvailable(csv)) << "this program's own copy keeps all its formats";
}

TEST_F(ClipboardTest, WhatAnotherProgramCopiedReplacesWhatThisOneHeld)
{
    const UINT csv = RegisterClipboardFormat("CSV");
    struct Case {
        const char* name;
        std::string text; // what the other program copies as text ("<none>": no text)
        bool rows;        // and rows in the CSV format
    };
    const Case cases[] = {
        {"UTF-8 text with line breaks", "Stra\xC3\x9F" "e 1\r\n\tT\xC3\xBCr", false},
        {"an empty text", "", false},
        {"text and rows", "a\tb", true},
        {"a megabyte of text", std::string(1 << 20, 'k'), false},
        {"rows without text", "<none>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copy("held here", "9,9\r\n");
        ASSERT_TRUE(InChild([&c] { Copy(c.text == "<none>" ? nullptr : c.text.c_str(), c.rows ? "1,1\r\n" : nullptr); }));
        EXPECT_EQ(Shown(Paste()), Shown(c.text));
        EXPECT_FALSE(IsClipboardFormatAvailable(csv));
        EXPECT_EQ(CountClipboardFormats(), c.text == "<none>" ? 0 : 1);
    }
}

TEST_F(ClipboardTest, APasteFindsAWholeCopyWhileAnotherProgramCopiesAgainAndAgain)
{
    const std::string a(256 * 1024, 'a'), b(256 * 1024, 'b');
    Copy("start");
    ChildProcess child([&](ChildProcess&) {
        for (int i = 0; i < 100; ++i)
            Copy(i % 2 ? a.c_str() : b.c_str());
        return 0;
    }, 60);
    // Pastes until 50 of them found one of the child's copies (each one whole).
    int whole = 0;
    const auto until = vt::testing::GuardDeadline();
    for (int i = 0; whole < 50 && std::chrono::steady_clock::now() < until; ++i) {
        const std::string text = Paste();
        if (text == a || text == b)
            ++whole;
        else
            ASSERT_EQ(Shown(text), "start") << "paste " << i;
    }
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(whole, 50);
}

TEST_F(ClipboardTest, TheChannelIsPrivateAndAnUnsafeOneIsNotUsed)
{
    namespace fs = std::filesystem;
    Copy("mine");
    struct stat st {};
    ASSERT_EQ(lstat(ChannelFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    ASSERT_EQ(lstat((ChannelFolder() + "/clipboard").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0077, 0u);

    vt::testing::TempDir elsewhere;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
        const char* pasted; // what a paste here finds after another program copied "theirs"
    } cases[] = {
        {"a private folder", [](const std::string&) {}, "theirs"},
        {"a folder open to the group and others", [](const std::string& f) { chmod(f.c_str(), 0755); }, "mine"},
        {"a link to a private folder", [&](const std::string& f) {
             fs::remove_all(elsewhere.file("board"));
             fs::rename(f, elsewhere.file("board"));
             fs::create_directory_symlink(elsewhere.file("board"), f);
         }, "mine"},
        {"a file", [](const std::string& f) {
             fs::remove_all(f);
             std::ofstream(f) << "VTCLIP01 1.1.1 1 6\ntheirs";
         }, "mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(ChannelFolder());
        Copy("mine");
        ASSERT_TRUE(InChild([] { Copy("theirs"); }));
        c.spoil(ChannelFolder());
        EXPECT_EQ(Paste(), c.pasted);
    }
    fs::remove_all(ChannelFolder());
}

// What another program, or anyone who can write the user's run-time folder, may leave as the
// channel file. Each case is read in a child of its own, with a time limit: a reader that
// blocks on the file, or throws, fails its case alone.
TEST_F(ClipboardTest, APasteTakesOnlyAWellFormedChannelFile)
{
    namespace fs = std::filesystem;
    vt::testing::TempDir elsewhere;
    const std::string good = "VTCLIP01 1.2.3 1 6\ntheirs";
    // A file of `text`, made `size` bytes long (sparse) when that is larger.
    auto write = [](const std::string& path, const std::string& text, off_t size = 0) {
        std::ofstream(path, std::ios::binary) << text;
        if (size > static_cast<off_t>(text.size())) {
            ASSERT_EQ(::truncate(path.c_str(), size), 0);
        }
    };
    // A header announcing `length` bytes, in a sparse file of just that size.
    auto sparse = [&](unsigned long long length) {
        return [&write, length](const std::string& f) {
            const std::string header = "VTCLIP01 1.2.3 1 " + std::to_string(length) + "\n";
            write(f, header, static_cast<off_t>(header.size() + length));
        };
    };
    auto file = [&write](const std::string& text) { return [&write, text](const std::string& f) { write(f, text); }; };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make; // makes the channel file at the path given
        std::string pasted;
    };
    const Case cases[] = {
        {"a good file", file(good), "theirs"},
        {"a good file with an empty text", file("VTCLIP01 1.2.3 1 0\n"), ""},
        {"a good file without text", file("VTCLIP01 1.2.3 0 0\n"), "<none>"},
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "<none>"},
        {"a folder", [](const std::string& f) { fs::create_directory(f); }, "<none>"},
        {"a link to a good file", [&](const std::string& f) {
             write(elsewhere.file("clipboard"), good);
             fs::create_symlink(elsewhere.file("clipboard"), f);
         }, "<none>"},
        {"a sparse file announcing 100 GB", sparse(100'000'000'000ULL), "<none>"},
        {"a sparse file announcing one byte over 16 MiB", sparse((16u << 20) + 1), "<none>"},
        {"an empty file", file(""), "<none>"},
        {"another magic", file("VTCLIP02 1.2.3 1 6\ntheirs"), "<none>"},
        {"a header split over two lines", file("VTCLIP01 1.2.3 1\n10\ntheirs!"), "<none>"},
        {"two spaces between fields", file("VTCLIP01  1.2.3 1 6\ntheirs"), "<none>"},
        {"a tab between fields", file("VTCLIP01\t1.2.3 1 6\ntheirs"), "<none>"},
        {"a space before the line end", file("VTCLIP01 1.2.3 1 6 \ntheirs"), "<none>"},
        {"a field too many", file("VTCLIP01 1.2.3 1 6 7\ntheirs"), "<none>"},
        {"a field too few", file("VTCLIP01 1.2.3 6\ntheirs"), "<none>"},
        {"a line end of two characters", file("VTCLIP01 1.2.3 1 6\r\ntheirs"), "<none>"},
        {"a writer of another form", file("VTCLIP01 someone 1 6\ntheirs"), "<none>"},
        {"a writer of two parts", file("VTCLIP01 1.2 1 6\ntheirs"), "<none>"},
        {"a text flag other than 0 or 1", file("VTCLIP01 1.2.3 2 6\ntheirs"), "<none>"},
        {"a length with a sign", file("VTCLIP01 1.2.3 1 +6\ntheirs"), "<none>"},
        {"a length with a leading zero", file("VTCLIP01 1.2.3 1 06\ntheirs"), "<none>"},
        {"a length beyond 64 bits", file("VTCLIP01 1.2.3 1 18446744073709551622\ntheirs"), "<none>"},
        {"a length other than the file's", file("VTCLIP01 1.2.3 1 5\ntheirs"), "<none>"},
        {"a length without text", file("VTCLIP01 1.2.3 0 6\ntheirs"), "<none>"},
        {"a NUL in the header", file(std::string("VTCLIP01 1.2.3 1 6\0\ntheirs", 26)), "<none>"},
        {"no line end in the first 128 bytes", file("VTCLIP01 " + std::string(130, '1') + " 1 6\ntheirs"), "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(ChannelFolder());
        fs::remove_all(elsewhere.file("clipboard"));
        ChildProcess child([&c](ChildProcess& self) {
            Copy("mine"); // the child holds its own copy, so a change to the file is a new clipboard
            fs::remove_all(ChannelFolder() + "/clipboard");
            c.make(ChannelFolder() + "/clipboard");
            self.Send(Paste());
            return 0;
        }, 20);
        std::string line;
        EXPECT_TRUE(child.ReadLine(line));
        EXPECT_EQ(line, c.pasted);
        EXPECT_EQ(child.Wait(), 0);
    }
    fs::remove_all(ChannelFolder());
}

// A text beyond what the channel carries: the other programs find no text, and this one keeps
// its copy whole (its own file never reads as another program's clipboard).
TEST_F(ClipboardTest, ACopyLargerThanTheChannelCarriesStaysWholeHere)
{
    const std::string big((16u << 20) + 1, 'b');
    Copy(big.c_str());
    ChildProcess child([](ChildProcess& self) {
        self.Send(Shown(Paste()));
        return 0;
    }, 20);
    std::string line;
    EXPECT_TRUE(child.ReadLine(line));
    EXPECT_EQ(line, "<none>");
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(Shown(Paste()), Shown(big));
}

// Two processes on one private X server, each with its own run-time folder: the text can only
// travel through the server's CLIPBOARD selection.
TEST_F(ClipboardTest, TextCopiedInOneProgramIsPastedInAnotherOverX11)
{
    vt::testing::XvfbDisplay server;
    std::string why;
    if (!server.Start(why))
        GTEST_SKIP() << why;
    vt::testing::TempDir childRuntime;
    const std::string display = server.Name();
    ChildProcess child([&](ChildProcess& self) {
        vt::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", childRuntime.path());
        if (!vt::win32::OpenX11Display(display.c_str()))
            return 2;
        Copy("copied over X11 \xE2\x9C\x93");
        self.Send("copied");
        // The parent pastes while this process does nothing else, then copies in its turn.
        self.Send(PasteOnceChanged("copied over X11 \xE2\x9C\x93"));
        vt::win32::CloseDisplay();
        return 0;
    }, 30);
    std::string line;
    ASSERT_TRUE(child.ReadLine(line));
    ASSERT_TRUE(vt::win32::OpenX11Display(display.c_str()));
    EXPECT_EQ(Paste(), "copied over X11 \xE2\x9C\x93");
    Copy("pasted back over X11");
    ASSERT_TRUE(child.ReadLine(line));
    EXPECT_EQ(line, "pasted back over X11");
    EXPECT_EQ(child.Wait(), 0);
    vt::win32::CloseDisplay();
}

// CFolderFileList_test.cpp: the folder scan: the pattern's files in order with their fields,
// folders, hidden and system entries left out, duplicates across folders, the extension filter.
#include "specserver/CFolderFileList.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Keeps the list's own order, so the comparisons check the sorting as well as the contents.
std::vector<std::string> Names(const CFolderFileList& list)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < list.files.GetSize(); ++i)
        out.push_back(list.files[i]->name.str());
    return out;
}

TEST(CFolderFileList, ListsTheMatchingFilesOnlyWithTheirFields)
{
    vt::testing::TempDir dir;
    vt::testing::WriteFileBytes(dir.file("Doors.rtf"), "{\\rtf1 x}");
    vt::testing::WriteFileBytes(dir.file("b.RTF"), "12");
    vt::testing::WriteFileBytes(dir.file("notes.txt"), "1");
    // This name, the folder x.rtf and the pipe below all match "*.rtf", so only their kind can
    // keep them out: a leading dot counts as hidden, and a pipe is no regular file.
    vt::testing::WriteFileBytes(dir.file(".hidden.rtf"), "1");
    ::mkdir(dir.file("x.rtf").c_str(), 0755);
    ASSERT_EQ(::mkfifo(dir.file("pipe.rtf").c_str(), 0600), 0);

    CFolderFileList list;
    // The result is the number of folders held so far: 1 here, 2 for the second folder in the next
    // test.
    EXPECT_EQ(list.AddFolder(dir.windows("").c_str()), 1);
    list.Scan("*.rtf", TRUE);
    // The order ignores case; by character code "Doors.rtf" would come first, as 'D' is 0x44 and
    // 'b' is 0x62.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b.RTF", "Doors.rtf"}));
    ASSERT_EQ(list.files.GetSize(), 2);
    const CFolderFile& doors = *list.files[1];
    EXPECT_STREQ(doors.path, (dir.windows("") + "\\Doors.rtf").c_str());
    EXPECT_STREQ(doors.extension, "rtf");
    // The nine bytes are the brace, the backslash, "rtf1", the space, "x" and the closing brace.
    EXPECT_EQ(doors.size, 9u);
    EXPECT_STREQ(doors.folder, dir.windows("").c_str());
}

TEST(CFolderFileList, DuplicatesAcrossFoldersAndTheExtensionFilter)
{
    vt::testing::TempDir dir;
    ::mkdir(dir.file("one").c_str(), 0755);
    ::mkdir(dir.file("two").c_str(), 0755);
    vt::testing::WriteFileBytes(dir.file("one/a.rtf"), "1");
    // Differs from one/a.rtf in case only, so it is a duplicate when names are compared without
    // case; the folder added first keeps its entry.
    vt::testing::WriteFileBytes(dir.file("two/A.RTF"), "1");
    vt::testing::WriteFileBytes(dir.file("two/c.doc"), "1");
    struct Case {
        const char* id;
        BOOL duplicates;
        const char* extension;
        std::vector<std::string> names;
    } cases[] = {
        {"duplicates allowed", TRUE, "", {"a.rtf", "A.RTF", "c.doc"}},
        {"first name kept", FALSE, "", {"a.rtf", "c.doc"}},
        {"extension filter", TRUE, "DOC", {"c.doc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CFolderFileList list;
        list.AddFolder((dir.windows("") + "\\one").c_str());
        // A trailing backslash is accepted as well as none.
        EXPECT_EQ(list.AddFolder((dir.windows("") + "\\two\\").c_str()), 2);
        // A folder that does not exist adds no names and does not stop the scan of the others.
        list.AddFolder((dir.windows("") + "\\missing").c_str());
        // Set before Scan, which applies it; "DOC" still finds c.doc, and an empty extension
        // filters nothing.
        list.extension = c.extension;
        list.Scan("*", c.duplicates);
        EXPECT_EQ(Names(list), c.names);
    }
}

} // namespace

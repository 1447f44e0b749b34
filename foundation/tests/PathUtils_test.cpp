// PathUtils_test.cpp: path components and the path-text functions.
#include "foundation/PathUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how paths are split, edited, compared and resolved, purely as text. CRPathPart walks a
// path one component at a time in either direction, and this helper turns a component into a short
// label so that a whole walk can be compared as a list. The later tests cover file names and
// extensions, joining, separators, common prefixes, name checks and relative paths. Both
// separators are accepted as input, and comparison ignores case. The last test feeds the results
// of MakeRelativePath back through ResolveRelativePath, so the two must stay inverse to each
// other.
std::string Describe(const CRPathPart& p)
{
    // Indexed by the component type, so the order must match the enumerators of CRPathPart.
    const char* kinds[] = {"end", "drive", "dsep", "sep", "cur", "parent", "name"};
    std::string s = kinds[p.type];
    if (p.type == CRPathPart::Drive || p.type == CRPathPart::Name)
        s += ":" + p.text.str();
    return s;
}

} // namespace

TEST(PathUtils, ComponentsForwardAndBackward)
{
    struct Case {
        const char* path;
        std::vector<std::string> forward;
        std::vector<std::string> backward;
    };
    // "." and ".." count as "cur" and "parent" only with a separator behind them, and they take
    // that separator along: "..\x" gives "parent" and "name:x" with no "sep" between. At the end
    // of a path ".." is a plain name.
    const Case cases[] = {
        {"\\\\server/share\\.\\..\\x",
         {"dsep", "name:server", "sep", "name:share", "sep", "cur", "parent", "name:x", "end"},
         {"name:x", "parent", "cur", "sep", "name:share", "sep", "name:server", "dsep", "end"}},
        {"C:\\dir\\file.txt", {"drive:C", "sep", "name:dir", "sep", "name:file.txt", "end"},
         {"name:file.txt", "sep", "name:dir", "sep", "drive:C"}},
        {"a\\..", {"name:a", "sep", "name:..", "end"}, {"name:..", "sep", "name:a", "end"}},
        {"C:rel", {"drive:C", "name:rel", "end"}, {"name:rel", "drive:C"}},
        {"", {"end"}, {"end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> fwd;
        const char* p = c.path;
        CRPathPart part;
        // The end is recorded too, so even an empty path yields one entry.
        do {
            part.Next(p);
            fwd.push_back(Describe(part));
        } while (part.type != CRPathPart::End);
        EXPECT_EQ(fwd, c.forward);
        std::vector<std::string> back;
        // A position of -1 starts the backward walk at the end of the path.
        int pos = -1;
        for (;;) {
            // Prev leaves the position unchanged on a drive. Without this comparison the loop
            // would report the drive forever, which is also why the backward lists of drive paths
            // have no "end".
            int before = pos;
            part.Prev(c.path, pos);
            back.push_back(Describe(part));
            if (part.type == CRPathPart::End || pos == before)
                break; // the start, or a drive (reported, not stepped over)
        }
        EXPECT_EQ(back, c.backward);
    }
}

TEST(PathUtils, ComponentTextFormsAndCompare)
{
    const char* p = "c:/A/.\\..\\\\\\b.TXT";
    CString out;
    CRPathPart part;
    for (part.Next(p); part.type != CRPathPart::End; part.Next(p))
        part.AppendTo(out);
    EXPECT_STREQ(out, "c:\\A\\.\\..\\\\\\b.TXT"); // "..\" then a double separator
    CRPathPart name, other;
    name.Set(CRPathPart::Name, "b.tar.GZ");
    other.Set(CRPathPart::Name, "B.TAR.gz");
    // The extension of a component comes without its dot, unlike the result of FindPathExtension.
    EXPECT_STREQ(name.GetExtension(), "GZ");
    EXPECT_STREQ(name.GetName(), "b.tar.GZ");
    EXPECT_TRUE(name.IsEqual(other));
    // Only drives and names carry text, so the text given for a separator is dropped along with
    // the old name.
    other.Set(CRPathPart::Separator, "ignored");
    EXPECT_TRUE(other.text.IsEmpty());
    EXPECT_EQ(other.GetName(), nullptr);
    EXPECT_EQ(other.GetExtension(), nullptr);
    EXPECT_TRUE(name.IsDifferent(other));
}

TEST(PathUtils, FileNameExtensionAndFolder)
{
    struct Case {
        const char* path;
        const char* fileName;
        const char* extension; // null: none
        const char* folder;    // after RemovePathFileName
        const char* noExt;     // after RemovePathExtension
    };
    // Only a dot in the last component starts an extension, so "C:\my.dir\file" has none, and of
    // several dots the last one counts. The colon of a drive ends the folder part and is kept:
    // "C:name.ext" leaves "C:". The name ".." gets no special treatment, so its second dot is
    // taken as an empty extension.
    const Case cases[] = {
        {"C:\\dir\\file.txt", "file.txt", ".txt", "C:\\dir", "C:\\dir\\file"},
        {"C:\\dir\\", "", nullptr, "C:\\dir", "C:\\dir\\"},
        {"file.txt", "file.txt", ".txt", "", "file"},
        {"C:", "", nullptr, "C:", "C:"},
        {"C:\\my.dir\\file", "file", nullptr, "C:\\my.dir", "C:\\my.dir\\file"},
        {"archive.tar.gz", "archive.tar.gz", ".gz", "", "archive.tar"},
        {"C:/a/b.x", "b.x", ".x", "C:/a", "C:/a/b"},
        {"C:name.ext", "name.ext", ".ext", "C:", "C:name"},
        {"\\\\srv\\share", "share", nullptr, "\\\\srv", "\\\\srv\\share"},
        {"..", "..", ".", "", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(GetPathFileName(c.path), c.fileName);
        const char* ext = FindPathExtension(c.path);
        if (c.extension)
            EXPECT_STREQ(ext, c.extension);
        else
            EXPECT_EQ(ext, nullptr);
        CString folder(c.path);
        RemovePathFileName(folder);
        EXPECT_STREQ(folder, c.folder);
        CString noExt(c.path);
        // The returned length is that of the shortened text.
        int length = RemovePathExtension(noExt);
        EXPECT_EQ(length, noExt.GetLength());
        EXPECT_STREQ(noExt, c.noExt);
    }
}

TEST(PathUtils, JoiningAndSeparators)
{
    struct Case {
        const char* path;
        const char* name;
        const char* want;
    };
    const Case joins[] = {
        {"C:\\dir", "x", "C:\\dir\\x"}, {"C:\\dir/", "x", "C:\\dir/x"}, {"", "x", "x"}, {"C", "x", "Cx"},
        {"C:", "x", "C:\\x"},
    };
    for (const Case& c : joins) {
        SCOPED_TRACE(c.path);
        CString p(c.path);
        AppendPath(p, c.name);
        EXPECT_STREQ(p, c.want);
    }
    // The leading pair of backslashes of a server path survives the change to forward slashes.
    CString s("\\\\srv\\a\\b");
    SetPathSeparators(s, FALSE);
    EXPECT_STREQ(s, "\\\\srv/a/b");
    s = "C:/a/b";
    SetPathSeparators(s, TRUE);
    EXPECT_STREQ(s, "C:\\a\\b");
    s = "C:\\a\\b";
    SetPathSeparators(s, FALSE);
    EXPECT_STREQ(s, "C:/a/b");

    // A lone separator is the root and stays, since removing it would leave an empty path.
    const char* trails[][2] = {{"C:\\a\\", "C:\\a"}, {"C:\\a", "C:\\a"}, {"\\", "\\"}, {"a/", "a"}};
    for (auto& t : trails) {
        CString p(t[0]);
        RemoveTrailingSeparator(p);
        EXPECT_STREQ(p, t[1]) << t[0];
    }
}

TEST(PathUtils, CompareAndPrefix)
{
    EXPECT_TRUE(PathsEqual("C:\\Dir\\File", "c:/dir/file"));
    EXPECT_FALSE(PathsEqual("C:\\Dir\\File", "C:\\Dir\\File2"));
    EXPECT_FALSE(PathsEqual("C:\\Dir", "C:\\Dir\\"));
    EXPECT_FALSE(PathsEqual("\\\\a", "\\a"));
    struct Case {
        const char* a;
        const char* b;
        int want;
    };
    // The result is a length in characters that covers whole components only. "C:\abc\x" and
    // "C:\abd" share five characters, but the count falls back to the 3 of "C:\". A last component
    // without a separator behind it does not count even when equal, so "C:\ab" against itself also
    // gives 3.
    const Case cases[] = {
        {"C:\\abc\\x", "C:\\abd", 3}, {"C:\\ab\\x", "C:\\ab\\y", 6}, {"C:x", "C:y", 2},
        {"\\\\srvA\\s", "\\\\other\\s", 0}, {"x", "y", 0}, {"C:\\ab", "C:\\ab", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(CommonPathPrefixLength(c.a, c.b), c.want);
    }
}

TEST(PathUtils, PlainRelativePathsAndNames)
{
    struct Case {
        const char* path;
        BOOL want;
    };
    // Plain means names divided by single separators: no drive, root, "." or ".." component. An
    // empty path and a trailing separator are accepted.
    const Case cases[] = {
        {"a\\b\\", TRUE}, {"a/b", TRUE}, {"", TRUE}, {"\\a", FALSE}, {".\\a", FALSE},
        {"C:a", FALSE}, {"a\\..\\b", FALSE}, {"a\\\\b", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsPlainRelativePath(c.path), c.want);
    }
    // The index counts from 0 and is written only for a bad name, so -1 must survive the valid
    // one.
    int bad = -1;
    EXPECT_FALSE(IsValidFileName("a?b", &bad));
    EXPECT_EQ(bad, 1);
    bad = -1;
    EXPECT_TRUE(IsValidFileName("plain name.txt", &bad));
    EXPECT_EQ(bad, -1);
    for (char c : std::string("\"*/:<>?\\|"))
        EXPECT_FALSE(IsValidFileNameChar(c)) << c;
    EXPECT_TRUE(IsValidFileNameChar('.'));
}

TEST(PathUtils, ResolveAndMakeRelative)
{
    struct Case {
        const char* base;
        const char* rel;
        BOOL ok;
        const char* want;
    };
    // The base is taken as a folder, with or without a trailing separator. Climbing above the
    // drive's root fails: "..\..\x" needs two levels and "C:\a" has one.
    const Case resolves[] = {
        {"C:\\a\\b", "..\\c\\d.txt", TRUE, "C:\\a\\c\\d.txt"},
        {"C:\\a\\b\\", "..\\c", TRUE, "C:\\a\\c"},
        {"C:\\a", "..\\..\\x", FALSE, ""},
        {"C:\\a", ".\\x/y", TRUE, "C:\\a\\x\\y"},
        {"C:\\a", "x", TRUE, "C:\\a\\x"},
    };
    for (const Case& c : resolves) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.rel);
        // A failed call must leave the output as it was, which the marker text shows.
        CString out("untouched");
        EXPECT_EQ(ResolveRelativePath(c.base, c.rel, out), c.ok);
        EXPECT_STREQ(out, c.ok ? c.want : "untouched");
    }
    // Here the second field is the full target path, not a relative one. A target below the base
    // gets a leading ".\", and otherwise one "..\" is written for each level to climb: from
    // "c:\A\x\y" to "C:\a\z" the shared part is "c:\A", so two are needed. Equal paths, different
    // drives or servers, and paths that are themselves relative have no result.
    const Case makes[] = {
        {"C:\\a\\x", "C:\\a\\b", TRUE, "..\\b"},
        {"C:\\a", "C:\\a\\b\\c.txt", TRUE, ".\\b\\c.txt"},
        {"C:\\a", "D:\\a", FALSE, ""},
        {"C:\\a\\b", "C:\\a\\b", FALSE, ""},
        {"c:\\A\\x\\y", "C:\\a\\z", TRUE, "..\\..\\z"},
        {"\\\\srv\\share\\a", "\\\\srv\\share\\b", TRUE, "..\\b"},
        {"\\\\srv1\\share", "\\\\srv2\\share", FALSE, ""},
        {"a\\b", "a\\c", FALSE, ""},
    };
    for (const Case& c : makes) {
        SCOPED_TRACE(std::string(c.base) + " -> " + c.rel);
        CString out("untouched");
        EXPECT_EQ(MakeRelativePath(c.base, c.rel, out), c.ok);
        EXPECT_STREQ(out, c.ok ? c.want : "untouched");
        if (c.ok) {
            CString back;
            ASSERT_TRUE(ResolveRelativePath(c.base, out, back));
            // The way back keeps the base's spelling, "c:\A\z" for "C:\a\z", so the comparison has
            // to ignore case.
            EXPECT_TRUE(PathsEqual(back, c.rel)) << back.GetString();
        }
    }
}

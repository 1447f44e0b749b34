// CQrvDCvtBase_test.cpp: opening the project database at its version: creating a missing
// file, converting an older one (records, header counter, saved file), refusing newer ones,
// and putting the original back when a conversion fails after the rename.
#include "datastore/CQrvDCvtBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDCvtBaseProj.h"
#include "datastore/CQrvDTbl.h"
#include "platform/win32/files.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

namespace {

// Builds project database files at a chosen version, runs them through the converter and reads
// both the new and the saved file back. MakeFile fills a table set with known records and
// ExpectRecords later looks for the same ones, so the two must change together. Message boxes are
// scripted on a UiScript before the call that raises them, in the order they are expected. The
// converters derived from CQrvDCvtBaseProj override DBaseMake to hand out altered table sets, or
// none, which forces failures at chosen stages.
const char* const kOldTables[] = {"ProjAlloc", "Project", "Drawing", "MenuTree", "Sheet", "Page", "EntityAsn"};

// A project database file of the given version and table set, holding one record per table
// (the header counter at 7, and a second, long-keyed assignment).
void MakeFile(const std::string& path, const char* version, CQrvDBase* db)
{
    // An ASSERT that fails in here returns only from this helper; the calling test carries on, so
    // the first failure reported is the one to look at.
    CString error;
    ASSERT_TRUE(db->OpenCreate(path.c_str(), version, error)) << error.GetString();
    for (int i = 0; i < db->TblCount(); ++i) {
        CQrvDTbl* t = db->TblGet(i);
        if (t->HeaderGet()) {
            ASSERT_TRUE(t->Write("", "", "7"));
        } else {
            // The payload carries the table's name, so a record copied into the wrong table shows
            // up in ExpectRecords.
            ASSERT_TRUE(t->Write("1-1", "1-x", (t->NameGet() + " record").GetString()));
        }
    }
    // Some sets made below have no EntityAsn, as with ShortKeyCvt or MissingTableCvt while
    // creating, so a null result skips this record.
    if (CQrvDTbl* asn = db->TblFind("EntityAsn")) {
        // The key is 4 + 60 = 64 characters and begins with the other record's key "1-1", so it
        // sorts after it. ExpectRecords relies on that order.
        ASSERT_TRUE(asn->Write(("1-1-" + std::string(60, 'h')).c_str(), "1-2-1", "long entity"));
    }
}

void MakeProjFile(const std::string& path, const char* version)
{
    CQrvDCvtBaseProj cvt;
    // DBaseMake hands over a raw pointer that the caller owns. The database is destroyed on
    // return, before a test starts converting the file.
    std::unique_ptr<CQrvDBase> db(cvt.DBaseMake(version));
    MakeFile(path, version, db.get());
}

std::vector<std::string> All(CQrvDTbl* t)
{
    std::vector<std::string> out;
    CString p;
    // The walk moves the table's own position and leaves it at the last record read, which
    // ExpectRecords uses afterwards.
    for (BOOL more = t->First(&p, 0, FALSE); more; more = t->Next(&p, 0, FALSE))
        out.push_back(p.str());
    return out;
}

// Checks that a file holds the records MakeFile wrote, in the tables of the given set.
void ExpectRecords(CQrvDBase* db)
{
    // SitePref is not in the list, so the same check serves version 1 and version 2 files; tests
    // look at SitePref separately.
    for (const char* name : kOldTables) {
        SCOPED_TRACE(name);
        CQrvDTbl* t = db->TblFind(name);
        ASSERT_NE(nullptr, t);
        if (t->HeaderGet()) {
            EXPECT_EQ((std::vector<std::string>{"7"}), All(t)) << "the counter survives";
        } else if (std::string(name) == "EntityAsn") {
            EXPECT_EQ((std::vector<std::string>{"EntityAsn record", "long entity"}), All(t));
            CString full;
            // All() ended on the long-keyed record, and the failed Next leaves it current, so this
            // is the key of "long entity".
            t->KeyFullGet(full);
            EXPECT_EQ("1-1-" + std::string(60, 'h'), full.str()) << "the full key came along";
        } else {
            EXPECT_EQ((std::vector<std::string>{std::string(name) + " record"}), All(t));
            CString key2;
            // A table whose second field has length 0 has no key2 to compare.
            if (t->FieldLenGet(1) > 0) {
                t->KeyFieldGet(1, key2);
                EXPECT_EQ("1-x", key2.str());
            }
        }
    }
}

TEST(Convert, SavedNameHasTheOldVersionBeforeTheExtension)
{
    // The version goes before the last dot of the file name itself: "archive.tar.gz" gives
    // "archive.tar0001.gz". A dot in a folder does not count, so "C:\my.dir\file" has no extension
    // and the version is simply appended.
    struct Case {
        const char* path;
        const char* want;
    } cases[] = {
        {"C:\\Data\\Main.qrvprj", "C:\\Data\\Main0001.qrvprj"},
        {"C:\\Data\\Main", "C:\\Data\\Main0001"},
        {"C:\\my.dir\\file", "C:\\my.dir\\file0001"},
        {"C:\\Data\\archive.tar.gz", "C:\\Data\\archive.tar0001.gz"},
        {"Z:/home/a.b/Main.qrvprj", "Z:/home/a.b/Main0001.qrvprj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.want, CQrvDCvtBase::SavedNameMake(c.path, "0001").str());
    }
}

TEST(Convert, MissingFileBecomesANewVersionTwoFile)
{
    vt::testing::TempDir dir;
    // Nothing is scripted here, because creating a missing file is expected to raise no box.
    vt::testing::UiScript ui;
    std::string path = dir.windows("Main.qrvprj");
    CQrvDCvtBaseProj cvt;
    std::unique_ptr<CQrvDBase> db(cvt.DBaseOpen(path.c_str(), "0002"));
    ASSERT_NE(nullptr, db);
    EXPECT_TRUE(db->IsOpen());
    EXPECT_EQ("0002", db->VersionStoredGet().str());
    // The seven tables of kOldTables plus SitePref.
    ASSERT_EQ(8, db->TblCount());
    EXPECT_EQ((std::vector<std::string>{""}), All(db->TblFind("ProjAlloc")));
    EXPECT_NE(nullptr, db->TblFind("SitePref"));
}

TEST(Convert, VersionOneIsConvertedKeepingItsRecords)
{
    // The third case makes its file without a version; it is expected to be handled as "0001",
    // both in the box text and in the saved name.
    struct Case {
        const char* name;
        const char* file;
        bool versionResource;
        const char* saved;
    } cases[] = {
        {"with extension", "Main.qrvprj", true, "Main0001.qrvprj"},
        {"without extension", "Main", true, "Main0001"},
        {"no version resource", "Plain.qrvprj", false, "Plain0001.qrvprj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::testing::TempDir dir;
        std::string path = dir.windows(c.file);
        {
            // The inner block destroys the old database before DBaseOpen has to rename its file.
            CQrvDCvtBaseProj cvt;
            std::unique_ptr<CQrvDBase> old(cvt.DBaseMake(c.versionResource ? "0001" : ""));
            MakeFile(path, c.versionResource ? "0001" : "", old.get());
        }
        vt::testing::UiScript ui;
        ui.messageBox("Converting \"" + dir.file(c.file) + "\" from version \"0001\" to version \"0002\"", IDOK);
        CQrvDCvtBaseProj cvt;
        std::unique_ptr<CQrvDBase> db(cvt.DBaseOpen(path.c_str(), "0002"));
        ASSERT_NE(nullptr, db);
        EXPECT_EQ("0002", db->VersionStoredGet().str());
        ExpectRecords(db.get());
        // Version 1 has no SitePref to copy from, so the new table starts without records, not
        // even an empty one, unlike a header table.
        EXPECT_EQ((std::vector<std::string>{}), All(db->TblFind("SitePref")));

        // The old file stays under its saved name, unchanged and still at version 0001.
        std::unique_ptr<CQrvDBase> saved(cvt.DBaseMake("0001"));
        CString error;
        ASSERT_TRUE(saved->Open(dir.windows(c.saved).c_str(), FALSE, error)) << error.GetString();
        ExpectRecords(saved.get());
    }
}

TEST(Convert, NewerVersionsAreRefusedAndLeftAlone)
{
    // Each of these sorts after "0002" as text: "0003" by its last digit, "10" by its first
    // character, and "0002a" because it continues past "0002".
    for (const char* stored : {"0003", "10", "0002a"}) {
        SCOPED_TRACE(stored);
        vt::testing::TempDir dir;
        std::string path = dir.windows("Main.qrvprj");
        MakeProjFile(path, stored);
        std::string before = vt::testing::ReadFileBytes(dir.file("Main.qrvprj"));
        vt::testing::UiScript ui;
        ui.messageBox(std::string("You need a newer version of the software.\nThis software is version \"0002\" but the "
                                  "database file\n(") +
                          dir.file("Main.qrvprj") + ") is version \"" + stored + "\"",
                      IDOK);
        CQrvDCvtBaseProj cvt;
        EXPECT_EQ(nullptr, cvt.DBaseOpen(path.c_str(), "0002"));
        EXPECT_EQ(before, vt::testing::ReadFileBytes(dir.file("Main.qrvprj")));
        // This is the name a conversion would have saved the old file under; its absence shows
        // that the refusal came without a rename.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(dir.windows("Main" + std::string(stored) + ".qrvprj").c_str()));
    }
}

TEST(Convert, AnExistingSavedFileStopsTheConversion)
{
    vt::testing::TempDir dir;
    std::string path = dir.windows("Main.qrvprj");
    MakeProjFile(path, "0001");
    // These bytes are not a database, merely a marker that would be lost if the conversion
    // overwrote the saved file.
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("Main0001.qrvprj"), "an older copy"));
    vt::testing::UiScript ui;
    ui.messageBox("Converting \"" + dir.file("Main.qrvprj") + "\"", IDOK);
    // The clash is reported after the "Converting" box, so both are scripted in that order. The
    // original must then still open at "0001" under its own name.
    ui.messageBox("Saved data file \"" + dir.file("Main0001.qrvprj") + "\" already exists", IDOK);
    CQrvDCvtBaseProj cvt;
    EXPECT_EQ(nullptr, cvt.DBaseOpen(path.c_str(), "0002"));
    EXPECT_EQ("an older copy", vt::testing::ReadFileBytes(dir.file("Main0001.qrvprj")));
    std::unique_ptr<CQrvDBase> db(cvt.DBaseMake("0001"));
    CString error;
    ASSERT_TRUE(db->Open(path.c_str(), FALSE, error)) << error.GetString();
    ExpectRecords(db.get());
}

// A converter whose version 2 has a shorter project key, so two project ids collide there.
class ShortKeyCvt : public CQrvDCvtBaseProj {
public:
    CQrvDBase* DBaseMake(const char* version) override
    {
        CQrvDBase* db = new CQrvDBase;
        db->VersionWantedSet(version);
        db->TblAdd("ProjAlloc", TRUE, 5, FALSE, 0, FALSE);
        // A key field of n bytes keeps n - 1 bytes of text. With 20, "1000001" and "1000002" are
        // stored whole; with 6 both are cut to "10000", and the unique index refuses the second
        // because its full key differs. That refusal is what makes the record copy fail.
        db->TblAdd("Project", FALSE, std::string(version) == "0001" ? 20 : 6, FALSE, 0, FALSE);
        return db;
    }
};

// A version-1 file that lacks the assignment table.
class MissingTableCvt : public CQrvDCvtBaseProj {
public:
    CQrvDBase* DBaseMake(const char* version) override
    {
        CQrvDBase* db = CQrvDCvtBaseProj::DBaseMake(version);
        if (creating) {
            // The file is made without EntityAsn; the converter later expects it.
            CQrvDBase* partial = new CQrvDBase;
            partial->VersionWantedSet(version);
            // Leaving out the last table works only while EntityAsn is the last one the base class
            // adds to the set.
            for (int i = 0; i < db->TblCount() - 1; ++i) {
                CQrvDTbl* t = db->TblGet(i);
                partial->TblAdd(t->NameGet(), t->HeaderGet(), t->FieldLenGet(0), t->DupGet(0), t->FieldLenGet(1),
                                t->DupGet(1));
            }
            // The full set served only as a pattern for the partial one. The caller receives and
            // owns just the partial set, so this one has to be freed here.
            delete db;
            return partial;
        }
        return db;
    }
    // Must be true while the old file is made and false before converting; otherwise the converter
    // would open the file with the partial set too and miss nothing.
    bool creating = false;
};

// The first case fails while the old file's tables are opened, the second while records are
// copied. The factory gives each case a fresh converter.
TEST(Convert, AFailureAfterTheRenamePutsTheOriginalBack)
{
    struct Case {
        const char* name;
        std::function<CQrvDCvtBase*()> make;
        std::string errorPart;   // %S is the saved file's path
    } cases[] = {
        {"old file lacks a table",
         [] {
             auto* c = new MissingTableCvt;
             c->creating = true;
             return c;
         },
         ") opening \"%S!EntityAsn\""},
        {"record copies fail", [] { return new ShortKeyCvt; }, "Couldn't copy table \"Project\" of \"%S\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::testing::TempDir dir;
        std::string path = dir.windows("Main.qrvprj");
        std::string saved = dir.windows("Main0001.qrvprj");
        std::unique_ptr<CQrvDCvtBase> cvt(c.make());
        {
            std::unique_ptr<CQrvDBase> old(cvt->DBaseMake("0001"));
            MakeFile(path, "0001", old.get());
            // Two ids that only a six-byte key field would confuse.
            ASSERT_TRUE(old->TblFind("Project")->Write("1000001", "", "one project"));
            // The ids matter to the ShortKeyCvt case; for MissingTableCvt they are just two more
            // records.
            ASSERT_TRUE(old->TblFind("Project")->Write("1000002", "", "another project"));
        }
        if (auto* m = dynamic_cast<MissingTableCvt*>(cvt.get()))
            m->creating = false;   // from now on the full table set, which expects EntityAsn
        // Read after the old database is destroyed, so the bytes compared at the end include all
        // that was written to the file.
        std::string before = vt::testing::ReadFileBytes(dir.file("Main.qrvprj"));
        std::string errorPart = c.errorPart;
        // Each errorPart must contain %S, since replace throws when find returns npos.
        errorPart.replace(errorPart.find("%S"), 2, dir.file("Main0001.qrvprj"));

        vt::testing::UiScript ui;
        ui.messageBox("Converting \"" + dir.file("Main.qrvprj") + "\"", IDOK);
        ui.messageBox(errorPart, IDOK);
        EXPECT_EQ(nullptr, cvt->DBaseOpen(path.c_str(), "0002"));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(saved.c_str())) << "the saved name is free again";
        EXPECT_EQ(before, vt::testing::ReadFileBytes(dir.file("Main.qrvprj"))) << "the original is back";
    }
}

// A converter that knows no version but "0001".
class OnlyOneCvt : public CQrvDCvtBaseProj {
public:
    // The null result stands for a version without a table set, and callers have to check for it
    // before use.
    CQrvDBase* DBaseMake(const char* version) override
    {
        return std::string(version) == "0001" ? CQrvDCvtBaseProj::DBaseMake(version) : nullptr;
    }
};

TEST(Convert, ErrorTexts)
{
    vt::testing::TempDir dir;
    std::string path = dir.windows("Main.qrvprj");
    std::string missing = dir.windows("None.qrvprj");
    MakeProjFile(path, "0001");
    OnlyOneCvt only;
    CQrvDCvtBaseProj proj;
    // Convert takes the new version first, then the path, then the old version. The third case
    // therefore asks for a known new version, "0001", so that only the old one, "0000", can fail.
    struct Case {
        const char* name;
        std::function<BOOL()> run;
        std::string message;
    } cases[] = {
        {"no such file", [&] { return proj.Convert("0002", missing.c_str(), "0001"); },
         "Data file \"" + dir.file("None.qrvprj") + "\" doesn't exist"},
        {"no table set for the new version", [&] { return only.Convert("0002", path.c_str(), "0001"); },
         "Couldn't create database for version \"0002\""},
        {"no table set for the old version", [&] { return only.Convert("0001", path.c_str(), "0000"); },
         "Couldn't create database for version \"0000\""},
        {"no table set for the wanted version", [&] { return only.DBaseOpen(path.c_str(), "0003") != nullptr; },
         "Couldn't create database for version \"0003\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::testing::UiScript ui;
        // One box is scripted for each case: the specific error, with no "Converting" box before
        // it.
        ui.messageBox(c.message, IDOK);
        EXPECT_FALSE(c.run());
    }
    // None of them touched the file.
    std::unique_ptr<CQrvDBase> db(proj.DBaseMake("0001"));
    // All four cases share this path, so one check after the loop covers them: the file still has
    // its own name, opens at "0001" and holds its records.
    CString error;
    ASSERT_TRUE(db->Open(path.c_str(), FALSE, error)) << error.GetString();
    ExpectRecords(db.get());
}

} // namespace

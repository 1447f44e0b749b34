// CQrvSpecData_test.cpp: the two datasets as golden texts (clock and time zone fixed, CR LF
// line ends, Latin-1 bytes), their transfer form decoding back to the same bytes, the trace
// echo, and the escapes of each kind of text.
#include "portal/CQrvSpecData.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/CRCodec.h"
#include "platform/win32/textmode.h"
#include "portal/tests/PortalClientFixture.h"
#include "portal/tests/SpecFixture.h"

namespace {

using vt::testing::ScriptedProject;

// Expected bytes of the new-project dataset, held as one line because this document has no line
// breaks. Each date in it is the fixed clock, midnight UTC on 1 January 2026, shown as 01:00 with
// the +01:00 offset of the test's zone. Special characters in attributes are decimal references,
// so & is &#38; and a quote is &#34;.
const char kNewProject[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"
    "<aecdatamodel xsi:noNamespaceSchemaLocation=\"./AECDataModel.xsd\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " dateCreated=\"2026-01-01T01:00:00+01:00\" version=\"1.0\">"
    "<project>"
    "<proj projectNumber=\"1001\" status=\"NEW\" name=\"Harbour &#38; Quay &#60;offices&#62;\" projTypeREF=\"T-OFFICE\" "
    "type=\"PROJECT\" activeSystem=\"ARCH\">"
    "<metadata client=\"Harbour &#34;HQ&#34; Ltd\" dateCreated=\"2026-01-01T01:00:00+01:00\" "
    "dateModified=\"2026-01-01T01:00:00+01:00\" budget=\"250000\" size=\"1200\">"
    "<customer><user name=\"ann\" /></customer>"
    "<address contactName=\"Ann Archer\" streetAddress=\"1 Quay Street\" streetAddress2=\"\" city=\"Bergen\" "
    "state=\"Vestland\" postalCode=\"5003\" />"
    "</metadata></proj></project></aecdatamodel>";

// Pieces with line breaks are written CR LF (the test adds the CRs).
const char kWorksheets[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"
    "<aecdatamodel xsi:noNamespaceSchemaLocation=\"./AECDataModel.xsd\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" dateCreated=\"2026-01-01T01:00:00+01:00\" version=\"1.0\">"
    "<project>"
    "<proj projectNumber=\"1001\" status=\"OPEN\" name=\"Harbour &#38; Quay &#60;offices&#62;\" activeSystem=\"ARCH\" change_date=\"2025-12-29T10:20:00+01:00\" change_user=\"ann\" create_date=\"2025-12-17T20:33:20+01:00\" create_user=\"bob\">"
    "<metadata>"
    "<customer>"
    "<user name=\"ann\" />"
    "</customer>"
    "</metadata>"
    "<instance purpose=\"INCREMENTAL_DATASET\" instanceID=\"instance-ID\">"
    "<inst purpose=\"INCREMENTAL_DATASET\" extClass=\"N-DOORS\" entityID=\"A&#34;&#38;&#60;--1\" instID=\"GUID-2\" name=\"A&#34;&#38;&#60;--1\" sequence=\"2\" deleted=\"garbage\" change_date=\"2025-12-31T17:53:20+01:00\" change_user=\"fay\" create_date=\"2025-12-31T17:53:20+01:00\" create_user=\"fay\">"
    "<!-- Mark -->"
    "\n"
    "  <pv change_date=\"2025-12-31T17:53:20+01:00\" change_user=\"fay\"    entityPropID=\"ent-0\" pvID=\"pv-0-0\" pvClass=\"P-MARK\">A\"&#38;&#60;--1</pv>"
    "</inst>"
    "<inst purpose=\"INCREMENTAL_DATASET\" extClass=\"N-DOORS\" entityID=\"D01\" instID=\"GUID-D01\" name=\"D01\" sequence=\"1\" deleted=\"false\" change_date=\"2025-12-30T14:06:40+01:00\" change_user=\"carl\" create_date=\"2025-12-23T15:26:40+01:00\" create_user=\"dora\">"
    "<!-- Width -->"
    "\n"
    "  <pv change_date=\"2025-12-30T14:06:40+01:00\" change_user=\"carl\"    entityPropID=\"ent-0\" pvID=\"pv-1-0\" pvClass=\"P-WIDTH\"\n"
    "    issue=\"false\" issue_note=\"\">900&#32;mm</pv>"
    "<!-- MISSING PROPDEFN -->"
    "\n"
    "  <pv change_date=\"2025-12-24T19:13:20+01:00\" change_user=\"dora\"    entityPropID=\"ent-1\" pvID=\"pv-1-1\" pvClass=\"P-GONE\"\n"
    "    issue=\"true\" issue_note=\"say&#32;&#34;hi&#34;&#32;&#38;&#32;&#60;go&#62;\">x&#60;y</pv>"
    "<!-- Mark -->"
    "\n"
    "  <pv change_date=\"2025-12-23T15:26:40+01:00\" change_user=\"dora\"    entityPropID=\"ent-2\" pvID=\"pv-1-2\" pvClass=\"P-MARK\">D01</pv>"
    "<!-- Material - - main -->"
    "\n"
    "  <pv change_date=\"2025-12-23T15:26:40+01:00\" change_user=\"dora\"    entityPropID=\"ent-3\" pvID=\"pv-1-3\" pvClass=\"P-MAT\">Oak&#32;&#38;&#32;ash</pv>"
    "<!-- Finish -->"
    "\n"
    "  <pv change_date=\"2025-12-25T23:00:00+01:00\" change_user=\"eve\"    entityPropID=\"ent-4\" pvID=\"pv-1-4\" pvClass=\"P-FIN\">Satin&#32;\xD8""&#32;&#8364;</pv>"
    "</inst>"
    "</instance>"
    "</proj>"
    "</project>"
    "</aecdatamodel>";

// Fixture that makes the datasets repeatable: the zone, the clock and the project's contents are
// all fixed, so a whole document can be compared byte for byte. The zone is a member, so it is in
// force before SetUp fills the project.
class SpecData : public vt::testing::PortalClientFixture {
protected:
    void SetUp() override
    {
        PortalClientFixture::SetUp();
        QrvSpecClockSet(vt::testing::FixedNow);
        project.Allow({"GetProjInfo", "GetSheet", "GetActvSys"});
        vt::testing::FillSpecProject(project);
    }
    void TearDown() override
    {
        // The clock was set through a free function and not on this object, so it would stay fixed
        // for later tests in the same process if it were not reset here.
        QrvSpecClockSet(nullptr);
        PortalClientFixture::TearDown();
    }
    // The document as written to a text-mode file.
    std::string Written(CQrvSpecData& data)
    {
        // The steps depend on their order: Encode stamps the time that WriteXml then reuses, and
        // the file is closed before it is read back so that buffered text has reached the disk.
        // Both forms come from the same data object and must therefore agree.
        CRCodec codec;
        EXPECT_TRUE(data.Encode(codec)); // sets "now"
        const std::string path = dir.file("dataset.xml");
        auto file = vt::win32::TextFile::Open(path, vt::win32::TextFile::Mode::Write);
        EXPECT_TRUE(file);
        // ASSERT macros need a function returning void, so the failed open is recorded by the
        // EXPECT above and the function leaves by hand, before the null file is used.
        if (!file)
            return "";
        EXPECT_TRUE(data.WriteXml(file.get()));
        EXPECT_TRUE(file->Close());
        const std::string bytes = vt::testing::ReadFileBytes(path);
        // The transfer form is the same document.
        int n = 0;
        // GetData reports the length through n and leaves the buffer to the caller, hence the
        // explicit length in the string and the delete[] below.
        char* body = codec.GetData(&n);
        EXPECT_EQ(vt::testing::DecodeUploadField(std::string(body, static_cast<size_t>(n)), dir), bytes);
        delete[] body;
        return bytes;
    }

    // POSIX zone strings count westwards, so "CET-1" lies one hour ahead of UTC; with no
    // summer-time part, summer and winter dates alike get +01:00.
    vt::testing::ScopedEnv tz{"TZ", "CET-1"};
    ScriptedProject project;
};

TEST_F(SpecData, NewProjectDataset)
{
    CQrvSpecDataProj data(&project);
    const std::string text = Written(data);
    EXPECT_EQ(text, kNewProject) << text;
    // The trace copy of the document is indented, unlike the written file, so the two leading
    // spaces are part of what is checked.
    EXPECT_NE(Trace().find("  <proj projectNumber=\"1001\" status=\"NEW\""), std::string::npos);
}

TEST_F(SpecData, WorksheetDataset)
{
    CStringArray ids;
    ids.Add("N-DOORS");
    // The expected text holds instances of N-DOORS only: an id the project has no worksheet for
    // adds nothing and does not make Encode fail.
    ids.Add("N-UNKNOWN");
    CQrvSpecDataWks data(&project, &ids);
    const std::string text = Written(data);
    // The constant has bare line feeds where the text-mode file writes CR LF, so it is converted
    // before the comparison.
    EXPECT_EQ(text, vt::win32::ToCrLf(kWorksheets)) << text;
}

TEST_F(SpecData, EscapesByKindOfText)
{
    // One input and what each of the four escapers makes of it.
    struct Case {
        const char* in;
        const char* attr;
        const char* value;
        const char* note;
        const char* comment;
    };
    // Value and Note also write a space as &#32;, which Attr leaves alone, and Value is the one of
    // these three that keeps a quote as it is. Comment uses no references, since XML does not
    // expand them there: it splits runs of hyphens, because "--" is forbidden inside a comment,
    // and turns the euro sign into "?". The euro is U+20AC, decimal 8364, and has no Latin-1 byte,
    // whereas \xC3\x98 has one and passes through still as UTF-8.
    const Case cases[] = {
        {"plain text", "plain text", "plain&#32;text", "plain&#32;text", "plain text"},
        {"a&b<c>d\"e", "a&#38;b&#60;c&#62;d&#34;e", "a&#38;b&#60;c&#62;d\"e", "a&#38;b&#60;c&#62;d&#34;e", "a&b<c>d\"e"},
        {"x--y---z", "x--y---z", "x--y---z", "x--y---z", "x- -y- - -z"},
        {"\xC3\x98l", "\xC3\x98l", "\xC3\x98l", "\xC3\x98l", "\xC3\x98l"},
        {"\xE2\x82\xAC 5", "&#8364; 5", "&#8364;&#32;5", "&#8364;&#32;5", "? 5"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_STREQ(CQrvSpecData::Attr(c.in), c.attr);
        EXPECT_STREQ(CQrvSpecData::Value(c.in), c.value);
        EXPECT_STREQ(CQrvSpecData::Note(c.in), c.note);
        EXPECT_STREQ(CQrvSpecData::Comment(c.in), c.comment);
    }
    // Two UTF-8 bytes fold into one: C3 98 gives D8 and C3 A9 gives E9. In the next check C3 is
    // followed by a space, which is no valid sequence, and the text comes back unchanged.
    EXPECT_EQ(CQrvSpecData::ToLatin1("\xC3\x98l \xC3\xA9"), "\xD8l \xE9");
    EXPECT_EQ(CQrvSpecData::ToLatin1("bad \xC3 byte"), "bad \xC3 byte");
}

TEST_F(SpecData, WithoutATemporaryFileNothingIsEncoded)
{
    // Encode goes through a temporary file, so a temporary folder that does not exist makes it
    // fail; the codec's total of 0 shows that no partial document was left in it.
    vt::testing::ScopedEnv tmp{"TMPDIR", dir.file("no-such-folder")};
    CRCodec codec;
    CQrvSpecDataProj data(&project);
    EXPECT_FALSE(data.Encode(codec));
    EXPECT_EQ(codec.total, 0);
}

} // namespace

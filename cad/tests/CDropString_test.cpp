// CDropString_test.cpp: keynote labels: the map id, "Visible Value" read and written (with
// the command-events flag cleared meanwhile), the frame handle, the label tests and the note
// data.
#include "cad/CDropString.h"

#include <memory>

#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "testing/RecordingAppServices.h"

namespace {

// Notes the command-events flag whenever an object of the drawing is changed.
class FlagWatch : public AcDbDatabaseReactor {
public:
    // The flag is read inside the notification, since it is already restored by the time
    // SetPropValue has returned.
    void objectModified(const AcDbDatabase*, const AcDbObject*) override
    {
        seen.push_back(CadAppServicesGet()->commandEventsEnabled);
    }
    std::vector<bool> seen;
};

class DropStringTest : public DrawingHost {
protected:
    vt::testing::RecordingAppServices app;
};

// "Visible" shows that part of the name is not enough. Refused names must not modify the drawing
// at all, which the empty watch proves.
TEST_F(DropStringTest, VisibleValueIsWrittenUnderItsNameInAnyLetterCaseOnly)
{
    DrawingBuilder b(curDb());
    AcDbObjectId id = b.Label("K-1", "old");
    std::string handle = DrawingBuilder::Handle(id);
    struct Case {
        const char* name;
        bool written;
    } cases[] = {{"Visible Value", true}, {"VISIBLE value", true}, {"Visible", false}, {"Width", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new watch for each row, so an entry can come only from that row's write.
        FlagWatch watch;
        curDb()->addReactor(&watch);
        {
            CDropStringFromHandleStr label(curDb(), handle.c_str());
            // The name doubles as the value, so the two accepted rows leave different contents and
            // the second cannot pass on what the first wrote.
            EXPECT_EQ(label.SetPropValue(c.name, c.name) != FALSE, c.written);
        }
        curDb()->removeReactor(&watch);
        // Reads through a second wrapper after the writing one is gone, so the value comes from
        // the drawing and not from the writer's property list. LoadProperties has to run before
        // GetPropValue.
        CDropStringFromHandleStr again(curDb(), handle.c_str());
        again.LoadProperties();
        CString contents;
        ASSERT_TRUE(again.GetPropValue("Visible Value", contents));
        if (c.written) {
            EXPECT_STREQ(contents, c.name);
            ASSERT_FALSE(watch.seen.empty());
            EXPECT_FALSE(watch.seen.front()) << "command events are off while the label changes";
        } else {
            EXPECT_TRUE(watch.seen.empty());
        }
        EXPECT_TRUE(app.commandEventsEnabled) << "the flag is back";
    }
}

// Writers can be nested: if the inner one simply set the flag to true, command events would come
// back on while the outer one is still at work.
TEST_F(DropStringTest, AnInnerWriterPutsBackTheFlagItFound)
{
    DrawingBuilder b(curDb());
    std::string handle = DrawingBuilder::Handle(b.Label("K-1", "old"));
    app.commandEventsEnabled = false; // an outer writer cleared it
    CDropStringFromHandleStr label(curDb(), handle.c_str());
    ASSERT_TRUE(label.SetPropValue("Visible Value", "new"));
    EXPECT_FALSE(app.commandEventsEnabled);
}

TEST_F(DropStringTest, LabelTagsGiveMapIdFrameHandleAndNoteData)
{
    DrawingBuilder b(curDb());
    AcDbObjectId full = b.MText("contents", {{1, "K-7"}, {2, "note"}, {3, "2F"}, {4, "circle"}});
    AcDbObjectId bare = b.MText("plain");
    AcDbObjectId lineLabel = b.Line();
    b.SetTags(lineLabel, {{1, "K-8"}});
    struct Case {
        const char* name;
        AcDbObjectId id;
        bool label;
        // Null means that the getter fails and leaves the caller's string alone; an empty string
        // means that it succeeds with nothing to report.
        const char* frame;
        const char* note;
        const char* contents;
    } cases[] = {
        {"label with frame", full, true, "2F", "note", "contents"},
        {"text without tags", bare, false, nullptr, nullptr, nullptr},
        {"line with a keynote id", lineLabel, true, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string handle = DrawingBuilder::Handle(c.id);
        EXPECT_EQ(IsKeynoteLabel(curDb(), handle.c_str()), c.label);
        EXPECT_EQ(IsKeynoteLabelId(curDb(), c.id), c.label);
        CDropStringFromHandleStr w(curDb(), handle.c_str());
        // The preset text shows whether a getter wrote to its argument: a failed call must leave
        // "unchanged", not clear it.
        CString frame("unchanged"), mapId("unchanged");
        EXPECT_EQ(w.GetFrameHandle(frame) != FALSE, c.frame != nullptr);
        EXPECT_STREQ(frame, c.frame ? c.frame : "unchanged");
        EXPECT_EQ(w.GetMapId(mapId) != FALSE, c.label);
        CString id("unchanged"), note("unchanged"), contents("unchanged");
        // The tagged line succeeds with an empty note and empty contents, as it has neither tag 2
        // nor text; the untagged text fails and writes nothing.
        EXPECT_EQ(GetNoteData(curDb(), w.Entity(), &id, &note, &contents), c.label);
        EXPECT_STREQ(note, c.note ? c.note : "unchanged");
        EXPECT_STREQ(contents, c.contents ? c.contents : "unchanged");
        w.LoadProperties();
        // An MText offers one property, its contents, even without a keynote; a line offers none.
        EXPECT_EQ(w.Properties().size(), AcDbMText::cast(w.Entity()) ? 1u : 0u);
    }
    // A handle text with no label behind it is answered with false.
    EXPECT_FALSE(IsKeynoteLabel(curDb(), "FFFFF"));
}

} // namespace

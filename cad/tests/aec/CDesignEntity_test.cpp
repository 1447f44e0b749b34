// CDesignEntity_test.cpp (add-on edition): design objects of a drawing made with the add-on's
// builders, read before and after the drawing is saved and reopened: their keys, the values
// of their property sets and schedule-data queries, and opening sizes written back.
#include "cad/CDesignEntity.h"

#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "platform/aec/AecBuilders.h"
#include "testing/RecordingAppServices.h"
#include "testing/UiScript.h"

namespace {

using namespace vt::aec;

// Build fills the current drawing with four design objects and returns their handles as text,
// which stay usable when SaveAndReopen replaces the database. The tests wrap such a handle in
// CDesignEntityFromHandleStr and check keys, loaded properties and sizes written back. Expected
// message boxes are queued in the UI script before the call that shows them. Shape reopens an
// opening on its own, so written sizes are checked against the drawing and not against the
// wrapper.
struct Handles {
    std::string door, window, wall, excluded;
};

class DesignEntityTest : public AecDrawingHost {
protected:
    // A door (an opening with a shape) whose style has a keynote and two property sets that
    // both name "Shared"; a window whose style has none; a wall that refers to a definition;
    // an object of the excluded class.
    Handles Build()
    {
        AcDbDatabase* db = curDb();
        DocLock lock(db);
        AcDbObjectId doorStyle = MakeStyle(db, "Door-A", "08 14 16", "Flush wood door");
        AcDbObjectId bare = MakeStyle(db, "Bare");
        AcDbObjectId def = MakeDefinition(db, "Stud wall 4in");
        // The leading number of each entry is the property's id, by which the values given to
        // MakePropertySet further down are matched.
        MakePropertySetDef(db, "SetA", {{1, "Fire rating", kText, false, 0, ""}, {2, "Shared", kText, false, 0, ""}});
        MakePropertySetDef(db, "SetB",
                           {{1, "Shared", kText, false, 0, ""},
                            {2, "Count", kInteger, false, 0, ""},
                            {3, "Fire door", kBool, false, 0, ""},
                            {4, "Leaf width", kReal, true, 2, "Width"},
                            {5, "Odd", 7, false, 0, ""}});
        // Both sets give a value for Shared, and the differing texts show which set won.
        MakePropertySet(db, doorStyle, "SetA", {{1, "20 min"}, {2, "from A"}});
        MakePropertySet(db, doorStyle, "SetB", {{1, "from B"}, {2, "2"}, {3, "1"}, {5, "x"}});
        Handles h;
        AcDbObjectId door = MakeDesignObject(db, AecDbOpening::desc(), "Door 3-0", doorStyle,
                                             {{"Height", kReal, "84"}, {"Width", kReal, "36"}, {"Mark", kText, "D1"}});
        AecDbOpening* opening = nullptr;
        EXPECT_EQ(acdbOpenObject(opening, door, AcDb::kForWrite), Acad::eOk);
        OpeningShape shape;
        // The five values become 1 to 5, all different, so a write that disturbs the wrong element
        // is noticed.
        for (int i = 0; i < 5; ++i)
            shape.values[i] = i + 1;
        shape.setting = 7;
        opening->setShape(shape);
        opening->close();
        h.door = DrawingBuilder::Handle(door);
        h.window = DrawingBuilder::Handle(MakeDesignObject(db, AecDbDesignObject::desc(), "Window W1", bare));
        h.wall = DrawingBuilder::Handle(MakeDesignObject(db, AecDbRefObject::desc(), "Wall", bare, {}, def));
        // It shares the door's style on purpose: the property sets arrive through the style, while
        // its Area must not turn up as a query value.
        h.excluded = DrawingBuilder::Handle(
            MakeDesignObject(db, AecDbExcludedObject::desc(), "Space", doorStyle, {{"Area", kReal, "12"}}));
        return h;
    }
    AcDbObjectId Id(const std::string& handle) { return DrawingBuilder(curDb()).Id(handle); }
    // Reads the stored shape and, when the pointers are given, the height and width as well. It
    // opens the object for read, so no wrapper may still hold it open for write.
    OpeningShape Shape(const std::string& handle, double* height = nullptr, double* width = nullptr)
    {
        AecDbOpening* o = nullptr;
        OpeningShape shape;
        EXPECT_EQ(acdbOpenObject(o, Id(handle), AcDb::kForRead), Acad::eOk);
        o->getShape(shape);
        if (height)
            *height = o->height();
        if (width)
            *width = o->width();
        o->close();
        return shape;
    }

    vt::testing::RecordingAppServices app;
    vt::testing::UiScript ui;
};

TEST_F(DesignEntityTest, KeysComeFromTheKeynotePairOrTheObjectsOwnTextAlsoAfterReopening)
{
    Handles h = Build();
    struct Case {
        // Points into h, which therefore has to outlive the table.
        const std::string* handle;
        const char* mapId;
        const char* instanceId;
    } cases[] = {
        {&h.door, "08 14 16", "Flush wood door"},
        {&h.window, "Window W1(NOKEYNOTE)", "Window W1(NOKEYNOTE)"},
        {&h.wall, "Stud wall 4in(NOKEYNOTE)", "Stud wall 4in(NOKEYNOTE)"},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(*c.handle + (pass ? " reopened" : ""));
            EXPECT_TRUE(IsDesignObject(curDb(), c.handle->c_str()));
            CDesignEntityFromHandleStr e(curDb(), c.handle->c_str());
            // Preset so that a call which returns true without filling the string is caught.
            CString map("unchanged"), instance("unchanged"), info;
            EXPECT_TRUE(e.GetMapId(map));
            EXPECT_TRUE(e.GetInstanceId(instance));
            EXPECT_STREQ(map, c.mapId);
            EXPECT_STREQ(instance, c.instanceId);
            EXPECT_TRUE(e.GetCadInfo(info));
            EXPECT_STREQ(info, "{DESIGNOBJECT}");
            EXPECT_TRUE(e.GetKeys(nullptr, nullptr));
        }
        // The first pass reads the objects as built; the save after it makes the second pass read
        // the same handles from the file.
        if (pass == 0)
            SaveAndReopen(tmp.file("design.dwg"));
    }
}

TEST_F(DesignEntityTest, PropertySetValuesWithTheirKindsAndQueryValuesAlsoAfterReopening)
{
    Handles h = Build();
    struct Case {
        const char* name;
        const char* value;
        // The kind codes seen here are 0 for yes/no, 1 for real, 2 for text, 3 for an unknown kind
        // and 4 for integer. Query values carry 4 whatever their source type, so Height 84 becomes
        // the text 7'-0" with kind 4.
        int kind;
    } cases[] = {
        {"Fire rating", "20 min", 2}, {"Shared", "from B", 2}, // the set read later wins
        {"Count", "2", 4},            {"Fire door", "Yes", 0},  {"Leaf width", "3'-0\"", 1},
        {"Odd", "x", 3},              {"Height{query}", "7'-0\"", 4}, {"Width{query}", "3'-0\"", 4},
        {"Mark{query}", "D1", 4},     {"Description{query}", "Door 3-0", 4},
    };
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            SaveAndReopen(tmp.file("props.dwg"));
        SCOPED_TRACE(pass ? "reopened" : "as built");
        CDesignEntityFromHandleStr door(curDb(), h.door.c_str());
        door.LoadProperties();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto it = door.Properties().find(c.name);
            // Asserted, because the lines below dereference the iterator.
            ASSERT_NE(it, door.Properties().end());
            EXPECT_STREQ(it->second.value, c.value);
            EXPECT_EQ(it->second.type, c.kind);
        }
        // The exact count shows that Shared is stored once although two sets define it, and that
        // nothing unexpected was added.
        EXPECT_EQ(door.Properties().size(), std::size(cases));
        // The excluded class gets its property sets but no query values.
        CDesignEntityFromHandleStr excluded(curDb(), h.excluded.c_str());
        excluded.LoadProperties();
        EXPECT_EQ(excluded.Properties().count("Shared"), 1u);
        EXPECT_EQ(excluded.Properties().count("Area{query}"), 0u);
    }
}

TEST_F(DesignEntityTest, OpeningSizesAreWrittenFromWorksheetValues)
{
    Handles h = Build();
    // The rows build on each other: one door is changed throughout, so each row expects the sizes
    // left by those before it. For example 7'-2" gives 7 * 12 + 2 = 86 in the height and in shape
    // value 1, and the next row replaces both with 80. Widths go to shape value 0. The refused
    // rows repeat the previous numbers.
    struct Case {
        const char* name;
        const char* value;
        bool written;
        const char* message; // a message box shown, or null
        double height, width;
        double shape0, shape1;
    } cases[] = {
        {"rough height{query}", "7'-2\"", true, nullptr, 86, 36, 1, 86},
        {"INNER Height{Query}", "80", true, nullptr, 80, 36, 1, 80},
        {"rough height{query}", "tall", false, "The height data format was not proper - changes ignored", 80, 36, 1, 80},
        {"rough width{query}", "3'", true, nullptr, 80, 36, 36, 80},
        {"inner width{query}", "40", true, nullptr, 80, 40, 40, 80},
        {"inner width{query}", "wide", false, "The width data format was not proper - changes ignored", 80, 40, 40, 80},
        {"Height{query}", "90", false, nullptr, 80, 40, 40, 80},
        {"Mark", "D2", false, nullptr, 80, 40, 40, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value);
        if (c.message)
            ui.messageBox(c.message, IDOK);
        {
            // Lock and wrapper end with this block, before Shape opens the door again.
            DocLock lock(curDb());
            CDesignEntityFromHandleStr door(curDb(), h.door.c_str());
            // SetPropValue returns a BOOL, so it is compared with FALSE to get a plain bool. The
            // output is captured because "Updating" must be printed exactly when something is
            // written.
            std::string said = printed([&] { EXPECT_EQ(door.SetPropValue(c.name, c.value) != FALSE, c.written); });
            EXPECT_EQ(said.find("Updating") != std::string::npos, c.written) << said;
        }
        double height = 0, width = 0;
        OpeningShape shape = Shape(h.door, &height, &width);
        EXPECT_DOUBLE_EQ(height, c.height);
        EXPECT_DOUBLE_EQ(width, c.width);
        EXPECT_DOUBLE_EQ(shape.values[0], c.shape0);
        EXPECT_DOUBLE_EQ(shape.values[1], c.shape1);
        // The shape is written back as a whole, so the values not being set must have been read
        // first and carried over.
        EXPECT_DOUBLE_EQ(shape.values[4], 5);
        EXPECT_EQ(shape.setting, 7);
        // Command events must be enabled again after each attempt, including the refused ones.
        EXPECT_TRUE(app.commandEventsEnabled);
    }
    // Another design object is no opening: nothing is written.
    DocLock lock(curDb());
    CDesignEntityFromHandleStr window(curDb(), h.window.c_str());
    EXPECT_FALSE(window.SetPropValue("rough height{query}", "80"));
}

TEST_F(DesignEntityTest, AnOpeningWithoutShapeShowsWhichSizeCouldNotBeSet)
{
    std::string handle;
    {
        DocLock lock(curDb());
        AcDbObjectId style = MakeStyle(curDb(), "Plain");
        // setShape is not called for this opening, so its shape cannot be retrieved.
        handle = DrawingBuilder::Handle(MakeDesignObject(curDb(), AecDbOpening::desc(), "Hole", style));
    }
    ui.messageBox("Failed to retrieve shape object from opening!", IDOK);
    // The height message ends in an exclamation mark and the width message does not. The anchored
    // pattern keeps the first text from passing for the second, and the queue order must follow
    // the calls below.
    ui.messageBoxMatching("^Failed to retrieve shape object from opening$", IDOK);
    DocLock lock(curDb());
    {
        CDesignEntityFromHandleStr hole(curDb(), handle.c_str());
        EXPECT_FALSE(hole.SetPropValue("rough height{query}", "80"));
    }
    CDesignEntityFromHandleStr hole(curDb(), handle.c_str());
    EXPECT_FALSE(hole.SetPropValue("rough width{query}", "30"));
}

TEST_F(DesignEntityTest, ADoorWithKeynoteTagsIsStillADesignObject)
{
    Handles h = Build();
    DrawingBuilder b(curDb());
    // Tags like those of a keynote label must not stop the door from being recognised as a design
    // object; the real label two lines down must still be refused.
    b.SetTags(Id(h.door), {{1, "K-9"}, {2, "note"}});
    EXPECT_TRUE(IsDesignObject(curDb(), h.door.c_str()));
    EXPECT_FALSE(IsDesignObject(curDb(), DrawingBuilder::Handle(b.Label("K-1", "t")).c_str()));
    EXPECT_FALSE(IsDesignObject(curDb(), "FFFFF"));
}

} // namespace

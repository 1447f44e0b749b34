// CUserBlock_test.cpp: block references as user blocks: attributes as properties, a value
// written into the first attribute whose tag matches without case, and the block test.
#include "cad/CUserBlock.h"

#include <memory>

#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "testing/RecordingAppServices.h"

namespace {

// The tests insert block references into the current drawing, turn them into handle text, and
// reach them again through CUserBlockFromHandleStr or IsUserBlock. What was written is then read
// from the attribute objects themselves, not through the wrapper under test.
class UserBlockTest : public DrawingHost {
protected:
    std::string AttributeText(AcDbObjectId id)
    {
        AcDbAttribute* a = nullptr;
        EXPECT_EQ(acdbOpenObject(a, id, AcDb::kForRead), Acad::eOk);
        // A failed open is reported by the check above but does not stop the helper, hence the
        // null tests here and at the close.
        std::string text = a ? a->textStringConst() : "";
        // The attribute must be closed again, since an object left open for reading cannot be
        // opened for writing.
        if (a) a->close();
        return text;
    }
    vt::testing::RecordingAppServices app;
};

TEST_F(UserBlockTest, ValueGoesIntoTheFirstAttributeOfTheTagInAnyLetterCase)
{
    DrawingBuilder b(curDb());
    AcDbObjectIdArray attrs;
    std::string ref = DrawingBuilder::Handle(
        b.Insert(b.Block("WIN"), {{"Width", "1"}, {"HEIGHT", "2"}, {"WIDTH", "3"}}, &attrs));
    CUserBlockFromHandleStr w(curDb(), ref.c_str());
    // "width" matches both "Width" at 0 and "WIDTH" at 2; the value goes to index 0 and the other
    // keeps "3".
    EXPECT_TRUE(w.SetPropValue("width", "1200"));
    EXPECT_FALSE(w.SetPropValue("DEPTH", "5"));
    EXPECT_EQ(AttributeText(attrs[0]), "1200");
    EXPECT_EQ(AttributeText(attrs[1]), "2");
    EXPECT_EQ(AttributeText(attrs[2]), "3") << "only the first match";
    // Checked after a write that worked and one that found no tag: events must be on after both.
    EXPECT_TRUE(app.commandEventsEnabled);
}

TEST_F(UserBlockTest, AttributesAreThePropertiesAndABlockWithoutThemHasNone)
{
    DrawingBuilder b(curDb());
    AcDbObjectId block = b.Block("WIN");
    std::string with = DrawingBuilder::Handle(b.Insert(block, {{"WIDTH", "900"}, {"FINISH", "oak"}}));
    std::string without = DrawingBuilder::Handle(b.Insert(block));
    CUserBlockFromHandleStr w(curDb(), with.c_str());
    w.LoadProperties();
    ASSERT_EQ(w.Properties().size(), 2u);
    EXPECT_STREQ(w.Properties().at("FINISH").value, "oak");
    EXPECT_EQ(w.Properties().at("WIDTH").type, 4);
    CUserBlockFromHandleStr empty(curDb(), without.c_str());
    empty.LoadProperties();
    EXPECT_TRUE(empty.Properties().empty());
    CString name;
    // The map id is the name of the block, so a reference without attributes still has one.
    EXPECT_TRUE(empty.GetMapId(name));
    EXPECT_STREQ(name, "WIN");
}

TEST_F(UserBlockTest, OnlyBlockReferencesAndAttributesAreUserBlocks)
{
    DrawingBuilder b(curDb());
    AcDbObjectIdArray attrs;
    AcDbObjectId ref = b.Insert(b.Block("WIN"), {{"WIDTH", "900"}}, &attrs);
    struct Case {
        const char* name;
        std::string handle;
        bool block;
    } cases[] = {{"reference", DrawingBuilder::Handle(ref), true},
                 {"attribute", DrawingBuilder::Handle(attrs[0]), true},
                 {"line", DrawingBuilder::Handle(b.Line()), false},
                 {"unknown", "FFFFF", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "FFFFF" belongs to no object and has to give a plain false, like the line.
        EXPECT_EQ(IsUserBlock(curDb(), c.handle.c_str()), c.block);
    }
}

} // namespace

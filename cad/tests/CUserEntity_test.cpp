// CUserEntity_test.cpp: user entities marked, read and cleared by handle, their wrapper, and
// the test of a handle in the database it belongs to.
#include "cad/CUserEntity.h"

#include <memory>

#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "testing/RecordingAppServices.h"

namespace {

class UserEntityTest : public DrawingHost {
protected:
    // The tags (at depth 0) of the entity's data of the plug-in, in order.
    std::vector<int> Tags(AcDbObjectId id)
    {
        std::vector<int> tags;
        AcDbEntity* e = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForRead), Acad::eOk);
        ArxDbgAppXdata xdata(kXdataAppName, curDb());
        xdata.readFromObject(e);
        e->close();
        for (const resbuf* rb = xdata.values(); rb; rb = rb->rbnext)
            if (rb->restype == 1070) tags.push_back(rb->resval.rint);
        return tags;
    }
    vt::testing::RecordingAppServices app;
};

TEST_F(UserEntityTest, WritingOverOtherTagsLeavesExactlyTheUserTags)
{
    DrawingBuilder b(curDb());
    AcDbObjectId id = b.Line();
    b.SetTags(id, {{1, "old"}, {2, "old text"}, {3, "2F"}, {7, "Yes"}, {9, "x"}});
    std::string handle = DrawingBuilder::Handle(id);
    ASSERT_TRUE(ClearUserEntity(handle.c_str()));
    EXPECT_EQ(Tags(id), (std::vector<int>{3, 9}));
    ASSERT_TRUE(WriteUserEntity(handle.c_str(), "U-1", "new text"));
    EXPECT_EQ(Tags(id), (std::vector<int>{1, 2, 7}));
    CString name, text;
    ASSERT_TRUE(ReadUserEntity(handle.c_str(), name, text));
    EXPECT_STREQ(name, "U-1");
    EXPECT_STREQ(text, "new text");
    ASSERT_TRUE(ClearUserEntity(handle.c_str()));
    EXPECT_TRUE(Tags(id).empty());
    EXPECT_FALSE(IsUserEntity(curDb(), handle.c_str()));
}

TEST_F(UserEntityTest, TheMarkerMakesAUserEntityEvenWithoutAName)
{
    DrawingBuilder b(curDb());
    AcDbObjectId id = b.Line();
    b.SetTags(id, {{2, "text only"}, {7, "anything"}});
    std::string handle = DrawingBuilder::Handle(id);
    EXPECT_TRUE(IsUserEntity(curDb(), handle.c_str()));
    CUserEntityFromHandleStr w(curDb(), handle.c_str());
    CString mapId("unchanged"), value;
    EXPECT_FALSE(w.GetMapId(mapId));
    EXPECT_STREQ(mapId, "unchanged");
    w.LoadProperties();
    ASSERT_TRUE(w.GetPropValue("Visible Value", value));
    EXPECT_STREQ(value, "text only");
    EXPECT_FALSE(w.SetPropValue("Visible Value", "x"));
}

TEST_F(UserEntityTest, InvalidHandlesAreNamedForTheCommandOnly)
{
    std::string out = printed([] {
        CString n, t;
        EXPECT_FALSE(ReadUserEntity("FFFFF", n, t));
        EXPECT_FALSE(WriteUserEntity("FFFFF", "a", "b"));
        EXPECT_FALSE(ClearUserEntity("FFFFF"));
    });
    EXPECT_EQ(out, "Invalid handle passed in for userEntity FFFFF\n"
                   "Invalid handle passed in for userEntity FFFFF\n"
                   "Invalid handle passed in for userEntity FFFFF\n");
    EXPECT_EQ(printed([&] { EXPECT_FALSE(IsUserEntity(curDb(), "FFFFF", false)); }), "");
}

TEST_F(UserEntityTest, AHandleIsLookedUpInTheDatabaseGiven)
{
    // A drawing not open in the host whose entity has a handle that, in the open drawing,
    // names a user entity: each database answers for its own entity.
    DrawingBuilder open(curDb());
    AcDbObjectId openUser = open.Line();
    open.SetTags(openUser, {{1, "U-1"}, {2, "t"}, {7, "Yes"}});
    std::string handle = DrawingBuilder::Handle(openUser);
    AcDbDatabase other(false, true); // no objects: the handle is free there
    AcDbLine* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    ASSERT_EQ(other.vtAddWithHandle(line, std::stoull(handle, nullptr, 16)), Acad::eOk);
    line->close();
    AcDbObjectId otherId;
    ASSERT_EQ(ArxDbgUtils::handleTextToObjectId(&other, handle.c_str(), otherId, false), Acad::eOk);
    EXPECT_TRUE(IsUserEntity(curDb(), handle.c_str()));
    EXPECT_FALSE(IsUserEntity(&other, handle.c_str()));
    EXPECT_TRUE(IsUserEntity(nullptr, handle.c_str())) << "null: the working database";
}

} // namespace

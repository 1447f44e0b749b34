// EntityWrapperFactory_test.cpp: which wrapper a handle text gets (plain edition), the load
// flag, composite keys of labels inside external references, and closing on delete.
#include "cad/EntityWrapperFactory.h"

#include <memory>

#include "cad/CDropString.h"
#include "cad/CUserBlock.h"
#include "cad/CUserEntity.h"
#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "platform/host/HostImpl.h"
#include "testing/RecordingAppServices.h"

namespace {

// Entities are made with DrawingBuilder, their handle texts are given to EntityWrapperFactory, and
// the wrapper that comes back is checked for its class, map id, handle and database. A key is
// either a plain handle or, for a label in an attached drawing, the reference's handle, a bar and
// the label's handle in that drawing. KindOf turns the wrapper's class into an enum so that a
// table of cases can state it. The wrappers are held in unique_ptr, since deleting one is what
// closes its entity.
class WrapperFactoryTest : public DrawingHost {
protected:
    // A drawing file holding one keynote label in model space; its label's handle.
    std::string WriteLabelDrawing(const std::string& posixPath)
    {
        // The first argument fills the new database with the default tables and spaces, which the
        // builder needs to append to; the second keeps it apart from any document.
        AcDbDatabase other(true, true);
        DrawingBuilder b(&other);
        b.Line();
        std::string handle = DrawingBuilder::Handle(b.Label("K-9", "Inside the reference"));
        EXPECT_EQ(other.saveAs(posixPath.c_str()), Acad::eOk);
        return handle;
    }
    vt::testing::RecordingAppServices app;
};

enum class Kind { None, Label, UserBlock, UserEntity };

// None stands both for a null pointer and for a wrapper of some other class.
Kind KindOf(CCadEntity* e)
{
    if (!e) return Kind::None;
    if (dynamic_cast<CDropString*>(e)) return Kind::Label;
    if (dynamic_cast<CUserBlock*>(e)) return Kind::UserBlock;
    if (dynamic_cast<CUserEntity*>(e)) return Kind::UserEntity;
    return Kind::None;
}

TEST_F(WrapperFactoryTest, EachKindOfEntityGetsItsWrapper)
{
    DrawingBuilder b(curDb());
    std::string line = DrawingBuilder::Handle(b.Line());
    std::string label = DrawingBuilder::Handle(b.Label("K-1", "Paint the door"));
    AcDbObjectId door = b.Block("DOOR");
    AcDbObjectIdArray attrs;
    std::string ref = DrawingBuilder::Handle(b.Insert(door, {{"WIDTH", "900"}, {"FINISH", "oak"}}, &attrs));
    // The second attribute, FINISH. The factory has to go from it to the owning reference, whose
    // handle the wrapper then reports.
    std::string attr = DrawingBuilder::Handle(attrs[1]);
    AcDbObjectId userId = b.Line();
    b.SetTags(userId, {{1, "U-NAME"}, {2, "user text"}, {7, "Yes"}});
    std::string user = DrawingBuilder::Handle(userId);
    AcDbObjectId taggedRef = b.Insert(door);
    // The same tags as on the user line above, but on a block reference: being a block wins, so
    // the map id is expected to be DOOR and not U-2.
    b.SetTags(taggedRef, {{1, "U-2"}, {2, "t"}, {7, "Yes"}});
    std::string xrefFile = tmp.path() + "/LabelDrawing.dwg";
    std::string inner = WriteLabelDrawing(xrefFile);
    std::string t = run("XATTACH " + xrefFile + "\n10,10\n");
    ASSERT_NE(t.find("Attached"), std::string::npos) << t;
    // The reference just attached is the newest entity in the space, so it is the last in the
    // list.
    std::string xref = DrawingBuilder::Handle(vt::host::CurrentSpaceEntities(cur()).back());

    // The part before the bar must name an external reference. With an ordinary block reference or
    // nothing before it the result is null, although the label's handle after the bar is valid in
    // the current drawing.
    struct Case {
        const char* name;
        std::string handle;
        Kind kind;
        const char* mapId;       // expected map id (null: GetMapId FALSE)
        std::string handleOut;   // the wrapper's handle
        bool inXref;             // resolved in the referenced drawing's database
    } cases[] = {
        {"plain line", line, Kind::None, nullptr, "", false},
        {"keynote label", label, Kind::Label, "K-1", label, false},
        {"block reference", ref, Kind::UserBlock, "DOOR", ref, false},
        {"attribute stands for its block", attr, Kind::UserBlock, "DOOR", ref, false},
        {"user entity", user, Kind::UserEntity, "U-NAME", user, false},
        {"block reference with user tags", DrawingBuilder::Handle(taggedRef), Kind::UserBlock, "DOOR",
         DrawingBuilder::Handle(taggedRef), false},
        {"label inside an external reference", xref + "|" + inner, Kind::Label, "K-9", inner, true},
        {"ordinary block reference before the bar", ref + "|" + label, Kind::None, nullptr, "", false},
        {"text beginning with the bar", "|" + label, Kind::None, nullptr, "", false},
        {"unknown handle", "FFFFF", Kind::None, nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CCadEntity> w;
        // The null database leaves the factory to look in the current drawing.
        std::string out = printed([&] { w.reset(EntityWrapperFactory(c.handle.c_str(), nullptr, true)); });
        EXPECT_EQ(out, "") << "nothing is printed";
        EXPECT_EQ(KindOf(w.get()), c.kind);
        if (!w) continue;
        CString mapId("unchanged"), handle, info;
        // A BOOL may hold any non-zero value for true, so it is reduced to bool before the
        // comparison.
        EXPECT_EQ(w->GetMapId(mapId) != FALSE, c.mapId != nullptr);
        if (c.mapId) {
            EXPECT_STREQ(mapId, c.mapId);
        }
        w->GetHandle(handle);
        EXPECT_EQ(std::string(handle.GetString()), c.handleOut);
        EXPECT_TRUE(w->GetCadInfo(info));
        EXPECT_STREQ(info, "{DESIGNOBJECT}");
        EXPECT_EQ(w->IsMultEntPerPg(), 0);
        CString id("unchanged");
        EXPECT_FALSE(w->GetInstanceId(id)) << "no design keys in the plain edition";
        auto* base = dynamic_cast<CEntityBaseClass*>(w.get());
        ASSERT_NE(base, nullptr);
        // A handle is unique only within its own database, so `inner` means nothing without the
        // referenced drawing's database that the wrapper reports.
        EXPECT_EQ(base->Database() != curDb(), c.inXref);
        EXPECT_EQ(base->IsKeynoteLabelWrapper(), c.kind == Kind::Label);
    }
}

TEST_F(WrapperFactoryTest, PropertiesAreLoadedOnlyWithTheLoadFlag)
{
    DrawingBuilder b(curDb());
    struct Case {
        const char* name;
        std::string handle;
        const char* prop;
        const char* value;
    } cases[] = {
        {"label", DrawingBuilder::Handle(b.Label("K-1", "Paint it")), "Visible Value", "Paint it"},
        {"block", DrawingBuilder::Handle(b.Insert(b.Block("B"), {{"WIDTH", "900"}})), "WIDTH", "900"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString value("unchanged");
        // Without the load flag the entity is still found and wrapped, but its property list stays
        // empty: the lookup fails and leaves the caller's string as it was.
        std::unique_ptr<CCadEntity> bare(EntityWrapperFactory(c.handle.c_str(), curDb(), false));
        ASSERT_NE(bare, nullptr);
        EXPECT_FALSE(bare->GetPropValue(c.prop, value));
        EXPECT_STREQ(value, "unchanged");
        std::unique_ptr<CCadEntity> loaded(EntityWrapperFactory(c.handle.c_str(), curDb(), true));
        ASSERT_TRUE(loaded->GetPropValue(c.prop, value));
        EXPECT_STREQ(value, c.value);
        CString lower;
        EXPECT_FALSE(loaded->GetPropValue(CString(c.prop).MakeLower(), lower)) << "names are exact";
    }
}

TEST_F(WrapperFactoryTest, DeletingAWrapperClosesItsEntity)
{
    DrawingBuilder b(curDb());
    AcDbObjectId id = b.Label("K-1", "text");
    std::unique_ptr<CCadEntity> w(EntityWrapperFactory(DrawingBuilder::Handle(id).c_str(), curDb(), true));
    ASSERT_NE(w, nullptr);
    // The builder's own lock ended with its call, so one is taken here; the first open below is
    // then refused because of the wrapper and not for want of a lock.
    DocLock lock(curDb());
    AcDbEntity* e = nullptr;
    // The loaded wrapper keeps its label open for read, and an object open for read cannot be
    // opened for write. Code that wants to change the entity has to delete the wrapper first.
    EXPECT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eWasOpenForRead);
    w.reset();
    ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
    e->close();
}

} // namespace

// CEntityBaseClass_test.cpp: the posted marker written with and without the caller's document
// lock and refused, the property iterator, and the string object reached through a wrapper.
#include "cad/CEntityBaseClass.h"

#include <memory>

#include "cad/CAcadIterProp.h"
#include "cad/CDropString.h"
#include "cad/XqrvAcDbStringObject.h"
#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "testing/RecordingAppServices.h"
#include "testing/UiScript.h"

namespace {

class EntityBaseTest : public DrawingHost {
protected:
    // The custom class is registered with the ARX runtime after the host is up and before a test
    // can create or open a string object.
    void SetUp() override
    {
        DrawingHost::SetUp();
        XqrvAcDbStringObject::rxInit();
    }
    // Reads the marker from the entity's data directly, without the wrapper under test. A result
    // of -1 means that the tag is absent, as opposed to a stored 0.
    int Posted(AcDbObjectId id)
    {
        AcDbEntity* e = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForRead), Acad::eOk);
        ArxDbgAppXdata xdata(kXdataAppName, curDb());
        xdata.readFromObject(e);
        e->close();
        int value = 0;
        return xdata.getShortByTag(XdataTag::kPosted, value, false) ? value : -1;
    }
    vt::testing::RecordingAppServices app;
};

TEST_F(EntityBaseTest, PostingWritesTheMarkerWithOrWithoutTheCallersLock)
{
    DrawingBuilder b(curDb());
    struct Case {
        const char* name;
        bool callerLocks;
    } cases[] = {{"no lock held", false}, {"caller holds the lock", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcDbObjectId id = b.Label("K-1", "text");
        {
            // A null pointer stands for no lock. Declared before the wrapper, the lock is
            // destroyed after it and so covers the wrapper's whole life.
            std::unique_ptr<DocLock> held(c.callerLocks ? new DocLock(curDb()) : nullptr);
            CDropStringFromHandleStr w(curDb(), DrawingBuilder::Handle(id).c_str());
            ASSERT_TRUE(w.MarkPosted(nullptr));
            // MarkPosted raises the open entity to write for the marker and must lower it again,
            // as the wrapper goes on using it for reading.
            EXPECT_TRUE(w.Entity()->isReadEnabled() && !w.Entity()->isWriteEnabled()) << "back to read";
        }
        EXPECT_EQ(Posted(id), 1);
        EXPECT_EQ(cur()->myLockMode(), AcAp::kNone) << "every lock taken was given back";
    }
}

// The wrapper already holds the entity open for read. With a second reader the host cannot grant
// write access, so the upgrade fails with eWasOpenForRead.
TEST_F(EntityBaseTest, ARefusedUpgradeShowsTheHostsStatus)
{
    DrawingBuilder b(curDb());
    AcDbObjectId id = b.Label("K-1", "text");
    CDropStringFromHandleStr w(curDb(), DrawingBuilder::Handle(id).c_str());
    AcDbEntity* other = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(other, id, AcDb::kForRead), Acad::eOk); // a second reader
    {
        vt::testing::UiScript ui;
        ui.messageBox("EntityBaseClass : Line #73 - eWasOpenForRead", IDOK);
        EXPECT_FALSE(w.MarkPosted(nullptr));
    }
    other->close();
    // The refused call must not leave a marker behind; the second reader is closed first so that
    // the label can be opened normally.
    EXPECT_EQ(Posted(id), -1);
    CDropString none(curDb());
    EXPECT_FALSE(none.MarkPosted(nullptr)) << "no entity";
}

TEST_F(EntityBaseTest, PropertyIteratorShowsNameAndValue)
{
    DrawingBuilder b(curDb());
    std::string handle = DrawingBuilder::Handle(b.Label("K-1", "900"));
    CDropStringFromHandleStr w(curDb(), handle.c_str());
    // The caller owns the iterator. Before LoadProperties the wrapper has no properties, so there
    // is nothing to step through.
    std::unique_ptr<CCadIterProp> empty(w.NewIterProp());
    EXPECT_FALSE(empty->HasNext());
    w.LoadProperties();
    std::unique_ptr<CCadIterProp> it(w.NewIterProp());
    ASSERT_TRUE(it->HasNext());
    CString name, display;
    int type = -1;
    // The plain name comes back for lookups, the display text for showing: name, dash and the
    // value in angle brackets.
    it->GetNext(name, &display, &type);
    EXPECT_STREQ(name, "Visible Value");
    EXPECT_STREQ(display, "Visible Value - <900>");
    EXPECT_EQ(type, 4);
    EXPECT_FALSE(it->HasNext());
}

// Opening for read never creates: it gives null until an open for write has made the object, after
// which the same call finds it.
TEST_F(EntityBaseTest, StringObjectIsMadeForWriteOnlyAndHandleStaysWithoutEntity)
{
    DrawingBuilder b(curDb());
    CDropStringFromHandleStr w(curDb(), DrawingBuilder::Handle(b.Label("K-1", "t")).c_str());
    EXPECT_EQ(w.OpenStringObject(AcDb::kForRead), nullptr);
    {
        // Creating the object changes the drawing, so the lock is held for it; the object is
        // closed before it is opened again for read.
        DocLock lock(curDb());
        XqrvAcDbStringObject* made = w.OpenStringObject(AcDb::kForWrite);
        ASSERT_NE(made, nullptr);
        made->close();
    }
    XqrvAcDbStringObject* read = w.OpenStringObject(AcDb::kForRead);
    ASSERT_NE(read, nullptr);
    read->close();
    CDropString none(curDb());
    // Without an entity GetHandle must leave the caller's string as it was, and even an open for
    // write has nothing to attach a string object to.
    CString handle("unchanged");
    none.GetHandle(handle);
    EXPECT_STREQ(handle, "unchanged");
    EXPECT_EQ(none.OpenStringObject(AcDb::kForWrite), nullptr);
}

} // namespace

// ArxDbgUtilsDb_test.cpp: handle texts and object ids, paper space, the user coordinate system
// and the list of open documents.
#include "cad/AcadUtils/ArxDbgUtils.h"

#include "cad/DocLock.h"
#include "cad/tests/DrawingHost.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"

namespace {

// Checks the database helpers against a live drawing: handles to ids and back, the active space,
// point conversion and the open documents. Lookups are tested for their status and for what they
// print, since reporting is optional. The space test changes the system variables step by step and
// compares the helper's answer with the database's own current space.
class UtilsDbTest : public DrawingHost {
protected:
    AcDbObjectId line()
    {
        run("LINE 0,0 1,0 \n");
        return vt::host::CurrentSpaceEntities(cur()).back();
    }
};

TEST_F(UtilsDbTest, HandleTextToObjectId)
{
    AcDbObjectId id = line();
    CString text;
    ArxDbgUtils::objectIdToHandleText(id, text);
    ASSERT_FALSE(text.IsEmpty());
    struct Case {
        const char* id;
        std::string handle;
        bool report;
        Acad::ErrorStatus want;
        const char* printed;
    } cases[] = {
        {"in use", text.GetString(), true, Acad::eOk, ""},
        {"in use, lower case", CString(text).MakeLower().GetString(), false, Acad::eOk, ""},
        {"unused, reported", "FFFFF", true, Acad::eInvalidInput, "\nERROR: Could not translate handle to objectId ("},
        {"unused, quiet", "FFFFF", false, Acad::eInvalidInput, ""},
        {"not hexadecimal", "XYZ", false, Acad::eInvalidInput, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        AcDbObjectId got;
        Acad::ErrorStatus es = Acad::eOk;
        // The status is carried out through es, because the call's return value is lost inside the
        // printing helper.
        std::string out = printed([&] { es = ArxDbgUtils::handleTextToObjectId(curDb(), c.handle.c_str(), got, c.report); });
        EXPECT_EQ(es, c.want);
        // A failed lookup, whether the handle is unused or malformed, ends with a null id.
        EXPECT_EQ(got, c.want == Acad::eOk ? id : AcDbObjectId::kNull);
        if (*c.printed) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; the message goes on after the parenthesis.
            EXPECT_EQ(out.rfind(c.printed, 0), 0u) << out;
        } else {
            EXPECT_EQ(out, "");
        }
    }
}

TEST_F(UtilsDbTest, ErasedObjectGivesAnEmptyHandleText)
{
    AcDbObjectId id = line();
    {
        // The document is locked while the line is opened for write and erased, and the lock ends
        // before the lookup.
        DocLock lock(curDb());
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite), Acad::eOk);
        obj->erase();
        obj->close();
    }
    CString text("before");
    Acad::ErrorStatus es = Acad::eOk;
    // The former text is replaced by an empty one, so callers can tell an erased object by the
    // text alone; the status gives the reason.
    EXPECT_STREQ(ArxDbgUtils::objectIdToHandleText(id, text, &es), "");
    EXPECT_EQ(es, Acad::eWasErased);
}

TEST_F(UtilsDbTest, PaperSpaceIsActiveOnlyOutsideTheModelTabAndItsViewports)
{
    struct Case {
        short tilemode;
        short cvport; // 0: as the TILEMODE change left it
        bool paper;
    } cases[] = {{1, 0, false}, {0, 0, true}, {0, 2, false}, {0, 1, true}};
    // The rows run in order on one drawing, each starting from the state the last one left. With
    // TILEMODE 0, viewport 1 is paper space itself, while viewport 2 looks into model space, so
    // {0, 2} is not paper.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tilemode) + "/" + std::to_string(c.cvport));
        resbuf rb;
        rb.rbnext = nullptr;
        rb.restype = RTSHORT;
        rb.resval.rint = c.tilemode;
        ASSERT_EQ(acedSetVar("TILEMODE", &rb), RTNORM);
        if (c.cvport) {
            rb.resval.rint = c.cvport;
            ASSERT_EQ(acedSetVar("CVPORT", &rb), RTNORM);
        }
        EXPECT_EQ(ArxDbgUtils::isPaperSpaceActive(curDb()), c.paper);
        // The current space id must agree with the helper, so the two cannot drift apart
        // unnoticed.
        EXPECT_EQ(curDb()->currentSpaceId() == curDb()->paperSpaceId(), c.paper);
    }
    resbuf rb;
    rb.rbnext = nullptr;
    rb.restype = RTSHORT;
    // Back on the model tab, even viewport 1, accepted in the last row, is refused.
    rb.resval.rint = 1;
    ASSERT_EQ(acedSetVar("TILEMODE", &rb), RTNORM);
    EXPECT_EQ(acedSetVar("CVPORT", &rb), RTERROR) << "no paper space on the model tab";
}

TEST_F(UtilsDbTest, WorldPointStaysInTheWorldSystem)
{
    AcGePoint3d p(3.5, -2, 7);
    // No user coordinate system has been set in this test, so the conversion has to give back the
    // same coordinates.
    AcGePoint3d q = ArxDbgUtils::wcsToUcsPoint(p);
    EXPECT_DOUBLE_EQ(q.x, 3.5);
    EXPECT_DOUBLE_EQ(q.y, -2);
    EXPECT_DOUBLE_EQ(q.z, 7);
}

TEST_F(UtilsDbTest, OpenDocumentsAreAppendedInOrder)
{
    AcApDocument* first = cur();
    run("NEW\n");
    AcApDocument* second = cur();
    AcArray<AcApDocument*> docs;
    docs.append(nullptr); // kept: the array is not cleared
    ArxDbgUtils::collectOpenDocuments(docs);
    // The null entry put in first plus the two open documents make 3.
    ASSERT_EQ(docs.length(), 3);
    EXPECT_EQ(docs[0], nullptr);
    EXPECT_EQ(docs[1], first);
    EXPECT_EQ(docs[2], second);
}

} // namespace

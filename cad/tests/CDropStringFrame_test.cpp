// CDropStringFrame_test.cpp: the frames around keynote labels, computed in the test from the
// label's box (one row per shape), linked both ways and watched; labels that cannot have a
// frame; the rebuild by shape name; the frame change of the context menu.
#include "cad/CDropString.h"

#include <cmath>

#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/host/AcApDocManager.h"
#include "testing/RecordingAppServices.h"

namespace {

// A label whose box is known: ten characters 50 wide (5 a character) and 50/6 high, its top
// left corner at (100, 200).
constexpr double kLeft = 100, kTop = 200, kW = 50, kH = 50.0 / 6, kCw = 5;
// The centre of the box: x is 100 + 25 = 125, y is 200 - 8.333 + 4.167 = 195.833.
constexpr double kXc = kLeft + kW / 2, kYc = kTop - kH + kH / 2;

// Turns a start point and relative moves into absolute vertices. The start is part of the result,
// so eight moves give nine points; p is a copy that serves as the running position.
std::vector<AcGePoint2d> Steps(AcGePoint2d p, std::initializer_list<std::pair<double, double>> steps)
{
    std::vector<AcGePoint2d> out{p};
    for (const auto& s : steps) {
        p = AcGePoint2d(p.x + s.first, p.y + s.second);
        out.push_back(p);
    }
    return out;
}

class NoteFrameTest : public DrawingHost {
protected:
    // With `mirrored`, the label is as another drawing holds a label mirrored in a vertical line:
    // its plane seen from the back (extrusion (0,0,-1)), its lines running to the left from its
    // location at the box's top right corner (direction (-1,0,0)). Either way the box the user
    // sees is the same.
    AcDbObjectId KnownLabel(const char* contents = "ABCDEFGHIJ", bool mirrored = false)
    {
        // The label and its keynote tags come from the builder; only its geometry is then
        // overwritten, so both variants carry the same data and differ in how the same box is
        // described.
        DrawingBuilder b(curDb());
        AcDbObjectId id = b.Label("K-1", contents);
        DocLock lock(curDb());
        AcDbMText* text = nullptr;
        EXPECT_EQ(acdbOpenObject(text, id, AcDb::kForWrite), Acad::eOk);
        if (mirrored) {
            // The mirrored state is fed in as DXF groups, the way a drawing file would deliver it.
            // Group 10 is the location, 40 the height, 71 the attachment, 1 the contents, 210 the
            // extrusion and 11 the text direction.
            AcDbDxfFiler groups(curDb());
            groups.writeString(100, "AcDbEntity");
            groups.writeString(8, "0");
            groups.writeString(100, "AcDbMText");
            // The location is (150, 200). With the lines running left for 50 units the text again
            // covers x 100 to 150, and its up direction is still +y, so the top stays at 200.
            groups.writePoint3d(10, AcGePoint3d(kLeft + kW, kTop, 0));
            groups.writeDouble(40, kH);
            // Still top left, because attachment is meant in the label's own plane: its left edge
            // is the one the viewer sees on the right.
            groups.writeInt16(71, AcDbMText::kTopLeft);
            groups.writeString(1, contents);
            groups.writeVector3d(210, AcGeVector3d(0, 0, -1));
            groups.writeVector3d(11, AcGeVector3d(-1, 0, 0));
            EXPECT_EQ(text->dxfInFields(&groups), Acad::eOk);
        } else {
            text->setTextHeight(kH); // 10 characters at 0.6 of the height: 50 wide
            text->setLocation(AcGePoint3d(kLeft, kTop, 0));
            text->setAttachment(AcDbMText::kTopLeft);
        }
        text->close();
        return id;
    }
    std::string Tag(AcDbObjectId id, int tag) { return DrawingBuilder(curDb()).Tag(id, tag); }
    AcDbObjectId Id(const std::string& handle) { return DrawingBuilder(curDb()).Id(handle); }
    // Walks every object stub of the database, not just model space, so a frame put into another
    // block would be counted too. Stubs without a loaded object and erased entities are skipped.
    int EntityCount()
    {
        int n = 0;
        for (const auto& e : curDb()->vtStubs())
            n += e.second->obj && AcDbEntity::cast(e.second->obj) && !e.second->obj->isErased();
        return n;
    }

    vt::testing::RecordingAppServices app;
};

// Also around a label another drawing holds mirrored: the frame surrounds the box as the drawing
// shows it.
TEST_F(NoteFrameTest, EachShapeIsDrawnFromTheLabelsBoxLinkedBothWaysAndWatched)
{
    // The share of a slanted octagon side that runs along x or y, about 0.7071.
    const double k = std::cos(M_PI / 4);
    // The octagon's margin is max(1.25, 8.333) = 8.333. An octagon of side s is s * (2k + 1) wide,
    // so 50 / 2.4142 = 20.711 is the side that spans the text alone; adding the margin gives a
    // side of 29.044.
    const double om = std::max(kCw / 4, kH), os = kW / (2 * k + 1) + om;
    // The margin is max(2.5, 8.333) = 8.333, so the hexagon's radius, which is also its side, is
    // 25 + 8.333 = 33.333. The rise is the height of an equilateral triangle on that side, about
    // 28.868.
    const double hm = std::max(kCw / 2, kH), hr = kW / 2 + hm, rise = 0.8660254037844386 * hr;
    // Begins at the lower end of the left side, at x 100 - 8.333 = 91.667, and goes clockwise. The
    // last move returns to the start, so the first vertex appears twice.
    std::vector<AcGePoint2d> octagon = Steps(AcGePoint2d(kLeft - om, kYc - os / 2),
                                             {{0, os}, {os * k, os * k}, {os, 0}, {os * k, -os * k}, {0, -os},
                                              {-os * k, -os * k}, {-os, 0}, {-os * k, os * k}});
    // Begins at the left corner (91.667, 195.833) and goes clockwise over the top; the corner
    // opposite lies at x 158.333. The start is repeated at the end here as well.
    std::vector<AcGePoint2d> hexagon = Steps(AcGePoint2d(kLeft - hm, kYc), {{0.5 * hr, rise},
                                                                           {hr, 0},
                                                                           {0.5 * hr, -rise},
                                                                           {-0.5 * hr, -rise},
                                                                           {-hr, 0},
                                                                           {-0.5 * hr, rise}});
    // Half a character, 2.5, is added on every side: from (97.5, 189.167) up 13.333, right 55 and
    // down again. The start is not repeated; the closed flag supplies the fourth side.
    std::vector<AcGePoint2d> rectangle = Steps(AcGePoint2d(kLeft - kCw / 2, kYc - kH / 2 - kCw / 2),
                                               {{0, kH + kCw}, {kW + kCw, 0}, {0, -(kH + kCw)}});
    struct Case {
        const char* shape;
        bool (*draw)(AcDbDatabase*, const char*);
        // 25 + max(2.5, 8.333) = 33.333; zero in the rows of the other shapes, where it is not
        // read.
        double radius;          // circle
        // Half the long axis: 25 * 1.1 + max(8.333, 5) = 35.833. The short half follows from the
        // ratio of 0.5 checked below.
        double majorX;          // ellipse
        std::vector<AcGePoint2d> vertices; // polylines
    } cases[] = {
        {"circle", DrawNoteCircle, kW / 2 + std::max(kCw / 2, kH), 0, {}},
        {"ellipse", DrawNoteEllipse, 0, kW / 2 * 1.1 + std::max(kH, kCw), {}},
        {"octagon", DrawNoteOctagon, 0, 0, octagon},
        {"hexagon", DrawNoteHexagon, 0, 0, hexagon},
        {"rectangle", DrawNoteRectangle, 0, 0, rectangle},
    };
    ASSERT_EQ(octagon.size(), 9u);
    ASSERT_EQ(hexagon.size(), 7u);
    ASSERT_EQ(rectangle.size(), 4u);
    EXPECT_NEAR(rectangle[2].x - rectangle[1].x, 55, 1e-9) << "w 50 and ten characters: 55 wide";
    // Both passes compare with the same expected numbers, because the mirrored label shows the
    // same box.
    for (bool mirrored : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.shape) + (mirrored ? " around a mirrored label" : ""));
            // Cleared for each shape, so the comparison below accepts exactly one attached
            // reactor, the one for this frame.
            app.calls.clear();
            AcDbObjectId label = KnownLabel("ABCDEFGHIJ", mirrored);
            std::string handle = DrawingBuilder::Handle(label);
            {
                DocLock lock(curDb());
                ASSERT_TRUE(c.draw(curDb(), handle.c_str()));
            }
            EXPECT_EQ(Tag(label, 4), c.shape);
            // The links run in a ring: tag 3 of the label names the frame, and tag 0 of the frame
            // names the label.
            std::string frameHandle = Tag(label, 3);
            AcDbObjectId frame = Id(frameHandle);
            ASSERT_FALSE(frame.isNull());
            EXPECT_EQ(Tag(frame, 0), handle);
            EXPECT_EQ(app.calls, (std::vector<std::string>{"AttachPersistentReactor " + frameHandle}));
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(e, frame, AcDb::kForRead), Acad::eOk);
            // The class of the entity selects the checks. Three shapes share the polyline class
            // and are told apart by their vertices alone.
            if (AcDbCircle* circle = AcDbCircle::cast(e)) {
                EXPECT_STREQ(c.shape, "circle");
                EXPECT_TRUE(circle->center().isEqualTo(AcGePoint3d(kXc, kYc, 0)));
                EXPECT_NEAR(circle->radius(), c.radius, 1e-9);
            } else if (AcDbEllipse* ellipse = AcDbEllipse::cast(e)) {
                EXPECT_STREQ(c.shape, "ellipse");
                EXPECT_TRUE(ellipse->center().isEqualTo(AcGePoint3d(kXc, kYc, 0)));
                EXPECT_NEAR(ellipse->majorAxis().x, c.majorX, 1e-9);
                EXPECT_EQ(ellipse->majorAxis().y, 0);
                EXPECT_EQ(ellipse->radiusRatio(), 0.5);
            } else if (AcDbPolyline* pline = AcDbPolyline::cast(e)) {
                EXPECT_TRUE(pline->isClosed());
                // Must hold before the loop, which uses the frame's vertex index on the expected
                // list.
                ASSERT_EQ(pline->numVerts(), c.vertices.size());
                for (unsigned int i = 0; i < pline->numVerts(); ++i) {
                    AcGePoint2d p;
                    pline->getPointAt(i, p);
                    EXPECT_NEAR(p.x, c.vertices[i].x, 1e-9) << "vertex " << i;
                    EXPECT_NEAR(p.y, c.vertices[i].y, 1e-9) << "vertex " << i;
                }
            } else {
                ADD_FAILURE() << "frame of class " << e->isA()->name();
            }
            e->close();
        }
}

// The tagged line has a keynote but no text box to measure, so the call has to fail before it adds
// an entity or touches the label's tags.
TEST_F(NoteFrameTest, LabelThatIsNoMTextGetsNoFrameAndAnEmptyLabelGetsOneWithoutDividingByZero)
{
    DrawingBuilder b(curDb());
    AcDbObjectId line = b.Line();
    b.SetTags(line, {{1, "K-1"}, {2, "t"}, {3, "0000"}, {4, "none"}});
    int before = EntityCount();
    {
        DocLock lock(curDb());
        EXPECT_FALSE(DrawNoteCircle(curDb(), DrawingBuilder::Handle(line).c_str()));
    }
    EXPECT_EQ(EntityCount(), before);
    EXPECT_EQ(Tag(line, 3), "0000");

    // All five shapes are tried because each computes its own margin from the character width.
    for (auto draw : {DrawNoteCircle, DrawNoteEllipse, DrawNoteOctagon, DrawNoteHexagon, DrawNoteRectangle}) {
        AcDbObjectId empty = KnownLabel("");
        std::string handle = DrawingBuilder::Handle(empty);
        DocLock lock(curDb());
        AcDbMText* text = nullptr;
        NoteMeasure m;
        ASSERT_TRUE(MeasureNoteText(curDb(), handle.c_str(), text, m));
        // MeasureNoteText hands the MText back open, so it is closed here before draw has to write
        // the frame's handle and shape into the same label.
        text->close();
        // With no characters there is nothing to divide the width by; zero is expected instead of
        // a NaN that would spread into every coordinate of the frame.
        EXPECT_EQ(m.charWidth, 0);
        ASSERT_TRUE(draw(curDb(), handle.c_str()));
        AcDbEntity* frame = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(frame, Id(Tag(empty, 3)), AcDb::kForRead), Acad::eOk);
        AcDbExtents ext;
        frame->getGeomExtents(ext);
        frame->close();
        EXPECT_TRUE(std::isfinite(ext.minPoint().x) && std::isfinite(ext.maxPoint().y));
        // With width and character width both 0, only the text height of 8.333 is left to give the
        // frame its size.
        EXPECT_GT(ext.maxPoint().y - ext.minPoint().y, 0) << "drawn around the label's height";
    }
}

// "Circle" shows that letter case counts, "square" that an unknown name draws nothing, and the
// null row that a label without tag 4 is refused like one with "none".
TEST_F(NoteFrameTest, RebuildDrawsTheShapeNamedExactly)
{
    struct Case {
        const char* shape; // null: no tag 4
        bool drawn;
    } cases[] = {{"circle", true}, {"Circle", false}, {"none", false}, {"square", false}, {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape ? c.shape : "(no shape)");
        AcDbObjectId label = KnownLabel();
        DrawingBuilder b(curDb());
        if (c.shape)
            b.SetTags(label, {{1, "K-1"}, {3, "0000"}, {4, c.shape}});
        else
            b.SetTags(label, {{1, "K-1"}});
        // Taken after the label is made, so the only difference a successful rebuild can show is
        // the frame itself.
        int before = EntityCount();
        DocLock lock(curDb());
        EXPECT_EQ(RebuildNoteFrame(curDb(), DrawingBuilder::Handle(label).c_str()), c.drawn);
        EXPECT_EQ(EntityCount(), before + (c.drawn ? 1 : 0));
    }
}

TEST_F(NoteFrameTest, ChangeKeepsOrResetsTheFrameHandleQueuesLabelsInSelectionOrderAndAlwaysSendsNoteModified)
{
    DrawingBuilder b(curDb());
    // Tag 3 holds a handle text here, which the change must keep, while the empty one on the next
    // label must become "0000".
    AcDbObjectId framed = b.MText("a", {{1, "K-1"}, {3, "2F"}, {4, "circle"}});
    AcDbObjectId unframed = b.MText("b", {{1, "K-2"}, {3, ""}, {4, "none"}});
    AcDbObjectId lineLabel = b.Line();
    b.SetTags(lineLabel, {{1, "K-3"}, {4, "none"}});
    AcDbObjectId plain = b.MText("c");
    // A reference to the document's own queue, so the later size checks see what each call adds.
    std::deque<vt::host::QueuedInput>& pending = cur()->vtPending();

    app.selection = AcDbObjectIdArray();
    // The labels are mixed with a plain text and a line, so the queued ids show both the filtering
    // and the order: unframed comes first although it was made second.
    for (AcDbObjectId id : {unframed, plain, framed, lineLabel})
        app.selection.append(id);
    EXPECT_TRUE(ChangeNoteFrame("hexagon"));
    EXPECT_EQ(Tag(framed, 3), "2F");
    EXPECT_EQ(Tag(unframed, 3), "0000");
    EXPECT_EQ(Tag(framed, 4), "hexagon");
    EXPECT_EQ(Tag(unframed, 4), "hexagon");
    EXPECT_EQ(Tag(lineLabel, 4), "none") << "a label that is no MText is left as it is";
    ASSERT_EQ(app.noteIds.length(), 2);
    EXPECT_EQ(app.noteIds[0], unframed);
    EXPECT_EQ(app.noteIds[1], framed);
    ASSERT_EQ(pending.size(), 1u);
    // The line feed stands for Enter, so the command starts without further input.
    EXPECT_EQ(pending.back().text, "_NoteModified\n");

    // The queue is not emptied between the steps: the second command raises it from 1 to 2, and
    // the empty selection must leave it at 2.
    app.selection = AcDbObjectIdArray();
    app.selection.append(plain);
    EXPECT_FALSE(ChangeNoteFrame("circle"));
    EXPECT_EQ(pending.size(), 2u) << "sent also when no label changed";

    app.selection = AcDbObjectIdArray();
    EXPECT_FALSE(ChangeNoteFrame("circle"));
    EXPECT_EQ(pending.size(), 2u) << "nothing selected: nothing sent";
    // Leaves no command waiting in the document when the test ends.
    pending.clear();
}

} // namespace

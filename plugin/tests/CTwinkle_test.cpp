// CTwinkle_test.cpp: the highlight over the CAD host run in the test process: the boxes drawn
// around the entities, their flicker, the keys that zoom and end it, and the extents of box
// corners however far out they lie.
#include "plugin/CTwinkle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cad/DocLock.h"
#include "cad/tests/DrawingBuilder.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/AcEdCommandStack.h"
#include "platform/host/AcEditor.h"
#include "platform/host/aced.h"
#include "plugin/tests/ShellHost.h"

namespace {

AcDbObjectIdArray g_ids;

void TwinkleCommand()
{
    TwinkleEntities(g_ids);
}

const std::string kPrompt = "MOVE MOUSE to 'flicker'or Zoom set/+ zoom out/- zoom in/Exit: ";

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Records OSMODE and the view when the host's ZOOM starts.
struct ZoomWatch : AcEditorReactor {
    void commandWillStart(const ACHAR* name) override
    {
        if (std::string(name) != "ZOOM")
            return;
        resbuf rb;
        acedGetVar("OSMODE", &rb);
        osmodes.push_back(rb.resval.rint);
    }
    std::vector<int> osmodes;
};

class Highlight : public ShellHost {
protected:
    void SetUp() override
    {
        ShellHost::SetUp();
        ASSERT_EQ(acedRegCmds->addCommand("VT_HIGHLIGHT_TEST", "TWINKLE", "TWINKLE", ACRX_CMD_MODAL, &TwinkleCommand),
                  Acad::eOk);
        g_ids.setLogicalLength(0);
        Impl()->drawnVectors.clear();
    }
    void TearDown() override
    {
        acedRegCmds->removeGroup("VT_HIGHLIGHT_TEST");
        g_ids.setLogicalLength(0);
        ShellHost::TearDown();
    }
    static vt::host::Host::Impl* Impl() { return vt::host::CurrentImpl(); }
    AcDbObjectId Line(double x1, double y1, double x2, double y2)
    {
        return DrawingBuilder(Db()).Append(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)));
    }
    void Erase(AcDbObjectId id)
    {
        DocLock lock(Db());
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
        e->erase(true);
        e->close();
    }
    // The colours of the vectors drawn, one per group of `perGroup` vectors (all of a group alike).
    std::vector<int> GroupColours(size_t perGroup)
    {
        std::vector<int> out;
        const auto& v = Impl()->drawnVectors;
        EXPECT_EQ(v.size() % perGroup, 0u);
        for (size_t i = 0; i + perGroup <= v.size(); i += perGroup) {
            for (size_t j = i; j < i + perGroup; ++j)
                EXPECT_EQ(v[j].color, v[i].color) << "vector " << j;
            out.push_back(v[i].color);
        }
        return out;
    }
    const vt::host::Host::Impl::View& View() { return Impl()->view(acDocManager->curDocument()); }
};

TEST_F(Highlight, AnEmptyListReturnsWithoutAPrompt)
{
    std::string said = Run("TWINKLE\n");
    EXPECT_EQ(said.find(kPrompt), std::string::npos) << said;
    EXPECT_TRUE(Impl()->drawnVectors.empty());
}

// Each box is four sides and two diagonals; an erased entity has no box; mouse moves cycle the
// colours 1 to 6 and back to 1; the final redraw removes the vectors and the prompt line is
// cleared with 107 blanks.
TEST_F(Highlight, BoxesFlickerThroughSixColoursAndVanishAtTheEnd)
{
    AcDbObjectId a = Line(0, 0, 4, 2), gone = Line(10, 10, 11, 11), b = Line(20, 5, 22, 9);
    Erase(gone);
    g_ids.append(a);
    g_ids.append(gone);
    g_ids.append(b);
    std::string said = Run("TWINKLE M M1,1 M M M M M2,2 K113\n");
    EXPECT_EQ(GroupColours(12), (std::vector<int>{2, 1, 2, 3, 4, 5, 6, 1})) << "two boxes of six vectors each time";
    const auto& v = Impl()->drawnVectors;
    ASSERT_GE(v.size(), 6u);
    // The first box: p1 (0,0), p2 (4,2), p3 (4,0), p4 (0,2).
    const double sides[6][4] = {{0, 0, 4, 0}, {4, 0, 4, 2}, {4, 2, 0, 2}, {0, 2, 0, 0}, {0, 0, 4, 2}, {0, 2, 4, 0}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(v[i].from[0], sides[i][0], 1e-9);
        EXPECT_NEAR(v[i].from[1], sides[i][1], 1e-9);
        EXPECT_NEAR(v[i].to[0], sides[i][2], 1e-9);
        EXPECT_NEAR(v[i].to[1], sides[i][3], 1e-9);
    }
    EXPECT_EQ(host.temporaryVectors(), 0) << "the final redraw";
    EXPECT_EQ(Count(said, kPrompt), 1) << said;
    EXPECT_NE(said.find("\r" + std::string(107, ' ')), std::string::npos);
}

TEST_F(Highlight, NoBoxWhenNothingOpensButTheLoopStillRuns)
{
    AcDbObjectId gone = Line(0, 0, 1, 1);
    Erase(gone);
    g_ids.append(gone);
    std::string said = Run("TWINKLE M K122 K13\n");
    EXPECT_TRUE(Impl()->drawnVectors.empty());
    EXPECT_EQ(Count(said, kPrompt), 2) << "Z (nothing to zoom to) asks again; Enter ends";
}

struct KeyCase {
    const char* id;
    const char* input; // after the command
    int prompts;       // times the prompt is shown
};

TEST_F(Highlight, KeysThatEndAndKeysThatAskAgain)
{
    const KeyCase cases[] = {
        {"S", "K83", 1},        {"s", "K115", 1},    {"E", "K69", 1},        {"e", "K101", 1},
        {"Q", "K81", 1},        {"Enter", "K13", 1}, {"blank", "K32", 1},    {"a pick", "3,3", 1},
        {"x asks again", "K120 K113", 2},            {"a right click flickers", "RCLICK K113", 1},
        {"cancelled input ends it", "^C", 1},
    };
    g_ids.append(Line(0, 0, 1, 1));
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.id);
        Impl()->drawnVectors.clear();
        std::string said = Run(std::string("TWINKLE ") + c.input + "\n");
        EXPECT_EQ(Count(said, kPrompt), c.prompts) << said;
        EXPECT_EQ(host.temporaryVectors(), 0);
        EXPECT_NE(said.find("\r" + std::string(107, ' ')), std::string::npos);
    }
}

// "-" zooms in 2X, "+" out .5X, "Z" to a window around the boxes; each draws the boxes again
// in colour 2; the window's zoom runs with OSMODE 0, which is restored afterwards.
TEST_F(Highlight, ZoomKeys)
{
    g_ids.append(Line(10, 20, 14, 22));
    g_ids.append(Line(16, 18, 20, 21));
    ZoomWatch watch;
    acedEditor->addReactor(&watch);
    resbuf rb;
    rb.restype = RTSHORT;
    rb.resval.rint = 33;
    ASSERT_EQ(acedSetVar("OSMODE", &rb), RTNORM);
    const double size = View().size;

    Run("TWINKLE K45 K113\n");
    EXPECT_DOUBLE_EQ(View().size, size / 2);
    Run("TWINKLE K43 K113\n");
    EXPECT_DOUBLE_EQ(View().size, size);
    Impl()->drawnVectors.clear();
    std::string said = Run("TWINKLE K122 K113\n");
    EXPECT_NEAR(View().center[0], 15, 1e-9);
    EXPECT_NEAR(View().center[1], 20, 1e-9);
    EXPECT_NEAR(View().size, 10.0 * 768.0 / 1024.0, 1e-9) << "the boxes' window, 10 x 4";
    EXPECT_EQ(GroupColours(12), (std::vector<int>{2, 2})) << "drawn again after the zoom";
    EXPECT_EQ(Count(said, kPrompt), 2);
    EXPECT_EQ(watch.osmodes, (std::vector<int>{33, 33, 0})) << "only the window zoom holds OSMODE at 0";
    acedGetVar("OSMODE", &rb);
    EXPECT_EQ(rb.resval.rint, 33);
    acedEditor->removeReactor(&watch);
}

// Entities another drawing holds mirrored (extrusion (0,0,-1); a multi-line text's lines running
// to the left): each box is drawn where the drawing shows the entity.
TEST_F(Highlight, BoxesOfMirroredEntitiesAreWhereTheDrawingShowsThem)
{
    struct Case {
        const char* id;
        AcDbEntity* entity;
        void (*groups)(AcDbDxfFiler& f); // its own part, after the entity part
        AcGePoint3d min, max;
    };
    const Case cases[] = {
        {"multi-line text", new AcDbMText(),
         [](AcDbDxfFiler& f) {
             f.writeString(100, "AcDbMText");
             f.writePoint3d(10, AcGePoint3d(8, 2, 0));
             f.writeDouble(40, 1);
             f.writeInt16(71, AcDbMText::kTopLeft);
             f.writeString(1, "ABCD");
             f.writeVector3d(210, AcGeVector3d(0, 0, -1));
             f.writeVector3d(11, AcGeVector3d(-1, 0, 0));
         },
         {5.6, 1, 0}, {8, 2, 0}},
        {"text", new AcDbText(),
         [](AcDbDxfFiler& f) {
             f.writeString(100, "AcDbText");
             f.writePoint3d(10, AcGePoint3d(8, 2, 0));
             f.writeDouble(40, 1);
             f.writeString(1, "ABCD");
             f.writeVector3d(210, AcGeVector3d(0, 0, -1));
         },
         {-10.4, 2, 0}, {-8, 3, 0}},
        {"circle", new AcDbCircle(),
         [](AcDbDxfFiler& f) {
             f.writeString(100, "AcDbCircle");
             f.writePoint3d(10, AcGePoint3d(8, 2, 0));
             f.writeDouble(40, 1.5);
             f.writeVector3d(210, AcGeVector3d(0, 0, -1));
         },
         {-9.5, 0.5, 0}, {-6.5, 3.5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        AcDbDxfFiler f(Db());
        f.writeString(100, "AcDbEntity");
        f.writeString(8, "0");
        c.groups(f);
        ASSERT_EQ(c.entity->dxfInFields(&f), Acad::eOk);
        g_ids.setLogicalLength(0);
        g_ids.append(DrawingBuilder(Db()).Append(c.entity));
        Impl()->drawnVectors.clear();
        Run("TWINKLE K113\n");
        const auto& v = Impl()->drawnVectors;
        ASSERT_GE(v.size(), 6u);
        // The box's diagonal from its lower left to its upper right corner.
        EXPECT_NEAR(v[4].from[0], c.min.x, 1e-9);
        EXPECT_NEAR(v[4].from[1], c.min.y, 1e-9);
        EXPECT_NEAR(v[4].to[0], c.max.x, 1e-9);
        EXPECT_NEAR(v[4].to[1], c.max.y, 1e-9);
    }
}

// Boxes far beyond a billion drawing units are seen by the zoom.
TEST_F(Highlight, BoxesFarOutAreZoomedTo)
{
    g_ids.append(Line(5.0e9, -3.0e9, 5.0e9 + 40, -3.0e9 + 30));
    Run("TWINKLE K90 K113\n");
    EXPECT_NEAR(View().center[0], 5.0e9 + 20, 1e-3);
    EXPECT_NEAR(View().center[1], -3.0e9 + 15, 1e-3);
    EXPECT_NEAR(View().size, 30, 1e-3);
}

TEST(PointPolygon, ExtentsStartFromTheFirstPoint)
{
    struct Case {
        const char* id;
        std::vector<AcGePoint3d> points;
        int result;
        AcGePoint3d min, max;
    };
    const Case cases[] = {
        {"empty", {}, 0, {7, 7, 7}, {7, 7, 7}},
        {"one point", {{1, 2, 3}}, 1, {1, 2, 0}, {1, 2, 0}},
        {"mixed", {{4, -1, 5}, {-2, 6, 0}, {3, 3, 9}}, 1, {-2, -1, 0}, {4, 6, 0}},
        {"all beyond +1e9", {{2e9, 3e9, 0}, {4e9, 5e9, 0}}, 1, {2e9, 3e9, 0}, {4e9, 5e9, 0}},
        {"all beyond -1e9", {{-4e9, -5e9, 0}, {-2e9, -3e9, 0}}, 1, {-4e9, -5e9, 0}, {-2e9, -3e9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CPointPolygon poly;
        for (const AcGePoint3d& p : c.points)
            poly.Append(p);
        AcGePoint3d mn(7, 7, 7), mx(7, 7, 7);
        EXPECT_EQ(poly.GetExtents(mn, mx), c.result);
        EXPECT_EQ(mn.x, c.min.x);
        EXPECT_EQ(mn.y, c.min.y);
        EXPECT_EQ(mn.z, c.min.z);
        EXPECT_EQ(mx.x, c.max.x);
        EXPECT_EQ(mx.y, c.max.y);
        EXPECT_EQ(mx.z, c.max.z);
    }
}

} // namespace

// ViewDraw_test.cpp: what the view draws, read back from PNGOUT's picture: block references
// with their block's entities, nested blocks and attributes, crosses only for blocks with
// nothing to draw, paper space, texts inside the box their extents name (placed by their
// alignment point), table texts inside their cells, ZOOM E taking in tables, and every entity
// kind of a drawing another program wrote where that program's geometry lies.
#include "platform/host/tests/HostFixture.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/AcadFrame.h"
#include "platform/host/aced.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"

namespace {

const uint32_t kBackground = 0x212830; // the view's background, RGB(33, 40, 48)

// A PNG read back: 0xRRGGBB pixels, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Anything drawn at the pixel (a glyph's softened edge counts too).
    bool ink(int x, int y) const
    {
        if (!inside(x, y)) return false;
        const uint32_t p = at(x, y);
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8)
            d = std::max(d, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((kBackground >> shift) & 0xFF)));
        return d > 24;
    }
    // Ink at the pixel or one of its neighbours.
    bool inkNear(POINT p, int reach = 1) const
    {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (ink(p.x + dx, p.y + dy)) return true;
        return false;
    }
    // Pixels with ink in the rectangle (inclusive), and the rectangle the ink takes.
    int inkIn(RECT r, RECT* bounds = nullptr) const
    {
        int n = 0;
        RECT b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int y = std::max<int>(r.top, 0); y <= std::min<int>(r.bottom, height - 1); ++y)
            for (int x = std::max<int>(r.left, 0); x <= std::min<int>(r.right, width - 1); ++x)
                if (ink(x, y)) {
                    ++n;
                    b = RECT{std::min<LONG>(b.left, x), std::min<LONG>(b.top, y), std::max<LONG>(b.right, x),
                             std::max<LONG>(b.bottom, y)};
                }
        if (bounds) *bounds = b;
        return n;
    }
};

bool ReadPng(const std::string& path, Picture& out)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    out.width = cairo_image_surface_get_width(s);
    out.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<size_t>(y) * out.width + x] =
                reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] & 0xFFFFFF;
    cairo_surface_destroy(s);
    return true;
}

// Where a block point lands: moved off the block's base point, scaled, turned, then placed.
AcGePoint3d Placed(const AcGePoint3d& p, const AcGePoint3d& at, double sx, double sy, double rotation,
                   const AcGePoint3d& base = AcGePoint3d(0, 0, 0))
{
    const double x = (p.x - base.x) * sx, y = (p.y - base.y) * sy;
    return AcGePoint3d(at.x + x * std::cos(rotation) - y * std::sin(rotation),
                       at.y + x * std::sin(rotation) + y * std::cos(rotation), 0);
}

class ViewDraw : public HostFixture {
protected:
    AcDbDatabase* db() { return acDocManager->curDocument()->database(); }

    // Runs `change` on the current document's database with the document locked.
    void edit(const std::function<void()>& change)
    {
        ASSERT_EQ(acDocManager->lockDocument(acDocManager->curDocument()), Acad::eOk);
        change();
        acDocManager->unlockDocument(acDocManager->curDocument());
    }

    // A new block of the entities (each given to the block), its base point at `base`.
    AcDbObjectId block(const char* name, std::vector<AcDbEntity*> entities, AcGePoint3d base = AcGePoint3d(0, 0, 0))
    {
        AcDbObjectId id;
        edit([&] {
            AcDbBlockTable* bt = nullptr;
            ASSERT_EQ(db()->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
            AcDbBlockTableRecord* rec = new AcDbBlockTableRecord();
            rec->setName(name);
            rec->setOrigin(base);
            ASSERT_EQ(bt->add(id, rec), Acad::eOk);
            bt->close();
            for (AcDbEntity* e : entities) {
                ASSERT_EQ(rec->appendAcDbEntity(e), Acad::eOk);
                e->close();
            }
            rec->close();
        });
        return id;
    }
    // Adds the entity to the block (the current space when null); answers its id.
    AcDbObjectId add(AcDbEntity* e, AcDbObjectId owner = AcDbObjectId::kNull)
    {
        AcDbObjectId id;
        edit([&] {
            AcDbBlockTableRecord* rec = nullptr;
            ASSERT_EQ(acdbOpenObject(rec, owner.isNull() ? db()->currentSpaceId() : owner, AcDb::kForWrite), Acad::eOk);
            ASSERT_EQ(rec->appendAcDbEntity(id, e), Acad::eOk);
            e->close();
            rec->close();
        });
        return id;
    }
    AcDbBlockReference* reference(AcDbObjectId blockId, AcGePoint3d at, double sx = 1, double sy = 1, double rotation = 0)
    {
        AcDbBlockReference* ref = new AcDbBlockReference(at, blockId);
        ref->setScaleFactors(AcGeScale3d(sx, sy, 1));
        ref->setRotation(rotation);
        return ref;
    }
    // A reference in the current space with attributes: text, position and whether invisible.
    void referenceWithAttributes(AcDbObjectId blockId, AcGePoint3d at,
                                 const std::vector<std::tuple<std::string, AcGePoint3d, bool>>& attributes)
    {
        edit([&] {
            AcDbBlockTableRecord* space = nullptr;
            ASSERT_EQ(acdbOpenObject(space, db()->currentSpaceId(), AcDb::kForWrite), Acad::eOk);
            AcDbBlockReference* ref = new AcDbBlockReference(at, blockId);
            ASSERT_EQ(space->appendAcDbEntity(ref), Acad::eOk);
            space->close();
            for (const auto& [text, where, invisible] : attributes) {
                AcDbAttribute* att = new AcDbAttribute();
                att->setTextString(text.c_str());
                att->setPosition(where);
                att->setHeight(1.0);
                att->setTag("T");
                att->setInvisible(invisible);
                ASSERT_EQ(ref->appendAttribute(att), Acad::eOk);
                att->close();
            }
            ref->close();
        });
    }

    // The current view written by PNGOUT and read back.
    Picture picture()
    {
        Picture p;
        const std::string path = tmp.file("view.png");
        std::remove(path.c_str()); // the last picture's: PNGOUT would ask before replacing it
        const std::string said = run("PNGOUT " + path + "\n");
        EXPECT_EQ(said.find("Cannot"), std::string::npos) << said;
        EXPECT_TRUE(ReadPng(path, p)) << path;
        return p;
    }
    // The pixel of a drawing point in PNGOUT's picture (1024 x 768) of the current view.
    POINT pixel(const AcGePoint3d& p)
    {
        resbuf ctr, size;
        EXPECT_EQ(acedGetVar("VIEWCTR", &ctr), RTNORM);
        EXPECT_EQ(acedGetVar("VIEWSIZE", &size), RTNORM);
        const double scale = 768.0 / size.resval.rreal;
        return POINT{static_cast<LONG>(std::lround(512 + (p.x - ctr.resval.rpoint[0]) * scale)),
                     static_cast<LONG>(std::lround(384 - (p.y - ctr.resval.rpoint[1]) * scale))};
    }
    // The pixel rectangle of a drawing box, grown by `grow` pixels.
    RECT pixels(const AcDbExtents& box, int grow = 0)
    {
        const POINT a = pixel(box.minPoint()), b = pixel(box.maxPoint());
        return RECT{std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::max(a.x, b.x) + grow,
                    std::max(a.y, b.y) + grow};
    }
    // The entity given the groups of its record after the entity part, as a drawing holds them.
    AcDbEntity* fromGroups(AcDbEntity* e, const std::function<void(AcDbDxfFiler&)>& groups)
    {
        AcDbDxfFiler f(db());
        f.writeString(100, "AcDbEntity");
        f.writeString(8, "0");
        groups(f);
        EXPECT_EQ(e->dxfInFields(&f), Acad::eOk);
        return e;
    }
    // Draws the entity `make` makes alone in a new drawing, seen `viewHeight` drawing units high
    // around its extents: every bit of ink lies inside its extents' box, and the ink reaches both
    // ends.
    void expectDrawnInsideItsBox(const std::function<AcDbEntity*()>& make, double viewHeight)
    {
        run("NEW\n");
        const AcDbObjectId id = add(make());
        const AcDbExtents box = extentsOf(id);
        const AcGePoint3d mid((box.minPoint().x + box.maxPoint().x) / 2, (box.minPoint().y + box.maxPoint().y) / 2, 0);
        run("ZOOM W " + std::to_string(mid.x - viewHeight / 2) + "," + std::to_string(mid.y - viewHeight / 2) + " " +
            std::to_string(mid.x + viewHeight / 2) + "," + std::to_string(mid.y + viewHeight / 2) + "\n");
        const Picture pic = picture();
        const RECT inner = pixels(box);
        RECT around = pixels(box, 40), ink{};
        const int all = pic.inkIn(around, &ink);
        ASSERT_GT(all, 0) << "nothing drawn";
        EXPECT_EQ(pic.inkIn(pixels(box, 1)), all) << "ink outside the box: " << ink.left << "," << ink.top << " - "
                                                 << ink.right << "," << ink.bottom << " against " << inner.left << ","
                                                 << inner.top << " - " << inner.right << "," << inner.bottom;
        // The ink reaches both ends of the box (for a text, to within a fifth of a character).
        const double slack = (inner.right - inner.left) / 40.0 + 1;
        EXPECT_LE(ink.left, inner.left + slack);
        EXPECT_GE(ink.right, inner.right - slack);
    }
    AcDbExtents extentsOf(AcDbObjectId id)
    {
        AcDbEntity* e = nullptr;
        AcDbExtents ext;
        EXPECT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
        if (e) {
            e->getGeomExtents(ext);
            e->close();
        }
        return ext;
    }
};

// The ring block: a circle of radius 1 around (2, 0), away from the block's base point, so that
// a cross at the insertion point would be seen apart from it.
std::vector<AcDbEntity*> Ring()
{
    return {new AcDbCircle(AcGePoint3d(2, 0, 0), AcGeVector3d(0, 0, 1), 1.0)};
}

TEST_F(ViewDraw, AReferenceDrawsItsBlocksEntitiesWhereTheReferencePlacesThem)
{
    struct Case {
        const char* name;
        AcGePoint3d at;
        double sx, sy, rotation;
        AcGePoint3d base;
    };
    const Case cases[] = {
        {"as defined", {0, 0, 0}, 1, 1, 0, {0, 0, 0}},
        {"moved and scaled", {-3, 1, 0}, 2, 2, 0, {0, 0, 0}},
        {"turned a quarter", {1, -2, 0}, 1, 1, M_PI / 2, {0, 0, 0}},
        {"stretched", {-4, 0, 0}, 3, 0.5, 0, {0, 0, 0}},
        {"mirrored", {0, 0, 0}, -1, 1, 0, {0, 0, 0}},
        {"turned and scaled about a base point", {2, 2, 0}, 1.5, 1.5, M_PI / 6, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run("NEW\n");
        const AcDbObjectId ring = block("RING", Ring(), c.base);
        add(reference(ring, c.at, c.sx, c.sy, c.rotation));
        run("ZOOM W -10,-10 10,10\n");
        const Picture pic = picture();
        for (const AcGePoint3d& p : {AcGePoint3d(3, 0, 0), AcGePoint3d(2, 1, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(2, -1, 0)})
            EXPECT_TRUE(pic.inkNear(pixel(Placed(p, c.at, c.sx, c.sy, c.rotation, c.base))))
                << "circle point " << p.x << "," << p.y;
        EXPECT_FALSE(pic.inkNear(pixel(Placed(AcGePoint3d(2, 0, 0), c.at, c.sx, c.sy, c.rotation, c.base)), 2))
            << "the circle's centre";
        const POINT at = pixel(c.at);
        if (c.base.x == 0) {
            EXPECT_FALSE(pic.inkNear(at, 4)) << "no cross at the insertion point";
        }
    }
}

// Blocks inside blocks take both placements; a block that holds itself is drawn once over; a
// reference's attributes show as their text unless invisible, and the block's attribute
// definitions do not show.
TEST_F(ViewDraw, NestedBlocksAndAttributes)
{
    const AcDbObjectId ring = block("RING", Ring());
    AcDbAttributeDefinition* def = new AcDbAttributeDefinition(AcGePoint3d(-3, -5, 0), "DEFAULT", "HIDDEN", "?");
    def->setHeight(1.0);
    const AcDbObjectId outer = block("OUTER", {reference(ring, AcGePoint3d(4, 0, 0), 0.5, 0.5, M_PI / 2), def});
    const AcGePoint3d at(-5, 0, 0);
    referenceWithAttributes(outer, at, {{"D01-A", AcGePoint3d(-8, 3, 0), false}, {"SECRET", AcGePoint3d(-8, -5, 0), true}});
    // A block that inserts itself: its line is drawn, the drawing stops going in.
    AcDbObjectId self = block("SELF", {new AcDbLine(AcGePoint3d(0, -8, 0), AcGePoint3d(6, -8, 0))});
    add(reference(self, AcGePoint3d(0, 0, 0)), self);
    add(reference(self, AcGePoint3d(0, 0, 0)));
    run("ZOOM W -10,-10 10,10\n");
    const Picture pic = picture();

    // The ring inside OUTER: at (4, 0) turned a quarter and halved, then OUTER's placement.
    for (const AcGePoint3d& p : {AcGePoint3d(3, 0, 0), AcGePoint3d(2, 1, 0), AcGePoint3d(1, 0, 0)}) {
        const AcGePoint3d inOuter = Placed(p, AcGePoint3d(4, 0, 0), 0.5, 0.5, M_PI / 2);
        EXPECT_TRUE(pic.inkNear(pixel(Placed(inOuter, at, 1, 1, 0)))) << p.x << "," << p.y;
    }
    AcDbExtents visible, hidden;
    visible.addPoint(AcGePoint3d(-8, 3, 0));
    visible.addPoint(AcGePoint3d(-8 + 5 * 0.6, 4, 0));
    EXPECT_GT(pic.inkIn(pixels(visible)), 20) << "the visible attribute's text";
    hidden.addPoint(AcGePoint3d(-8, -5, 0));
    hidden.addPoint(AcGePoint3d(-8 + 6 * 0.6, -4, 0));
    EXPECT_EQ(pic.inkIn(pixels(hidden, 3)), 0) << "neither the invisible attribute nor the definition";
    EXPECT_TRUE(pic.inkNear(pixel(AcGePoint3d(3, -8, 0)))) << "the self-inserting block's line";
}

// A cross stands for a reference only when its block has nothing the view can draw.
TEST_F(ViewDraw, ACrossOnlyWhereTheBlockHasNothingToDraw)
{
    struct Case {
        const char* name;
        std::function<std::vector<AcDbEntity*>()> entities;
        bool cross;
    };
    const Case cases[] = {
        {"an empty block", [] { return std::vector<AcDbEntity*>{}; }, true},
        {"attribute definitions only",
         [] { return std::vector<AcDbEntity*>{new AcDbAttributeDefinition(AcGePoint3d(3, 3, 0), "X", "TAG", "?")}; },
         true},
        {"a line away from the base point",
         [] { return std::vector<AcDbEntity*>{new AcDbLine(AcGePoint3d(2, 2, 0), AcGePoint3d(4, 2, 0))}; }, false},
        {"a text away from the base point",
         [] { return std::vector<AcDbEntity*>{new AcDbText(AcGePoint3d(2, 2, 0), "A1", AcDbObjectId::kNull, 1.0)}; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run("NEW\n");
        add(reference(block("B", c.entities()), AcGePoint3d(0, 0, 0)));
        run("ZOOM W -10,-10 10,10\n");
        const Picture pic = picture();
        const POINT o = pixel(AcGePoint3d(0, 0, 0));
        const bool cross = pic.ink(o.x + 3, o.y + 3) && pic.ink(o.x - 3, o.y + 3) && pic.ink(o.x + 3, o.y - 3);
        EXPECT_EQ(cross, c.cross);
        if (!c.cross) {
            EXPECT_FALSE(pic.inkNear(o, 4));
        }
    }
}

// In paper space the view draws paper space: its references with their blocks, and nothing of
// model space.
TEST_F(ViewDraw, PaperSpaceReferencesAreDrawnWithTheirBlocks)
{
    const AcDbObjectId ring = block("RING", Ring());
    add(new AcDbLine(AcGePoint3d(-6, -6, 0), AcGePoint3d(-6, 6, 0)));
    resbuf tile;
    tile.restype = RTSHORT;
    tile.resval.rint = 0;
    ASSERT_EQ(acedSetVar("TILEMODE", &tile), RTNORM);
    ASSERT_EQ(db()->currentSpaceId(), db()->paperSpaceId());
    add(reference(ring, AcGePoint3d(1, 1, 0), 2, 2));
    run("ZOOM W -10,-10 10,10\n");
    const Picture pic = picture();
    EXPECT_TRUE(pic.inkNear(pixel(Placed(AcGePoint3d(3, 0, 0), AcGePoint3d(1, 1, 0), 2, 2, 0))));
    EXPECT_FALSE(pic.inkNear(pixel(AcGePoint3d(-6, 0, 0)), 2)) << "model space's line";
}

// A text fills the box its extents name (the box a label's frame is measured from): no ink
// outside it, and ink at both its ends, at any zoom, attachment and width factor, also where
// another drawing holds it mirrored (extrusion (0,0,-1), a label's lines running to the left).
TEST_F(ViewDraw, TextFillsTheBoxItsExtentsName)
{
    struct Case {
        const char* name;
        double viewHeight; // drawing units the view shows top to bottom
        std::function<AcDbEntity*()> make;
    };
    auto mtext = [](double height, AcDbMText::AttachmentPoint a, const char* contents) {
        return [=]() -> AcDbEntity* {
            AcDbMText* t = new AcDbMText();
            t->setLocation(AcGePoint3d(1, 1, 0));
            t->setTextHeight(height);
            t->setAttachment(a);
            t->setContents(contents);
            return t;
        };
    };
    // A single-line text of horizontal and vertical alignment h and v at (3, -2), its position
    // given far off.
    auto aligned = [this](int h, int v) {
        return [=, this]() -> AcDbEntity* {
            return fromGroups(new AcDbText(), [=](AcDbDxfFiler& f) {
                f.writeString(100, "AcDbText");
                f.writePoint3d(10, AcGePoint3d(-40, 30, 0));
                f.writeDouble(40, 1.0);
                f.writeString(1, "ALIGNED 12");
                f.writeInt16(72, static_cast<int16_t>(h));
                f.writePoint3d(11, AcGePoint3d(3, -2, 0));
                f.writeString(100, "AcDbText");
                f.writeInt16(73, static_cast<int16_t>(v));
            });
        };
    };
    const Case cases[] = {
        {"a label, middle centre", 20, mtext(1.0, AcDbMText::kMiddleCenter, "01 10 00.A1")},
        {"a label seen from far", 120, mtext(1.0, AcDbMText::kMiddleCenter, "01 10 00.A1")},
        {"a label seen from near", 6, mtext(1.0, AcDbMText::kMiddleCenter, "03 10 00")},
        {"top left, two lines", 20, mtext(0.8, AcDbMText::kTopLeft, "DOOR D01\\PHM FRAME")},
        {"bottom right", 20, mtext(1.2, AcDbMText::kBottomRight, "0123456789")},
        {"a single-line text", 20, [] { return new AcDbText(AcGePoint3d(-5, 2, 0), "W1 WIDTH 900", AcDbObjectId::kNull, 1.0); }},
        {"a narrowed text", 20,
         [] {
             AcDbText* t = new AcDbText(AcGePoint3d(-5, 2, 0), "NARROW 0.7", AcDbObjectId::kNull, 1.5);
             t->setWidthFactor(0.7);
             return t;
         }},
        {"a mirrored label", 20,
         [this] {
             return fromGroups(new AcDbMText(), [](AcDbDxfFiler& f) {
                 f.writeString(100, "AcDbMText");
                 f.writePoint3d(10, AcGePoint3d(6, -6, 0));
                 f.writeDouble(40, 1.0);
                 f.writeInt16(71, AcDbMText::kTopLeft);
                 f.writeString(1, "01 10 00.A1");
                 f.writeVector3d(210, AcGeVector3d(0, 0, -1));
                 f.writeVector3d(11, AcGeVector3d(-1, 0, 0));
             });
         }},
        {"a mirrored single-line text", 20,
         [this] {
             return fromGroups(new AcDbText(), [](AcDbDxfFiler& f) {
                 f.writeString(100, "AcDbText");
                 f.writePoint3d(10, AcGePoint3d(2, -4, 0));
                 f.writeDouble(40, 1.0);
                 f.writeString(1, "W1 WIDTH 900");
                 f.writeVector3d(210, AcGeVector3d(0, 0, -1));
             });
         }},
        // Texts placed by their alignment point (its position is where a writer left it, away).
        {"a text centred on its alignment point", 20, aligned(1, 0)},
        {"a text right of its alignment point, top", 20, aligned(2, 3)},
        {"a text in the middle of its alignment point", 20, aligned(4, 0)},
        {"a text left of its alignment point, middle", 20, aligned(0, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectDrawnInsideItsBox(c.make, c.viewHeight);
    }
}

// Curves and references another drawing holds mirrored (extrusion (0,0,-1): their points in
// object coordinates whose x axis is the world's -x) are drawn where their extents are.
TEST_F(ViewDraw, MirroredCurvesAndReferencesAreDrawnWhereTheyStand)
{
    struct Case {
        const char* name;
        std::function<AcDbEntity*()> make;
    };
    const Case cases[] = {
        {"a circle",
         [this] {
             return fromGroups(new AcDbCircle(), [](AcDbDxfFiler& f) {
                 f.writeString(100, "AcDbCircle");
                 f.writePoint3d(10, AcGePoint3d(5, 2, 0));
                 f.writeDouble(40, 1.0);
                 f.writeVector3d(210, AcGeVector3d(0, 0, -1));
             });
         }},
        {"a polyline with an arc",
         [this] {
             return fromGroups(new AcDbPolyline(), [](AcDbDxfFiler& f) {
                 f.writeString(100, "AcDbPolyline");
                 f.writeInt32(90, 3);
                 f.writeInt16(70, 0);
                 f.writePoint2d(10, AcGePoint2d(1, 5));
                 f.writeDouble(42, 0.5);
                 f.writePoint2d(10, AcGePoint2d(4, 5));
                 f.writePoint2d(10, AcGePoint2d(4, 7));
                 f.writeVector3d(210, AcGeVector3d(0, 0, -1));
             });
         }},
        {"a reference", [this] {
             block("RING", Ring());
             return fromGroups(new AcDbBlockReference(), [](AcDbDxfFiler& f) {
                 f.writeString(100, "AcDbBlockReference");
                 f.writeString(2, "RING");
                 f.writePoint3d(10, AcGePoint3d(-6, -6, 0));
                 f.writeDouble(50, 90.0);
                 f.writeVector3d(210, AcGeVector3d(0, 0, -1));
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectDrawnInsideItsBox(c.make, 20);
    }
}

// A table's texts stay inside their cells: a text too wide for its cell is made smaller, and
// nothing is drawn outside the table's grid, whatever the zoom.
TEST_F(ViewDraw, TableTextStaysInsideItsCells)
{
    for (double viewHeight : {8.0, 30.0, 200.0}) {
        SCOPED_TRACE(viewHeight);
        run("NEW\n");
        AcDbTable* t = new AcDbTable();
        t->setNumRows(2);
        t->setNumColumns(2);
        t->setPosition(AcGePoint3d(0, 0, 0));
        t->setColumnWidth(0, 4.0);
        t->setColumnWidth(1, 2.0);
        t->setRowHeight(1.0);
        t->setTextHeight(0.5, AcDb::kAllRows);
        t->setTextString(0, 0, "Mark");
        t->setTextString(0, 1, "A very long door description");
        t->setTextString(1, 0, "D01");
        t->setTextString(1, 1, "Oak");
        const AcDbObjectId id = add(t);
        const AcDbExtents box = extentsOf(id);
        run("ZOOM W " + std::to_string(3 - viewHeight / 2) + "," + std::to_string(-1 - viewHeight / 2) + " " +
            std::to_string(3 + viewHeight / 2) + "," + std::to_string(-1 + viewHeight / 2) + "\n");
        const Picture pic = picture();
        const int all = pic.inkIn(RECT{0, 0, pic.width - 1, pic.height - 1});
        EXPECT_EQ(pic.inkIn(pixels(box, 1)), all) << "ink outside the table";
        if (viewHeight <= 30) {
            // The long text, fitted: ink inside its cell's interior, off the grid lines.
            AcDbExtents cell;
            cell.addPoint(AcGePoint3d(4.15, -0.1, 0));
            cell.addPoint(AcGePoint3d(5.85, -0.9, 0));
            EXPECT_GT(pic.inkIn(pixels(cell)), 10);
        }
    }
}

// ZOOM E takes in every entity, tables among them, in the view window and in PNGOUT's picture.
TEST_F(ViewDraw, ZoomExtentsTakesInTables)
{
    add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
    AcDbTable* t = new AcDbTable();
    t->setNumRows(3);
    t->setNumColumns(2);
    t->setPosition(AcGePoint3d(60, 30, 0));
    t->setColumnWidth(15.0);
    t->setRowHeight(2.0);
    t->setTextString(0, 0, "KEYNOTES");
    add(t);
    run("ZOOM E\n");
    const AcGePoint3d corners[] = {{0, 0, 0}, {60, 30, 0}, {90, 24, 0}};
    for (const AcGePoint3d& p : corners) {
        const POINT q = pixel(p);
        EXPECT_TRUE(q.x >= 0 && q.x < 1024 && q.y >= 0 && q.y < 768) << p.x << "," << p.y << " in the picture";
    }
    CWnd* view = acedGetAcadDwgView();
    ASSERT_NE(view, nullptr);
    RECT r;
    view->GetClientRect(&r);
    for (const AcGePoint3d& p : corners) {
        double at[3] = {p.x, p.y, 0};
        const POINT q = vt::host::ViewPointOf(*vt::host::CurrentImpl(), acDocManager->curDocument(), at);
        EXPECT_TRUE(q.x >= r.left && q.x < r.right && q.y >= r.top && q.y < r.bottom) << p.x << "," << p.y << " in the view";
    }
    const Picture pic = picture();
    EXPECT_TRUE(pic.inkNear(pixel(AcGePoint3d(90, 27, 0)), 2)) << "the table's right edge";
}

} // namespace

// Every kind of a drawing another program wrote (ezdxf, R2000: arcs, points, solids, traces, 3D
// faces, splines, helices, hatches, multi-polygons, dimensions of every type, old-style
// polylines, meshes, multi-lines, multi-leaders, images, wipeouts, construction lines and rays,
// plain and turned over) is drawn where that library has its geometry: each entity seen alone,
// filling the view, has ink at every point the library gives on it.
TEST_F(ViewDraw, EveryKindIsDrawnWhereTheReferenceHasItsGeometry)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::string script = "/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_geometry.py") + "' ";
    const std::string folder = tmp.file("drawings");
    const std::string made = vt::testing::ShellOutput(script + "make '" + folder + "' R2000 2>&1");
    const std::string path = folder + "/R2000.dwg";
    ASSERT_TRUE(std::filesystem::exists(path)) << made;
    std::istringstream samples(vt::testing::ShellOutput(script + "samples '" + path + "'"));
    std::string said = run("OPEN " + path + "\n");
    ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
    std::set<std::string> kinds;
    for (std::string line; std::getline(samples, line);) {
        std::istringstream in(line);
        std::string handle, kind;
        in >> handle >> kind;
        std::vector<AcGePoint3d> points;
        AcDbExtents box;
        for (double x, y; in >> x >> y;) {
            points.emplace_back(x, y, 0);
            box.addPoint(points.back());
        }
        SCOPED_TRACE(kind + " " + handle);
        ASSERT_FALSE(points.empty());
        kinds.insert(kind);
        const AcGePoint3d& a = box.minPoint();
        const AcGePoint3d& b = box.maxPoint();
        const double half = std::max({b.x - a.x, b.y - a.y, 1.0}) * 0.6;
        const double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
        run("ZOOM W " + std::to_string(cx - half) + "," + std::to_string(cy - half) + " " + std::to_string(cx + half) +
            "," + std::to_string(cy + half) + "\n");
        const Picture pic = picture();
        for (const AcGePoint3d& p : points)
            EXPECT_TRUE(pic.inkNear(pixel(p), 2)) << "no ink at " << p.x << "," << p.y;
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"3DFACE", "ARC", "ARC_DIMENSION", "CIRCLE", "DIMENSION", "ELLIPSE", "HATCH",
                                            "HELIX", "IMAGE", "LEADER", "LINE", "LWPOLYLINE", "MESH", "MLINE", "MPOLYGON",
                                            "MULTILEADER", "POINT", "POLYLINE", "RAY", "SOLID", "SPLINE", "TRACE", "WIPEOUT",
                                            "XLINE"}));
}

// ViewDraw.cpp: the drawing of a document's current space with the GDI layer: lines, circles,
// ellipses, polylines with their arcs, leaders, texts, multi-line texts, tables and block
// references with their block's entities and their attributes; the kinds the model does not
// hold (arcs, points, solids and faces, splines, hatches, dimensions, old-style polylines,
// images and wipeouts, construction lines cut to the view ...) as the outline their groups give
// (platform/arx/EntityGeometry.h).
//
// Text is drawn with the measure the drawing database gives its extents: each character takes
// a cell 0.6 of the text height wide (times the width factor) and the text height high. The
// glyphs come from a fixed-pitch face sized so that a glyph fills its cell, and each glyph is
// placed at its own cell, so that a text fills the box its extents name and no more (a frame
// measured from that box surrounds the text as it is seen). Glyphs stay upright: a turned text
// has its characters placed along its turned base line.
#include "platform/host/AcadFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbProxyObject.h"
#include "platform/arx/EntityGeometry.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/HostImpl.h"

namespace vt::host {

namespace {

const COLORREF kBackground = RGB(33, 40, 48);
const COLORREF kInk = RGB(255, 255, 255);
// Advance of one glyph of the fixed-pitch face, per pixel of its em size.
const double kGlyphAdvance = 0.602;
// Smaller than this (em pixels) a text is shown as a line along its base line.
const double kSmallestGlyph = 3.0;
// Larger glyphs are not made: a view zoomed that far into a text shows part of one glyph.
const double kLargestGlyph = 2000.0;
// How deep block references may nest inside one another before the drawing stops going in.
const size_t kMaxNesting = 64;

struct PixelPoint {
    double x, y;
};

// One paint of a view: the map from drawing to pixels, the transformation of the block being
// drawn, the fonts made for it and the blocks being drawn (to stop at a block inside itself).
class Painter {
public:
    Painter(HDC dc, const RECT& area, double cx, double cy, double scale)
        : m_dc(dc), m_area(area), m_cx(cx), m_cy(cy), m_scale(scale)
    {
    }
    ~Painter()
    {
        SelectObject(m_dc, GetStockObject(DEFAULT_GUI_FONT));
        for (auto& f : m_fonts) DeleteObject(f.second);
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Draws one entity; false when it has nothing this view can draw.
    bool entity(AcDbEntity* e);

private:
    PixelPoint pixel(const AcGePoint3d& p) const
    {
        const AcGePoint3d w = m_xform * p;
        return PixelPoint{(m_area.left + m_area.right) / 2.0 + (w.x - m_cx) * m_scale,
                          (m_area.top + m_area.bottom) / 2.0 - (w.y - m_cy) * m_scale};
    }
    // A drawing vector (in the current block's coordinates) in pixels, y downwards.
    PixelPoint pixelVector(const AcGeVector3d& v) const
    {
        const AcGeVector3d w = m_xform * v;
        return PixelPoint{w.x * m_scale, -w.y * m_scale};
    }
    void line(PixelPoint a, PixelPoint b);
    void path(const std::vector<AcGePoint3d>& points);
    void circle(AcDbCircle* c);
    void ellipse(AcDbEllipse* e);
    void polyline(AcDbPolyline* pl);
    // One line of text: `origin` the left end of its base line, `direction` the unit vector of
    // the base line and `up` its normal, both in the current block's coordinates.
    void textLine(const std::string& text, const AcGePoint3d& origin, const AcGeVector3d& direction,
                  const AcGeVector3d& up, double height, double widthFactor);
    void text(AcDbText* t);
    void mtext(AcDbMText* t);
    void table(AcDbTable* t);
    bool blockReference(AcDbBlockReference* br);
    // Draws the entities of a block placed by `place` (in the current block's coordinates);
    // whether any was drawn.
    bool block(AcDbObjectId block, const AcGeMatrix3d& place);
    // A kind the model does not hold, drawn from its groups' outline.
    bool kept(AcDbProxyEntity* e);
    // A line through `from` along `direction` (both ways, or from `from` on), cut to the view.
    void endless(const AcGePoint3d& from, const AcGeVector3d& direction, bool bothWays);
    void cross(const AcGePoint3d& at);
    void dot(const AcGePoint3d& at);
    HFONT font(int em);
    bool visible(double left, double top, double right, double bottom) const
    {
        return right >= m_area.left && left <= m_area.right && bottom >= m_area.top && top <= m_area.bottom;
    }

    HDC m_dc;
    RECT m_area;
    double m_cx, m_cy, m_scale;
    AcGeMatrix3d m_xform;
    std::map<int, HFONT> m_fonts;
    std::vector<AcDbObjectId> m_blocks;
};

LONG Round(double v)
{
    return static_cast<LONG>(std::lround(v));
}

// Cuts the segment to the rectangle (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(PixelPoint& a, PixelPoint& b, double x0, double y0, double x1, double y1)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    const PixelPoint start = a;
    a = PixelPoint{start.x + t0 * dx, start.y + t0 * dy};
    b = PixelPoint{start.x + t1 * dx, start.y + t1 * dy};
    return true;
}

void Painter::line(PixelPoint a, PixelPoint b)
{
    // Only the part near the view is drawn: far-off points do not fit the device coordinates.
    const double margin = 4;
    if (!ClipSegment(a, b, m_area.left - margin, m_area.top - margin, m_area.right + margin, m_area.bottom + margin))
        return;
    MoveToEx(m_dc, Round(a.x), Round(a.y), nullptr);
    LineTo(m_dc, Round(b.x), Round(b.y));
    SetPixelV(m_dc, Round(b.x), Round(b.y), kInk);
}

void Painter::path(const std::vector<AcGePoint3d>& points)
{
    for (size_t i = 1; i < points.size(); ++i) line(pixel(points[i - 1]), pixel(points[i]));
}

// Steps for a curve of the given size in pixels: about one per 4 pixels, at least 16.
int CurveSteps(double pixels, double span)
{
    const double n = std::ceil(std::fabs(span) / (2 * M_PI) * std::clamp(pixels * 2 * M_PI / 4, 16.0, 720.0));
    return std::max(2, static_cast<int>(n));
}

double PixelLength(PixelPoint v)
{
    return std::hypot(v.x, v.y);
}

void Painter::circle(AcDbCircle* c)
{
    const AcGeVector3d n = c->normal().isZeroLength() ? AcGeVector3d::kZAxis : c->normal().normal();
    // Two axes of the circle's plane (for the usual normal, the drawing's x and y).
    AcGeVector3d u = std::fabs(n.z) > 0.999 ? AcGeVector3d(1, 0, 0) : AcGeVector3d::kZAxis.crossProduct(n).normal();
    AcGeVector3d v = n.crossProduct(u);
    u = u * c->radius();
    v = v * c->radius();
    const double size = std::max(PixelLength(pixelVector(u)), PixelLength(pixelVector(v)));
    const int steps = CurveSteps(size, 2 * M_PI);
    std::vector<AcGePoint3d> points;
    for (int i = 0; i <= steps; ++i) {
        const double a = 2 * M_PI * i / steps;
        points.push_back(c->vtWorldCenter() + u * std::cos(a) + v * std::sin(a));
    }
    path(points);
}

void Painter::ellipse(AcDbEllipse* e)
{
    const AcGeVector3d a = e->majorAxis(), b = e->minorAxis();
    double span = e->endAngle() - e->startAngle();
    while (span <= 0) span += 2 * M_PI;
    span = std::min(span, 2 * M_PI);
    const int steps = CurveSteps(PixelLength(pixelVector(a)), span);
    std::vector<AcGePoint3d> points;
    for (int i = 0; i <= steps; ++i) {
        const double t = e->startAngle() + span * i / steps;
        points.push_back(e->center() + a * std::cos(t) + b * std::sin(t));
    }
    path(points);
}

// The arcs are found in the polyline's own plane; every point is drawn in world coordinates.
void Painter::polyline(AcDbPolyline* pl)
{
    const unsigned int n = pl->numVerts();
    if (n < 2) return;
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(pl->normal());
    const unsigned int segments = pl->isClosed() ? n : n - 1;
    std::vector<AcGePoint3d> points;
    for (unsigned int i = 0; i < segments; ++i) {
        AcGePoint2d p0, p1;
        double bulge = 0;
        pl->getPointAt(i, p0);
        pl->getPointAt((i + 1) % n, p1);
        pl->getBulgeAt(i, bulge);
        const AcGePoint3d a(p0.x, p0.y, pl->elevation()), b(p1.x, p1.y, pl->elevation());
        if (points.empty()) points.push_back(a);
        const double chord = a.distanceTo(b);
        if (bulge == 0 || chord == 0) {
            points.push_back(b);
            continue;
        }
        // The arc to the next vertex: included angle 4 atan(bulge), turning left for a positive
        // bulge; its centre lies on the chord's normal.
        const double theta = 4 * std::atan(bulge);
        const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
        const AcGeVector3d d = (b - a) / chord;
        const AcGeVector3d left(-d.y, d.x, 0);
        const double h = r * std::cos(theta / 2); // from the chord's middle to the centre
        const AcGePoint3d mid = a + (b - a) / 2;
        const AcGePoint3d centre = mid + left * (bulge > 0 ? h : -h);
        const double start = std::atan2(a.y - centre.y, a.x - centre.x);
        const int steps = CurveSteps(PixelLength(pixelVector(AcGeVector3d(r, 0, 0))), theta);
        for (int k = 1; k <= steps; ++k) {
            const double t = start + theta * k / steps;
            points.push_back(AcGePoint3d(centre.x + r * std::cos(t), centre.y + r * std::sin(t), a.z));
        }
    }
    for (AcGePoint3d& p : points) p = toWorld * p;
    path(points);
}

HFONT Painter::font(int em)
{
    auto it = m_fonts.find(em);
    if (it != m_fonts.end()) return it->second;
    LOGFONT lf;
    lf.lfHeight = -em;
    std::strncpy(lf.lfFaceName, "Courier New", LF_FACESIZE - 1);
    HFONT f = CreateFontIndirect(&lf);
    m_fonts[em] = f;
    return f;
}

// The UTF-8 code points of a text, one string each.
std::vector<std::string> Characters(const std::string& text)
{
    std::vector<std::string> out;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80 || out.empty())
            out.emplace_back(1, static_cast<char>(c));
        else
            out.back() += static_cast<char>(c);
    }
    return out;
}

void Painter::textLine(const std::string& text, const AcGePoint3d& origin, const AcGeVector3d& direction,
                       const AcGeVector3d& up, double height, double widthFactor)
{
    const std::vector<std::string> chars = Characters(text);
    if (chars.empty() || height <= 0) return;
    const double n = static_cast<double>(chars.size());
    const PixelPoint o = pixel(origin);
    const PixelPoint adv = pixelVector(direction * vt::arx::TextWidth("x", height, widthFactor));
    const PixelPoint rise = pixelVector(up * height);
    const double xs[4] = {o.x, o.x + adv.x * n, o.x + rise.x, o.x + adv.x * n + rise.x};
    const double ys[4] = {o.y, o.y + adv.y * n, o.y + rise.y, o.y + adv.y * n + rise.y};
    if (!visible(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                 *std::max_element(ys, ys + 4)))
        return;
    const double em = std::min(PixelLength(rise), PixelLength(adv) / kGlyphAdvance);
    if (em < kSmallestGlyph) {
        line(PixelPoint{o.x + rise.x / 2, o.y + rise.y / 2}, PixelPoint{xs[3] - rise.x / 2, ys[3] - rise.y / 2});
        return;
    }
    const HGDIOBJ oldFont = SelectObject(m_dc, font(Round(std::min(em, kLargestGlyph))));
    const UINT oldAlign = SetTextAlign(m_dc, TA_BASELINE | TA_CENTER);
    for (size_t i = 0; i < chars.size(); ++i) {
        // Each glyph centred on its own cell's base line.
        const double k = static_cast<double>(i) + 0.5;
        const PixelPoint at{o.x + adv.x * k, o.y + adv.y * k};
        if (chars[i] == " " || !visible(at.x - em, at.y - em, at.x + em, at.y + em)) continue;
        TextOut(m_dc, Round(at.x), Round(at.y), chars[i].c_str(), static_cast<int>(chars[i].size()));
    }
    SetTextAlign(m_dc, oldAlign);
    SelectObject(m_dc, oldFont);
}

// A text's position and its line's direction are in the object coordinates of its extrusion. A
// text aligned other than left on its base line stands by its alignment point: centred, right,
// middle, or up from the point by half or all of its height; an aligned or fitted text runs from
// its position to its alignment point.
void Painter::text(AcDbText* t)
{
    double r = t->rotation(), widthFactor = t->widthFactor();
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(t->normal());
    std::string shown = t->textStringConst();
    // An attribute definition outside a block shows its tag, as there is no value yet.
    if (AcDbAttributeDefinition* def = AcDbAttributeDefinition::cast(t)) shown = def->tagConst();
    AcGePoint3d origin = t->position();
    const int h = t->vtHorizontalMode(), v = t->vtVerticalMode();
    if (t->vtHasAlignmentPoint() && (h != 0 || v != 0)) {
        const AcGePoint3d align = t->alignmentPoint();
        const double along = std::hypot(align.x - origin.x, align.y - origin.y);
        const double natural = vt::arx::TextWidth(shown, t->height(), 1.0);
        if ((h == 3 || h == 5) && along > 0 && natural > 0) {
            r = std::atan2(align.y - origin.y, align.x - origin.x);
            widthFactor = along / natural;
        } else {
            const double w = vt::arx::TextWidth(shown, t->height(), widthFactor);
            double x0 = 0, y0 = 0;
            if (h == 1 || h == 4) x0 = -w / 2;
            else if (h == 2) x0 = -w;
            if (h == 4 || v == 2) y0 = -t->height() / 2;
            else if (v == 3) y0 = -t->height();
            origin = align + AcGeVector3d(std::cos(r), std::sin(r), 0) * x0 + AcGeVector3d(-std::sin(r), std::cos(r), 0) * y0;
        }
    }
    const AcGeVector3d direction = toWorld * AcGeVector3d(std::cos(r), std::sin(r), 0);
    const AcGeVector3d up = toWorld * AcGeVector3d(-std::sin(r), std::cos(r), 0);
    textLine(shown, toWorld * origin, direction, up, t->height(), widthFactor);
}

// The lines of a multi-line text, each placed in the text's box as its attachment says: the
// box's corner or middle at the location, the lines 5/3 of the height apart, each line to the
// left, middle or right of the box.
void Painter::mtext(AcDbMText* t)
{
    const std::vector<std::string> lines = vt::arx::MTextLines(t->contentsConst());
    const double h = t->textHeight(), w = t->actualWidth(), boxHeight = t->actualHeight();
    const int a = static_cast<int>(t->attachment()) - 1;
    const double left = -(a % 3) * w / 2.0, top = (a / 3) * boxHeight / 2.0;
    // Along its direction, and up across it as seen along its normal (world coordinates).
    const AcGeVector3d direction = t->direction();
    const AcGeVector3d up = (t->normal().isZeroLength() ? AcGeVector3d::kZAxis : t->normal().normal()).crossProduct(direction).normal();
    for (size_t k = 0; k < lines.size(); ++k) {
        const double lineWidth = vt::arx::TextWidth(lines[k], h);
        const double x = left + (a % 3) * (w - lineWidth) / 2.0;
        const double y = top - h - static_cast<double>(k) * h * 5.0 / 3.0;
        textLine(lines[k], t->location() + direction * x + up * y, direction, up, h, 1.0);
    }
}

// A table: its grid (no line inside a merged range) and each cell's text in the middle of its
// cell, coloured as the cell says (1 red, 2 yellow, anything else white), laid out along the
// table's direction. A text too large for its cell is made smaller until it fits, and (in a table
// along the world's x axis) nothing of it is drawn outside the cell.
void Painter::table(AcDbTable* t)
{
    const int rows = static_cast<int>(t->numRows()), cols = static_cast<int>(t->numColumns());
    const AcGePoint3d at = t->position();
    const AcGeVector3d along = t->direction(), up(-along.y, along.x, 0);
    // Cells' corners as offsets along the rows (x) and up (y) from the table's corner.
    std::vector<double> x(1, 0.0), y(1, 0.0);
    for (int c = 0; c < cols; ++c) x.push_back(x.back() + t->columnWidth(c));
    for (int r = 0; r < rows; ++r) y.push_back(y.back() - t->rowHeight(r));
    auto world = [&](double px, double py) { return at + along * px + up * py; };
    auto pt = [&](double px, double py) { return pixel(world(px, py)); };
    line(pt(x.front(), y.front()), pt(x.back(), y.front()));
    line(pt(x.front(), y.front()), pt(x.front(), y.back()));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            int r0 = r, r1 = r, c0 = c, c1 = c;
            t->isMergedCell(r, c, &r0, &r1, &c0, &c1);
            if (c == c1) line(pt(x[c + 1], y[r]), pt(x[c + 1], y[r + 1]));
            if (r == r1) line(pt(x[c], y[r + 1]), pt(x[c + 1], y[r + 1]));
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            int r0 = r, r1 = r, c0 = c, c1 = c;
            t->isMergedCell(r, c, &r0, &r1, &c0, &c1);
            if (r != r0 || c != c0) continue;
            const char* text = t->textStringConst(r, c);
            if (!text || !*text) continue;
            const double width = x[c1 + 1] - x[c0], height = y[r0] - y[r1 + 1];
            const std::vector<std::string> lines = vt::arx::MTextLines(text);
            double h = t->textHeight(r, c);
            if (width <= 0 || height <= 0 || h <= 0) continue;
            double textWidth = 0;
            for (const std::string& l : lines) textWidth = std::max(textWidth, vt::arx::TextWidth(l, h));
            const double lineStep = h * 5.0 / 3.0;
            const double textHeight = h + static_cast<double>(lines.size() - 1) * lineStep;
            const double margin = std::min(0.3 * h, 0.1 * std::min(width, height));
            const double fit = std::min({1.0, textWidth > 0 ? (width - 2 * margin) / textWidth : 1.0,
                                         (height - 2 * margin) / textHeight});
            if (fit <= 0) continue;
            h *= fit;
            const PixelPoint a = pt(x[c0], y[r0]), b = pt(x[c1 + 1], y[r1 + 1]);
            const int saved = SaveDC(m_dc);
            if (along.isEqualTo(AcGeVector3d::kXAxis, 0))
                IntersectClipRect(m_dc, Round(std::min(a.x, b.x)), Round(std::min(a.y, b.y)), Round(std::max(a.x, b.x)),
                                  Round(std::max(a.y, b.y)));
            const AcCmColor colour = t->contentColor(r, c);
            SetTextColor(m_dc, colour.colorIndex() == 1 ? RGB(255, 64, 64)
                               : colour.colorIndex() == 2 ? RGB(255, 255, 0) : kInk);
            const double midX = (x[c0] + x[c1 + 1]) / 2, midY = (y[r0] + y[r1 + 1]) / 2;
            for (size_t k = 0; k < lines.size(); ++k) {
                const double lineY = midY + fit * textHeight / 2 - h - static_cast<double>(k) * h * 5.0 / 3.0;
                const double lineX = midX - vt::arx::TextWidth(lines[k], h) / 2;
                textLine(lines[k], world(lineX, lineY), along, up, h, 1.0);
            }
            SetTextColor(m_dc, kInk);
            RestoreDC(m_dc, saved);
        }
}

void Painter::cross(const AcGePoint3d& at)
{
    const PixelPoint p = pixel(at);
    line(PixelPoint{p.x - 4, p.y - 4}, PixelPoint{p.x + 4, p.y + 4});
    line(PixelPoint{p.x - 4, p.y + 4}, PixelPoint{p.x + 4, p.y - 4});
}

// A block reference: its block's entities placed by the reference (position, scale, rotation,
// the block's base point), references inside the block in turn, and the reference's visible
// attributes as their text. A block with nothing to draw shows a cross at the insertion point.
bool Painter::block(AcDbObjectId blockId, const AcGeMatrix3d& place)
{
    bool drawn = false;
    AcDbBlockTableRecord* record = nullptr;
    if (m_blocks.size() >= kMaxNesting || std::find(m_blocks.begin(), m_blocks.end(), blockId) != m_blocks.end() ||
        acdbOpenObject(record, blockId, AcDb::kForRead) != Acad::eOk)
        return false;
    const std::vector<AcDbObjectId> ids = record->vtEntities();
    record->close();
    const AcGeMatrix3d outer = m_xform;
    m_xform = outer * place;
    m_blocks.push_back(blockId);
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* e = nullptr;
        if (!id.isValid() || id.isErased() || acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
        // Attribute definitions show through the references' attributes.
        if (!AcDbAttributeDefinition::cast(e)) drawn = entity(e) || drawn;
        e->close();
    }
    m_blocks.pop_back();
    m_xform = outer;
    return drawn;
}

bool Painter::blockReference(AcDbBlockReference* br)
{
    bool drawn = block(br->blockTableRecord(), br->blockTransform());
    // The attributes are placed in the coordinates the reference itself is in.
    for (const AcDbObjectId& id : br->vtAttributes()) {
        AcDbAttribute* att = nullptr;
        if (!id.isValid() || id.isErased() || acdbOpenObject(att, id, AcDb::kForRead) != Acad::eOk) continue;
        if (!att->isInvisible() && *att->textStringConst()) {
            text(att);
            drawn = true;
        }
        att->close();
    }
    if (!drawn) cross(AcGeMatrix3d::planeToWorld(br->normal()) * br->position());
    return drawn;
}

void Painter::dot(const AcGePoint3d& at)
{
    const PixelPoint p = pixel(at);
    if (!visible(p.x, p.y, p.x, p.y)) return;
    const LONG x = Round(p.x), y = Round(p.y);
    for (LONG d = -1; d <= 1; ++d) {
        SetPixelV(m_dc, x + d, y, kInk);
        SetPixelV(m_dc, x, y + d, kInk);
    }
}

void Painter::endless(const AcGePoint3d& from, const AcGeVector3d& direction, bool bothWays)
{
    const PixelPoint a = pixel(from), b = pixel(from + direction);
    const double len = PixelLength(PixelPoint{b.x - a.x, b.y - a.y});
    if (len == 0) return;
    const PixelPoint d{(b.x - a.x) / len, (b.y - a.y) / len};
    // Far enough to pass beyond every side of the view from wherever the line starts.
    const double cx = (m_area.left + m_area.right) / 2.0, cy = (m_area.top + m_area.bottom) / 2.0;
    const double reach = std::hypot(a.x - cx, a.y - cy) + std::hypot(m_area.right - m_area.left, m_area.bottom - m_area.top);
    const PixelPoint start = bothWays ? PixelPoint{a.x - d.x * reach, a.y - d.y * reach} : a;
    line(start, PixelPoint{a.x + d.x * reach, a.y + d.y * reach});
}

bool Painter::kept(AcDbProxyEntity* e)
{
    const vt::arx::Outline o = vt::arx::OutlineOfKept(*e);
    for (const auto& p : o.paths) path(p);
    for (const auto& l : o.endless) endless(l.from, l.direction, l.bothWays);
    for (const AcGePoint3d& p : o.marks) dot(p);
    bool drawn = !o.paths.empty() || !o.endless.empty() || !o.marks.empty();
    if (o.block.isValid()) drawn = block(o.block, AcGeMatrix3d::translation(o.blockOffset)) || drawn;
    return drawn;
}

bool Painter::entity(AcDbEntity* e)
{
    if (AcDbLine* l = AcDbLine::cast(e)) {
        line(pixel(l->startPoint()), pixel(l->endPoint()));
    } else if (AcDbCircle* c = AcDbCircle::cast(e)) {
        circle(c);
    } else if (AcDbEllipse* el = AcDbEllipse::cast(e)) {
        ellipse(el);
    } else if (AcDbPolyline* pl = AcDbPolyline::cast(e)) {
        polyline(pl);
    } else if (AcDbLeader* ld = AcDbLeader::cast(e)) {
        std::vector<AcGePoint3d> points;
        for (int i = 0; i < ld->numVertices(); ++i) points.push_back(ld->vertexAt(i));
        path(points);
    } else if (AcDbAttribute* att = AcDbAttribute::cast(e)) {
        if (att->isInvisible()) return false;
        text(att);
    } else if (AcDbText* t = AcDbText::cast(e)) {
        text(t);
    } else if (AcDbMText* mt = AcDbMText::cast(e)) {
        mtext(mt);
    } else if (AcDbTable* t = AcDbTable::cast(e)) {
        table(t);
    } else if (AcDbBlockReference* br = AcDbBlockReference::cast(e)) {
        return blockReference(br);
    } else if (AcDbProxyEntity* p = AcDbProxyEntity::cast(e); p && vt::arx::IsDescribedKind(p->originalDxfName())) {
        return kept(p);
    } else {
        // Anything else (the add-ons' own objects): a cross at its extents' centre.
        AcDbExtents ext;
        if (e->getGeomExtents(ext) != Acad::eOk) return false;
        cross(AcGePoint3d((ext.minPoint().x + ext.maxPoint().x) / 2, (ext.minPoint().y + ext.maxPoint().y) / 2, 0));
        return false;
    }
    return true;
}

} // namespace

void DrawView(HDC dc, const RECT& area, AcApDocument* doc, const double center[3], double size)
{
    HBRUSH back = CreateSolidBrush(kBackground);
    FillRect(dc, &area, back);
    DeleteObject(back);
    if (!doc) return;
    const int height = area.bottom - area.top;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    HPEN pen = CreatePen(PS_SOLID, 1, kInk);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, kInk);
    SetBkMode(dc, TRANSPARENT);
    {
        Painter painter(dc, area, center[0], center[1], height / (size > 0 ? size : 1));
        for (const AcDbObjectId& id : CurrentSpaceEntities(doc)) {
            AcDbEntity* e = nullptr;
            if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
            painter.entity(e);
            e->close();
        }
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    RestoreDC(dc, saved);
}

} // namespace vt::host

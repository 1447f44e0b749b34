// AcDbEntity.h: the drawing entity (layer, colour, line type, extents), colours and extents.
//
// Extents are the axis-aligned box of the entity's geometry in world coordinates. Text is
// measured by one fixed model, the same everywhere (no fonts are read): a line of n characters
// (UTF-8 code points, formatting codes of multi-line text removed) at height h and width factor
// f is n x 0.6 x h x f wide and h high; multi-line text puts its lines 5/3 x h apart, so k lines
// are h x (1 + (k - 1) x 5/3) high, and its width is that of its longest line (no wrapping).
//
// Built-in entity classes file themselves in binary (deep cloning) through their DXF groups.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/arx/AcDbObject.h"
#include "platform/arx/AcGeMatrix3d.h"

namespace vt::arx {
struct KeptGeometry;
} // namespace vt::arx

class AcCmColor {
public:
    AcCmColor() = default;
    // Colour index 0 is by block, 256 by layer, 1 to 255 the palette.
    Acad::ErrorStatus setColorIndex(uint16_t index);
    uint16_t colorIndex() const { return m_index; }
    bool isByLayer() const { return m_index == 256; }
    bool isByBlock() const { return m_index == 0; }
    bool operator==(const AcCmColor& o) const { return m_index == o.m_index; }

private:
    uint16_t m_index = 256;
};

class AcDbExtents {
public:
    AcDbExtents() = default;
    AcDbExtents(const AcGePoint3d& mn, const AcGePoint3d& mx) : m_min(mn), m_max(mx), m_set(true) {}
    const AcGePoint3d& minPoint() const { return m_min; }
    const AcGePoint3d& maxPoint() const { return m_max; }
    void addPoint(const AcGePoint3d& p);
    void addExt(const AcDbExtents& e);
    bool isEmpty() const { return !m_set; }

private:
    AcGePoint3d m_min, m_max;
    bool m_set = false;
};

class AcDbEntity : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbEntity)
public:
    AcDbObjectId blockId() const { return ownerId(); }
    // The layer's and line type's names of now: a record renamed since they were set is named
    // by its new name (the record that held the name then, whatever records hold it now).
    const ACHAR* layer() const;
    Acad::ErrorStatus setLayer(const ACHAR* name);
    uint16_t colorIndex() const { return m_color.colorIndex(); }
    Acad::ErrorStatus setColorIndex(uint16_t index);
    AcCmColor color() const { return m_color; }
    Acad::ErrorStatus setColor(const AcCmColor& c);
    const ACHAR* linetype() const;
    Acad::ErrorStatus setLinetype(const ACHAR* name);
    // Layer "0", colour by layer, line type by layer (and subclasses' own defaults, such as the
    // text style and height of text) from the database (the working one when null).
    virtual void setDatabaseDefaults(AcDbDatabase* db = nullptr);

    // eNotApplicable when the entity has no geometry to measure.
    virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;
    // Moves, turns or scales the entity by the matrix (it must be open for write); entities
    // that cannot be transformed answer eNotApplicable.
    virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    // Whether the entity's block is a paper layout's (its records carry 67 = 1).
    bool vtInPaperLayout() const;
    // The entity part's layer, line type, colour and paper-space flag are the model's.
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;

protected:
    // Reads the groups after the entity part, handing each to vtReadGroup (100 markers skipped),
    // up to an embedded object (101: a multi-line attribute's text, kept as read).
    Acad::ErrorStatus vtReadSubclassGroups(AcDbDxfFiler* filer);
    virtual void vtReadGroup(const resbuf& rb) { (void)rb; }
    // Takes a group of the entity part (layer, line type, colour); false for any other.
    bool vtReadEntityGroup(const resbuf& rb);
    // The entity part of vtCopyFiledFields: what the entity's groups carry from src.
    void vtCopyEntityFields(const AcDbEntity& src);
    // Names given while the entity was in no database name the records that hold them when it
    // joins one.
    void vtJoined() override;
    // Moves the geometry of the groups the entity kept from its file but does not model (a save
    // writes them as read) with the matrix, as transformBy moves what it models: in each part of
    // the record that begins with a group of `markerCode` (100 or 101) holding `marker`, or in
    // the record up to its first embedded object when `marker` is null.
    void vtMoveKept(const AcGeMatrix3d& xform, int markerCode, const char* marker, const vt::arx::KeptGeometry& what);

private:
    std::string m_layer = "0";
    AcCmColor m_color;
    std::string m_linetype = "ByLayer";
    // How many renames the layer and line type tables had when the names were given (kOutside
    // while the entity is in no database): a name follows the renames after those.
    static constexpr size_t kOutside = SIZE_MAX;
    size_t m_layerSince = kOutside, m_linetypeSince = kOutside;
    size_t renamesOf(bool layerTable) const;
};

// Opens an entity (eNotThatKindOfClass for an object that is not one).
Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false);

// A text style as the graphics system measures text with it: the style's width factor and a
// text size; extents follow the text-extent model above.
class AcGiTextStyle {
public:
    double textSize() const { return m_size; }
    void setTextSize(double size) { m_size = size; }
    double xScale() const { return m_xscale; }
    void setXScale(double s) { m_xscale = s; }
    int loadStyleRec() const { return 0; }
    // Width (x) and height (y) of the text; the other arguments are taken for their form only.
    AcGePoint2d extents(const ACHAR* text, bool bStandard = true, int length = -1, bool bRaw = false) const;

private:
    double m_size = 1.0, m_xscale = 1.0;
};
// Fills a graphics text style from a text style record (eKeyNotFound when the id is none).
Acad::ErrorStatus fromAcDbTextStyle(AcGiTextStyle& style, const AcDbObjectId& styleId);

namespace vt::arx {
// The text-extent model: characters counted as UTF-8 code points.
int CountChars(const std::string& text);
double TextWidth(const std::string& text, double height, double widthFactor = 1.0);
// Multi-line text contents without formatting codes, split into lines.
std::vector<std::string> MTextLines(const std::string& contents);
// The merge rule of `code` in the part of marker `subclass`, for a class whose own part is
// `mine`: kModel for the codes of `model`, kRun for `run`, kStandIn for `standIn`; else kKeep.
KeptRule PartRule(const std::string& subclass, const char* mine, int code, std::initializer_list<int> model,
                  std::initializer_list<int> run = {}, std::initializer_list<int> standIn = {});
// Whether the matrix only moves (no turn, scale or mirror).
bool IsTranslation(const AcGeMatrix3d& m);
// The move of a matrix that only moves (IsTranslation) in the object coordinates of the plane of
// `normal`: a point of that plane moves by it, and a coordinate it moves by zero keeps its value
// exactly (a translation changes no other value, nor the digits of what it does not move).
AcGeVector3d ObjectShift(const AcGeMatrix3d& translation, const AcGeVector3d& normal);
// The extrusion direction of an entity after a transformation of its points: the normal of the
// moved plane, on the side that keeps the plane's sense of turning (a mirror turns the plane
// over, so that an arc or a text's line that ran counter-clockwise seen along the extrusion
// still does, seen along the new one).
AcGeVector3d MovedNormal(const AcGeMatrix3d& xform, const AcGeVector3d& normal);
// How far the matrix stretches a direction (1 for a move, turn or mirror; values within 1e-12
// of 1 are 1, so that a turn leaves sizes as they were).
double StretchOf(const AcGeMatrix3d& xform, const AcGeVector3d& direction);
// Whether the matrix keeps shapes in the plane of `normal`: every direction of the plane
// stretches alike and angles stay (a circle of the plane stays a circle, a width stays a width).
bool KeepsShapeIn(const AcGeMatrix3d& xform, const AcGeVector3d& normal);
// Whether a thickness along `normal` stays along the moved extrusion (MovedNormal): it does
// unless the matrix shears the extrusion off its plane's normal.
bool ExtrudesAlong(const AcGeMatrix3d& xform, const AcGeVector3d& normal);
// The groups of a record that hold geometry in world coordinates the model does not hold, and
// how a transformation moves them (vtMoveKept): points move with the matrix, offsets turn and
// stretch with it, directions turn (their length kept); the extrusion of code `normal` turns as
// MovedNormal says, and a thickness of code `thickness`, extruded along the extrusion (the
// model's `extrusion` where it holds one, else the group of code `normal`), keeps its world
// extent: it changes sign where the extrusion turned over. A direction of code `xDirection`
// that the record does not give is world x (a leader's horizontal direction): where the matrix
// turns that, the turned direction is written.
struct KeptGeometry {
    std::vector<int> points, offsets, directions;
    int normal = 0, thickness = 0, xDirection = 0;
    std::optional<AcGeVector3d> extrusion;
};
// Binary filing of a built-in object through its DXF groups (object header left out).
Acad::ErrorStatus FileOutViaDxf(const AcDbObject* obj, AcDbDwgFiler* filer);
Acad::ErrorStatus FileInViaDxf(AcDbObject* obj, AcDbDwgFiler* filer);
} // namespace vt::arx

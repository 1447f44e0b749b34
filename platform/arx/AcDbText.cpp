// AcDbText.cpp: text entities, their DXF groups and their extents.
#include "platform/arx/AcDbText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/DxfKept.h"
#include "platform/arx/EntityGeometry.h"

VT_ARX_DEFINE_MEMBERS(AcDbText, AcDbEntity, "TEXT", new AcDbText())
VT_ARX_DEFINE_MEMBERS(AcDbAttributeDefinition, AcDbText, "ATTDEF", new AcDbAttributeDefinition())
VT_ARX_DEFINE_MEMBERS(AcDbAttribute, AcDbText, "ATTRIB", new AcDbAttribute())
VT_ARX_DEFINE_MEMBERS(AcDbMText, AcDbEntity, "MTEXT", new AcDbMText())

using vt::arx::KeptRule;
using vt::arx::PartRule;

namespace vt::arx {
AcDbObjectId TextStyleByName(AcDbDatabase* db, const std::string& name)
{
    AcDbObjectId id;
    if (!db || name.empty()) return id;
    AcDbTextStyleTable* t = nullptr;
    if (db->getTextStyleTable(t, AcDb::kForRead) != Acad::eOk) return id;
    t->getAt(name.c_str(), id);
    t->close();
    return id;
}

std::string TextStyleName(AcDbObjectId id)
{
    if (!id.isValid()) return "Standard";
    AcDbSymbolTableRecord* r = AcDbSymbolTableRecord::cast(id.stub()->obj);
    return r ? r->vtName() : "Standard";
}
} // namespace vt::arx

static AcDbObjectId resolveStyle(AcDbObjectId id, const std::string& name, AcDbDatabase* db)
{
    if (!id.isNull() || name.empty()) return id;
    return vt::arx::TextStyleByName(db, name);
}

// Adds the corners of a box (x from 0 to w, y from 0 to h relative to base) rotated by angle.
static void addBox(AcDbExtents& e, const AcGePoint3d& base, double x0, double y0, double w, double h, double angle)
{
    double c = std::cos(angle), s = std::sin(angle);
    const double xs[2] = {x0, x0 + w}, ys[2] = {y0, y0 + h};
    for (double x : xs)
        for (double y : ys) e.addPoint(AcGePoint3d(base.x + x * c - y * s, base.y + x * s + y * c, base.z));
}

// ---- AcDbText ------------------------------------------------------------------------------

AcDbText::AcDbText() = default;

AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style, double height, double rotation)
    : m_position(position), m_height(height > 0 ? height : 0.2), m_rotation(rotation), m_text(text ? text : ""),
      m_style(style)
{
}

#define VT_SET(Type, Name, Member, Check)                                                         \
    Acad::ErrorStatus Type::Name                                                                  \
    {                                                                                             \
        if (!(Check)) return Acad::eInvalidInput;                                                 \
        if (!vtBeginWrite()) return Acad::eNotOpenForWrite;                                       \
        Member;                                                                                   \
        return Acad::eOk;                                                                         \
    }

VT_SET(AcDbText, setPosition(const AcGePoint3d& p), m_position = p, true)
VT_SET(AcDbText, setHeight(double h), m_height = h, h > 0)
VT_SET(AcDbText, setRotation(double r), m_rotation = r, true)
VT_SET(AcDbText, setWidthFactor(double f), m_widthFactor = f, f > 0)
VT_SET(AcDbText, setOblique(double a), m_oblique = a, std::fabs(a) < M_PI / 2)
VT_SET(AcDbText, setTextString(const ACHAR* t), m_text = t ? t : "", true)
VT_SET(AcDbText, setTextStyle(AcDbObjectId id), m_style = id, true)

void AcDbText::setDatabaseDefaults(AcDbDatabase* db)
{
    AcDbEntity::setDatabaseDefaults(db);
    if (!db) db = acdbHostApplicationServices()->workingDatabase();
    if (db && isWriteEnabled()) {
        m_style = db->textstyle();
        m_height = db->textsize();
    }
}

AcGePoint3d AcDbText::vtWorldPosition() const
{
    return AcGeMatrix3d::planeToWorld(m_normal) * (vtPlacedByAlignment() ? m_alignPt : m_position);
}

Acad::ErrorStatus AcDbText::getGeomExtents(AcDbExtents& extents) const
{
    // The box in the text's own plane, placed by its alignment, then taken to world coordinates.
    const double w = vt::arx::TextWidth(m_text, m_height, m_widthFactor), h = m_height;
    AcGePoint3d base = m_position;
    double x0 = 0, y0 = 0;
    if (vtPlacedByAlignment() && m_halign != 3 && m_halign != 5) {
        base = m_alignPt;
        if (m_halign == 1) x0 = -w / 2;
        else if (m_halign == 2) x0 = -w;
        else if (m_halign == 4) x0 = -w / 2, y0 = -h / 2;
        if (m_valign == 2) y0 = -h / 2;
        else if (m_valign == 3) y0 = -h;
    }
    AcDbExtents own;
    addBox(own, base, x0, y0, w, h, m_rotation);
    extents = AcDbExtents();
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(m_normal);
    const AcGePoint3d& a = own.minPoint();
    const AcGePoint3d& b = own.maxPoint();
    for (int i = 0; i < 4; ++i) extents.addPoint(toWorld * AcGePoint3d(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, a.z));
    return Acad::eOk;
}

KeptRule AcDbText::vtKeptRule(const std::string& subclass, int code) const
{
    KeptRule r = PartRule(subclass, "AcDbText", code, {10, 11, 40, 1, 50, 41, 51, 7, 72, 73, 210});
    return r != KeptRule::kKeep ? r : AcDbEntity::vtKeptRule(subclass, code);
}

void AcDbText::vtWriteTextGroups(AcDbDxfFiler* filer) const
{
    filer->writeString(100, "AcDbText");
    filer->writePoint3d(10, m_position);
    filer->writeDouble(40, m_height);
    filer->writeString(1, m_text.c_str());
    if (m_rotation != 0) filer->writeDouble(50, m_rotation * 180.0 / M_PI);
    if (m_widthFactor != 1) filer->writeDouble(41, m_widthFactor);
    if (m_oblique != 0 || vtWritesDefault(51)) filer->writeDouble(51, m_oblique * 180.0 / M_PI);
    // The style a file left out is the default one: it is left out again.
    // A style not found when the text was read (a text of a block is read before the styles
    // are linked, or the file names a style it lacks) keeps the name the file gave.
    const std::string style = m_style.isNull() && !m_styleName.empty() ? m_styleName : vt::arx::TextStyleName(m_style);
    if (style != "Standard" || vtWritesDefault(7)) filer->writeString(7, style.c_str());
    if (m_halign != 0) filer->writeInt16(72, static_cast<int16_t>(m_halign));
    if (m_hasAlign) filer->writePoint3d(11, m_alignPt);
    if (m_normal.x != 0 || m_normal.y != 0 || m_normal.z != 1) filer->writeVector3d(210, m_normal);
}

Acad::ErrorStatus AcDbText::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbEntity::dxfOutFields(filer);
    vtWriteTextGroups(filer);
    filer->writeString(100, "AcDbText");
    if (m_valign != 0) filer->writeInt16(73, static_cast<int16_t>(m_valign));
    return filer->filerStatus();
}

void AcDbText::vtReadGroup(const resbuf& rb)
{
    switch (rb.restype) {
    case 10: m_position = AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]); break;
    case 40: m_height = rb.resval.rreal; break;
    case 1: m_text = rb.resval.rstring ? rb.resval.rstring : ""; break;
    case 50: m_rotation = rb.resval.rreal * M_PI / 180.0; break;
    case 41: m_widthFactor = rb.resval.rreal; break;
    case 51: m_oblique = rb.resval.rreal * M_PI / 180.0; break;
    case 7: m_styleName = rb.resval.rstring ? rb.resval.rstring : ""; break;
    case 11:
        m_alignPt = AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
        m_hasAlign = true;
        break;
    case 72: m_halign = rb.resval.rint; break;
    case 73: m_valign = rb.resval.rint; break; // an attribute's is 74 (its 73 is a field length)
    case 210: m_normal = AcGeVector3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]); break;
    default: break;
    }
}

Acad::ErrorStatus AcDbText::dxfInFields(AcDbDxfFiler* filer)
{
    Acad::ErrorStatus es = vtReadSubclassGroups(filer);
    m_style = resolveStyle(AcDbObjectId::kNull, m_styleName, filer->database());
    return es;
}

// ---- attribute definitions and attributes -------------------------------------------------------

AcDbAttributeDefinition::AcDbAttributeDefinition(const AcGePoint3d& position, const ACHAR* text, const ACHAR* tag,
                                                 const ACHAR* prompt, AcDbObjectId style)
    : AcDbText(position, text, style), m_tag(tag ? tag : ""), m_prompt(prompt ? prompt : "")
{
}

VT_SET(AcDbAttributeDefinition, setTag(const ACHAR* t), m_tag = t, t && *t)
VT_SET(AcDbAttributeDefinition, setPrompt(const ACHAR* p), m_prompt = p ? p : "", true)
VT_SET(AcDbAttributeDefinition, setInvisible(bool v), m_flags = v ? (m_flags | 1) : (m_flags & ~1), true)
VT_SET(AcDbAttribute, setTag(const ACHAR* t), m_tag = t, t && *t)
VT_SET(AcDbAttribute, setInvisible(bool v), m_flags = v ? (m_flags | 1) : (m_flags & ~1), true)

Acad::ErrorStatus AcDbAttributeDefinition::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbEntity::dxfOutFields(filer);
    vtWriteTextGroups(filer);
    filer->writeString(100, "AcDbAttributeDefinition");
    filer->writeString(3, m_prompt.c_str());
    filer->writeString(2, m_tag.c_str());
    filer->writeInt16(70, static_cast<int16_t>(m_flags));
    if (m_valign != 0) filer->writeInt16(74, static_cast<int16_t>(m_valign));
    return filer->filerStatus();
}

KeptRule AcDbAttributeDefinition::vtKeptRule(const std::string& subclass, int code) const
{
    KeptRule r = PartRule(subclass, "AcDbAttributeDefinition", code, {3, 2, 70, 74});
    return r != KeptRule::kKeep ? r : AcDbText::vtKeptRule(subclass, code == 73 ? -1 : code);
}

void AcDbAttributeDefinition::vtReadGroup(const resbuf& rb)
{
    if (rb.restype == 73) return;
    if (rb.restype == 74) m_valign = rb.resval.rint;
    else if (rb.restype == 3) m_prompt = rb.resval.rstring ? rb.resval.rstring : "";
    else if (rb.restype == 2) m_tag = rb.resval.rstring ? rb.resval.rstring : "";
    else if (rb.restype == 70) m_flags = rb.resval.rint;
    else AcDbText::vtReadGroup(rb);
}

Acad::ErrorStatus AcDbAttributeDefinition::dxfInFields(AcDbDxfFiler* filer) { return AcDbText::dxfInFields(filer); }

Acad::ErrorStatus AcDbAttribute::setAttributeFromBlock(const AcDbAttributeDefinition* def, const AcGeMatrix3d& xform)
{
    if (!def) return Acad::eNullObjectPointer;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_text = def->textStringConst();
    m_tag = def->tagConst();
    m_height = def->height();
    m_rotation = def->rotation();
    m_widthFactor = def->widthFactor();
    m_oblique = def->oblique();
    m_style = def->textStyle();
    m_flags = def->isInvisible() ? 1 : 0;
    m_position = def->position();
    m_halign = def->vtHorizontalMode();
    m_valign = def->vtVerticalMode();
    m_hasAlign = def->vtHasAlignmentPoint();
    m_alignPt = def->alignmentPoint();
    m_normal = def->normal();
    // Placed as the reference places its block: moved, turned, mirrored and scaled with it.
    return transformBy(xform);
}

Acad::ErrorStatus AcDbAttribute::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbEntity::dxfOutFields(filer);
    vtWriteTextGroups(filer);
    filer->writeString(100, "AcDbAttribute");
    filer->writeString(2, m_tag.c_str());
    filer->writeInt16(70, static_cast<int16_t>(m_flags));
    if (m_valign != 0) filer->writeInt16(74, static_cast<int16_t>(m_valign));
    return filer->filerStatus();
}

KeptRule AcDbAttribute::vtKeptRule(const std::string& subclass, int code) const
{
    KeptRule r = PartRule(subclass, "AcDbAttribute", code, {2, 70, 74});
    return r != KeptRule::kKeep ? r : AcDbText::vtKeptRule(subclass, code == 73 ? -1 : code);
}

void AcDbAttribute::vtReadGroup(const resbuf& rb)
{
    if (rb.restype == 73) return;
    if (rb.restype == 74) m_valign = rb.resval.rint;
    else if (rb.restype == 2) m_tag = rb.resval.rstring ? rb.resval.rstring : "";
    else if (rb.restype == 70) m_flags = rb.resval.rint;
    else AcDbText::vtReadGroup(rb);
}

Acad::ErrorStatus AcDbAttribute::dxfInFields(AcDbDxfFiler* filer) { return AcDbText::dxfInFields(filer); }

// ---- AcDbMText -----------------------------------------------------------------------------

AcDbMText::AcDbMText() = default;

VT_SET(AcDbMText, setLocation(const AcGePoint3d& p), m_location = p, true)
VT_SET(AcDbMText, setTextHeight(double h), m_height = h, h > 0)
VT_SET(AcDbMText, setWidth(double w), m_width = w, w >= 0)
VT_SET(AcDbMText, setAttachment(AttachmentPoint a), m_attachment = a, a >= kTopLeft && a <= kBottomRight)
VT_SET(AcDbMText, setContents(const ACHAR* t), m_contents = t ? t : "", true)
VT_SET(AcDbMText, setTextStyle(AcDbObjectId id), m_style = id, true)

void AcDbMText::setDatabaseDefaults(AcDbDatabase* db)
{
    AcDbEntity::setDatabaseDefaults(db);
    if (!db) db = acdbHostApplicationServices()->workingDatabase();
    if (db && isWriteEnabled()) {
        m_style = db->textstyle();
        m_height = db->textsize();
    }
}

double AcDbMText::actualWidth() const
{
    double w = 0;
    for (const std::string& line : vt::arx::MTextLines(m_contents)) w = std::max(w, vt::arx::TextWidth(line, m_height));
    return w;
}

double AcDbMText::actualHeight() const
{
    size_t k = vt::arx::MTextLines(m_contents).size();
    return m_height * (1.0 + (static_cast<double>(k) - 1.0) * 5.0 / 3.0);
}

Acad::ErrorStatus AcDbMText::setRotation(double r)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_rotation = r;
    if (m_hasDirection) m_direction = AcGeMatrix3d::planeToWorld(m_normal) * AcGeVector3d(std::cos(r), std::sin(r), 0);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setNormal(const AcGeVector3d& n)
{
    if (n.isZeroLength()) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_normal = n.normal();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setDirection(const AcGeVector3d& d)
{
    const AcGeVector3d n = m_normal.normal();
    if ((d - n * d.dotProduct(n)).isZeroLength()) return Acad::eInvalidInput; // not in the text's plane
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_direction = d.normal();
    m_hasDirection = true;
    m_rotation = rotation();
    return Acad::eOk;
}

AcGeVector3d AcDbMText::direction() const
{
    const AcGeVector3d n = m_normal.isZeroLength() ? AcGeVector3d::kZAxis : m_normal.normal();
    if (m_hasDirection) {
        // Its part in the text's plane (a file may give one slightly off it).
        const AcGeVector3d d = m_direction - n * m_direction.dotProduct(n);
        if (!d.isZeroLength()) return d.normal();
    }
    return AcGeMatrix3d::planeToWorld(n) * AcGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0);
}

double AcDbMText::rotation() const
{
    if (!m_hasDirection) return m_rotation;
    const AcGeVector3d d = AcGeMatrix3d::planeToWorld(m_normal).inverse() * direction();
    return std::atan2(d.y, d.x);
}

void AcDbMText::getBoundingPoints(AcGePoint3dArray& points) const
{
    double w = actualWidth(), h = actualHeight();
    int a = static_cast<int>(m_attachment) - 1;
    double left = -(a % 3) * w / 2.0;
    double top = (a / 3) * h / 2.0;
    // The box in the text's plane: along its direction, and up across it as seen along the normal.
    const AcGeVector3d n = m_normal.isZeroLength() ? AcGeVector3d::kZAxis : m_normal.normal();
    const AcGeVector3d across = direction(), up = n.crossProduct(across).normal();
    auto at = [&](double x, double y) { return m_location + across * x + up * y; };
    points.removeAll();
    points.append(at(left, top));
    points.append(at(left + w, top));
    points.append(at(left, top - h));
    points.append(at(left + w, top - h));
}

Acad::ErrorStatus AcDbMText::getGeomExtents(AcDbExtents& extents) const
{
    AcGePoint3dArray pts;
    getBoundingPoints(pts);
    extents = AcDbExtents();
    for (const AcGePoint3d& p : pts) extents.addPoint(p);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbEntity::dxfOutFields(filer);
    filer->writeString(100, "AcDbMText");
    filer->writePoint3d(10, m_location);
    filer->writeDouble(40, m_height);
    if (m_width != 0 || vtWritesDefault(41)) filer->writeDouble(41, m_width);
    filer->writeInt16(71, static_cast<int16_t>(m_attachment));
    filer->writeInt16(72, 1);
    // A text of more than 250 bytes is written as the format asks: pieces of 250 bytes (cut
    // between characters) in groups 3, the rest in group 1.
    const std::vector<std::string> pieces = vt::arx::LongTextPieces(m_contents);
    for (size_t i = 0; i + 1 < pieces.size(); ++i) filer->writeString(3, pieces[i].c_str());
    filer->writeString(1, pieces.back().c_str());
    // A style not found when the text was read (a text of a block is read before the styles
    // are linked, or the file names a style it lacks) keeps the name the file gave.
    const std::string style = m_style.isNull() && !m_styleName.empty() ? m_styleName : vt::arx::TextStyleName(m_style);
    if (style != "Standard" || vtWritesDefault(7)) filer->writeString(7, style.c_str());
    // Normal, direction and rotation as the file had them (a direction places the lines where
    // there is one); an MTEXT made here writes the rotation, and the others where they are set.
    const bool read = !vtKept().empty();
    if (m_normal.x != 0 || m_normal.y != 0 || m_normal.z != 1 || (read && vtWritesDefault(210)))
        filer->writeVector3d(210, m_normal);
    if (m_hasDirection) filer->writeVector3d(11, m_direction);
    if ((m_rotation != 0 && !m_hasDirection) || (read && vtWritesDefault(50)))
        filer->writeDouble(50, m_rotation * 180.0 / M_PI);
    return filer->filerStatus();
}

KeptRule AcDbMText::vtKeptRule(const std::string& subclass, int code) const
{
    KeptRule r = PartRule(subclass, "AcDbMText", code, {10, 40, 41, 71, 1, 3, 7, 210, 11, 50}, {}, {72});
    return r != KeptRule::kKeep ? r : AcDbEntity::vtKeptRule(subclass, code);
}

void AcDbMText::vtReadGroup(const resbuf& rb)
{
    switch (rb.restype) {
    case 10: m_location = AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]); break;
    case 40: m_height = rb.resval.rreal; break;
    case 41: m_width = rb.resval.rreal; break;
    case 71: if (rb.resval.rint >= 1 && rb.resval.rint <= 9) m_attachment = static_cast<AttachmentPoint>(rb.resval.rint); break;
    case 3: m_chunks += rb.resval.rstring ? rb.resval.rstring : ""; break;
    case 1: m_contents = m_chunks + (rb.resval.rstring ? rb.resval.rstring : ""); m_chunks.clear(); break;
    case 7: m_styleName = rb.resval.rstring ? rb.resval.rstring : ""; break;
    case 50: m_rotation = rb.resval.rreal * M_PI / 180.0; break;
    case 210: m_normal = AcGeVector3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]); break;
    case 11:
        m_direction = AcGeVector3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
        m_hasDirection = true;
        break;
    default: break;
    }
}

Acad::ErrorStatus AcDbMText::dxfInFields(AcDbDxfFiler* filer)
{
    m_chunks.clear();
    m_normal = AcGeVector3d::kZAxis;
    m_hasDirection = false;
    Acad::ErrorStatus es = vtReadSubclassGroups(filer);
    m_style = resolveStyle(AcDbObjectId::kNull, m_styleName, filer->database());
    return es;
}

namespace {

using vt::arx::DxfGroup;

AcGeVector3d VectorOf(const DxfGroup& g) { return AcGeVector3d(g.pt[0], g.pt[1], g.pt[2]); }

DxfGroup VectorGroup(int code, const AcGeVector3d& v)
{
    DxfGroup g;
    g.code = code;
    g.dim = 3;
    g.pt[0] = v.x;
    g.pt[1] = v.y;
    g.pt[2] = v.z;
    return g;
}

void Scale(DxfGroup& g, double k)
{
    if (k != 1) g.text = AcDbDxfFiler::vtFormatDouble(std::strtod(g.text.c_str(), nullptr) * k);
}

// Moves a multi-line attribute's text, kept as read in the embedded object after its record
// (groups [from, to)): its location (10) and direction (11) are in world coordinates, its
// rotation (50, degrees) in the object coordinates of its extrusion (210); heights (40, 46) and
// width (41) stretch with the matrix. A normal the mirror turned over is added where the text
// had none.
void MoveEmbeddedText(std::vector<DxfGroup>& g, size_t from, size_t to, const AcGeMatrix3d& xform)
{
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    size_t normalAt = SIZE_MAX, directionAt = SIZE_MAX;
    double rotation = 0;
    for (size_t i = from; i < to; ++i) {
        if (g[i].code == 210 && g[i].dim) normal = VectorOf(g[i]), normalAt = i;
        else if (g[i].code == 11 && g[i].dim) directionAt = i;
        else if (g[i].code == 50 && !g[i].dim) rotation = std::strtod(g[i].text.c_str(), nullptr) * M_PI / 180.0;
    }
    const AcGeVector3d n = normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal();
    AcGeVector3d across = AcGeMatrix3d::planeToWorld(n) * AcGeVector3d(std::cos(rotation), std::sin(rotation), 0);
    if (directionAt != SIZE_MAX) {
        const AcGeVector3d d = VectorOf(g[directionAt]);
        if (!(d - n * d.dotProduct(n)).isZeroLength()) across = (d - n * d.dotProduct(n)).normal();
    }
    const AcGeVector3d up = n.crossProduct(across).normal();
    const AcGeVector3d moved = xform * across;
    const bool turned = !vt::arx::IsTranslation(xform);
    const AcGeVector3d movedNormal = vt::arx::MovedNormal(xform, n);
    const double along = vt::arx::StretchOf(xform, across), high = vt::arx::StretchOf(xform, up);
    const AcGeVector3d inPlane = AcGeMatrix3d::planeToWorld(movedNormal).inverse() * moved;
    for (size_t i = from; i < to; ++i) {
        DxfGroup& d = g[i];
        if (d.code == 10 && d.dim) {
            const AcGePoint3d p = xform * AcGePoint3d(d.pt[0], d.pt[1], d.pt[2]);
            d.pt[0] = p.x, d.pt[1] = p.y, d.pt[2] = p.z;
        } else if (d.dim || !turned) {
            continue;
        } else if (d.code == 40 || d.code == 46) {
            Scale(d, high);
        } else if (d.code == 41) {
            Scale(d, along);
        } else if (d.code == 50 && !moved.isZeroLength()) {
            d.text = AcDbDxfFiler::vtFormatDouble(std::atan2(inPlane.y, inPlane.x) * 180.0 / M_PI);
        }
    }
    if (!turned) return;
    if (directionAt != SIZE_MAX && !moved.isZeroLength()) g[directionAt] = VectorGroup(11, moved.normal());
    // A text with neither direction nor rotation reads along its plane's x axis: it is given
    // the moved direction (after its location), which every reader takes before a rotation.
    const bool hasRotation = std::any_of(g.begin() + static_cast<std::ptrdiff_t>(from), g.begin() + static_cast<std::ptrdiff_t>(to),
                                         [](const DxfGroup& d) { return d.code == 50 && !d.dim; });
    if (directionAt == SIZE_MAX && !hasRotation && !moved.isZeroLength()) {
        size_t at = from;
        while (at < to && !(g[at].code == 10 && g[at].dim)) ++at;
        at = at < to ? at + 1 : to;
        g.insert(g.begin() + static_cast<std::ptrdiff_t>(at), VectorGroup(11, moved.normal()));
        directionAt = at;
        ++to;
        if (normalAt != SIZE_MAX && normalAt >= at) ++normalAt;
    }
    if (normalAt != SIZE_MAX) g[normalAt] = VectorGroup(210, movedNormal);
    else if (!movedNormal.isEqualTo(AcGeVector3d::kZAxis, 1e-12))
        g.insert(g.begin() + static_cast<std::ptrdiff_t>(directionAt != SIZE_MAX ? directionAt : to), VectorGroup(210, movedNormal));
}

// The normal of a multi-line attribute's text kept in groups [from, to) (+z when it gives none).
AcGeVector3d EmbeddedNormal(const std::vector<DxfGroup>& g, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (g[i].code == 210 && g[i].dim && !VectorOf(g[i]).isZeroLength()) return VectorOf(g[i]).normal();
    return AcGeVector3d::kZAxis;
}

// The groups [from, to) of the text embedded in a record's kept groups; from == to when none.
std::pair<size_t, size_t> EmbeddedText(const std::vector<DxfGroup>& kept)
{
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].code != 101) continue;
        size_t end = i + 1;
        while (end < kept.size() && kept[end].code != 100 && kept[end].code != 101) ++end;
        return {i + 1, end};
    }
    return {0, 0};
}

} // namespace

// Moved in world coordinates: position and alignment point go to the object coordinates of the
// moved extrusion direction, the rotation turns with the text's baseline, and height and width
// stretch as the matrix stretches the directions across and along it. Under a matrix that does
// not keep the text's plane in shape, its characters' frame (the baseline, and the upright slanted
// by the oblique angle) is moved as it is: the moved upright's part across the moved baseline is
// the height, its part along it the slant; a slant past 85 degrees, which no text has, is refused.
// What the record keeps of an attribute's text of several lines moves with it; that text has no
// slant or width of its own, so a matrix that does not keep its plane in shape is refused.
Acad::ErrorStatus AcDbText::vtMovedFrame(const AcGeMatrix3d& xform, double& high, double& wide, double& oblique)
{
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(m_normal);
    const AcGeVector3d along = toWorld * AcGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0);
    const AcGeVector3d up = toWorld * AcGeVector3d(-std::sin(m_rotation), std::cos(m_rotation), 0);
    high = vt::arx::StretchOf(xform, up), wide = vt::arx::StretchOf(xform, along), oblique = m_oblique;
    if (!vt::arx::KeepsShapeIn(xform, m_normal)) {
        const AcGeVector3d baseline = xform * along;
        if (baseline.isZeroLength()) return Acad::eCannotScaleNonUniformly;
        const AcGeVector3d upright = xform * (along * std::tan(m_oblique) + up);
        const AcGeVector3d x = baseline.normal(), y = vt::arx::MovedNormal(xform, m_normal).crossProduct(x).normal();
        high = upright.dotProduct(y);
        wide = baseline.length();
        oblique = std::atan2(upright.dotProduct(x), high);
        if (high <= 0 || std::fabs(oblique) > 85.0 * M_PI / 180.0 + 1e-12) return Acad::eCannotScaleNonUniformly;
    }
    vt::arx::KeptGroups& keptGroups = vt::arx::DatabaseAccess::kept(this);
    if (keptGroups.empty()) return Acad::eOk;
    const std::vector<DxfGroup> read = keptGroups.groups();
    const auto [from, to] = EmbeddedText(read);
    if (from < to && !vt::arx::KeepsShapeIn(xform, EmbeddedNormal(read, from, to))) return Acad::eCannotScaleNonUniformly;
    if (keptGroups.has(39) && !vt::arx::ExtrudesAlong(xform, m_normal)) return Acad::eCannotScaleNonUniformly;
    return Acad::eOk;
}

bool AcDbText::vtCanTransformBy(const AcGeMatrix3d& xform)
{
    double high = 1, wide = 1, oblique = 0;
    return vtMovedFrame(xform, high, wide, oblique) == Acad::eOk;
}

Acad::ErrorStatus AcDbText::transformBy(const AcGeMatrix3d& xform)
{
    if (!vt::arx::FiniteUnder(this, xform)) return Acad::eNotApplicable;
    double high = 1, wide = 1, oblique = 0;
    const Acad::ErrorStatus es = vtMovedFrame(xform, high, wide, oblique);
    if (es != Acad::eOk) return es;
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(m_normal);
    const AcGeVector3d baseline = xform * (toWorld * AcGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0));
    const AcGeVector3d normal = vt::arx::MovedNormal(xform, m_normal);
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    const AcGeMatrix3d toPlane = AcGeMatrix3d::planeToWorld(normal).inverse();
    if (vt::arx::IsTranslation(xform)) { // its frame stays as it is
        const AcGeVector3d d = vt::arx::ObjectShift(xform, m_normal);
        m_position += d;
        m_alignPt += d;
    } else {
        m_position = toPlane * (xform * (toWorld * m_position));
        m_alignPt = toPlane * (xform * (toWorld * m_alignPt));
        const AcGeVector3d b = toPlane * baseline;
        if (!b.isZeroLength()) m_rotation = std::atan2(b.y, b.x);
        m_height *= high;
        m_widthFactor *= wide / high;
        m_oblique = oblique;
    }
    vt::arx::KeptGeometry thick;
    thick.thickness = 39;
    thick.extrusion = m_normal;
    vtMoveKept(xform, 100, nullptr, thick);
    m_normal = normal;
    vt::arx::KeptGroups& keptGroups = vt::arx::DatabaseAccess::kept(this);
    if (keptGroups.empty() || (!keptGroups.has(101) && !keptGroups.has(11))) return Acad::eOk;
    std::vector<DxfGroup> kept = keptGroups.groups();
    for (size_t i = 0; i < kept.size(); ++i) {
        // An attribute's record repeats its alignment point in its own part.
        if (kept[i].code == 100 && (kept[i].text == "AcDbAttribute" || kept[i].text == "AcDbAttributeDefinition"))
            for (size_t j = i + 1; j < kept.size() && kept[j].code != 100 && kept[j].code != 101; ++j)
                if (kept[j].code == 11 && kept[j].dim) kept[j] = VectorGroup(11, m_alignPt.asVector());
    }
    const auto [from, to] = EmbeddedText(kept);
    if (from < to) MoveEmbeddedText(kept, from, to, xform); // the text is the record's one embedded object
    keptGroups = kept;
    return Acad::eOk;
}

// The location and direction are in world coordinates: they move and turn with the matrix; the
// normal turns over with a mirror, so that the text reads mirrored; height and width stretch as
// the matrix stretches the directions across and along the lines. A multi-line text has no slant
// or width factor: a matrix that does not keep its plane in shape is refused.
Acad::ErrorStatus AcDbMText::transformBy(const AcGeMatrix3d& xform)
{
    if (!vt::arx::FiniteUnder(this, xform)) return Acad::eNotApplicable;
    if (!vt::arx::KeepsShapeIn(xform, m_normal.isZeroLength() ? AcGeVector3d::kZAxis : m_normal))
        return Acad::eCannotScaleNonUniformly;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_location = xform * m_location;
    // A text of several columns repeats its direction (10) and location (11) in an embedded object.
    vt::arx::KeptGeometry columns;
    columns.points = {11};
    columns.directions = {10};
    vtMoveKept(xform, 101, "Embedded Object", columns);
    if (vt::arx::IsTranslation(xform)) return Acad::eOk;
    const AcGeVector3d n = m_normal.isZeroLength() ? AcGeVector3d::kZAxis : m_normal.normal();
    const AcGeVector3d across = direction(), up = n.crossProduct(across).normal();
    const AcGeVector3d moved = xform * across;
    m_height *= vt::arx::StretchOf(xform, up);
    m_width *= vt::arx::StretchOf(xform, across);
    m_normal = vt::arx::MovedNormal(xform, m_normal);
    if (!moved.isZeroLength()) {
        // A text in a plane other than the world's states its direction: readers differ on the
        // axis a rotation there is measured from.
        if (!m_normal.normal().isEqualTo(AcGeVector3d::kZAxis)) m_hasDirection = true;
        if (m_hasDirection) m_direction = moved.normal();
        const AcGeVector3d d = AcGeMatrix3d::planeToWorld(m_normal).inverse() * moved;
        m_rotation = std::atan2(d.y, d.x);
    }
    return Acad::eOk;
}

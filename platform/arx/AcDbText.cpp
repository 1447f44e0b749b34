// AcDbText.cpp: text entities, their DXF groups and their extents.
#include "platform/arx/AcDbText.h"

#include <cmath>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbSymbolTable.h"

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
    KeptRule r = PartRule(subclass, "AcDbText", code, {10, 11, 40, 1, 50, 41, 7, 72, 73, 210});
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
    m_style = def->textStyle();
    m_flags = def->isInvisible() ? 1 : 0;
    m_position = xform * def->position();
    m_halign = def->vtHorizontalMode();
    m_valign = def->vtVerticalMode();
    m_hasAlign = def->vtHasAlignmentPoint();
    m_alignPt = xform * def->alignmentPoint();
    m_normal = def->normal();
    return Acad::eOk;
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
VT_SET(AcDbMText, setRotation(double r), m_rotation = r, true)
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

void AcDbMText::getBoundingPoints(AcGePoint3dArray& points) const
{
    double w = actualWidth(), h = actualHeight();
    int a = static_cast<int>(m_attachment) - 1;
    double left = -(a % 3) * w / 2.0;
    double top = (a / 3) * h / 2.0;
    double c = std::cos(m_rotation), s = std::sin(m_rotation);
    auto at = [&](double x, double y) {
        return AcGePoint3d(m_location.x + x * c - y * s, m_location.y + x * s + y * c, m_location.z);
    };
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
    filer->writeString(1, m_contents.c_str());
    // A style not found when the text was read (a text of a block is read before the styles
    // are linked, or the file names a style it lacks) keeps the name the file gave.
    const std::string style = m_style.isNull() && !m_styleName.empty() ? m_styleName : vt::arx::TextStyleName(m_style);
    if (style != "Standard" || vtWritesDefault(7)) filer->writeString(7, style.c_str());
    if (m_rotation != 0) filer->writeDouble(50, m_rotation * 180.0 / M_PI);
    return filer->filerStatus();
}

KeptRule AcDbMText::vtKeptRule(const std::string& subclass, int code) const
{
    KeptRule r = PartRule(subclass, "AcDbMText", code, {10, 40, 41, 71, 1, 3, 7, 50}, {}, {72});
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
    default: break;
    }
}

Acad::ErrorStatus AcDbMText::dxfInFields(AcDbDxfFiler* filer)
{
    m_chunks.clear();
    Acad::ErrorStatus es = vtReadSubclassGroups(filer);
    m_style = resolveStyle(AcDbObjectId::kNull, m_styleName, filer->database());
    return es;
}

// Moved in world coordinates: position and alignment point go to the object coordinates of the
// moved extrusion direction, and the rotation turns with the text's baseline.
Acad::ErrorStatus AcDbText::transformBy(const AcGeMatrix3d& xform)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(m_normal);
    const AcGeVector3d baseline = xform * (toWorld * AcGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0));
    const AcGeVector3d normal = vt::arx::MovedNormal(xform, m_normal);
    const AcGeMatrix3d toPlane = AcGeMatrix3d::planeToWorld(normal).inverse();
    m_position = toPlane * (xform * (toWorld * m_position));
    m_alignPt = toPlane * (xform * (toWorld * m_alignPt));
    const AcGeVector3d b = toPlane * baseline;
    if (!vt::arx::IsTranslation(xform) && !b.isZeroLength()) m_rotation = std::atan2(b.y, b.x);
    m_normal = normal;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::transformBy(const AcGeMatrix3d& xform)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_location = xform * m_location;
    return Acad::eOk;
}

// AcDbEntity.cpp: entity properties, the text-extent model and DXF-based binary filing.
#include "platform/arx/AcDbEntity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/DrawingLinks.h"
#include "platform/arx/DxfKept.h"
#include "platform/arx/EntityGeometry.h"
#include "platform/arx/AcDbProxyObject.h"

VT_ARX_DEFINE_MEMBERS(AcDbEntity, AcDbObject, "", nullptr)

Acad::ErrorStatus AcCmColor::setColorIndex(uint16_t index)
{
    if (index > 256) return Acad::eInvalidInput;
    m_index = index;
    return Acad::eOk;
}

void AcDbExtents::addPoint(const AcGePoint3d& p)
{
    if (!m_set) {
        m_min = m_max = p;
        m_set = true;
        return;
    }
    m_min = AcGePoint3d(std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z));
    m_max = AcGePoint3d(std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z));
}

void AcDbExtents::addExt(const AcDbExtents& e)
{
    if (e.isEmpty()) return;
    addPoint(e.minPoint());
    addPoint(e.maxPoint());
}

size_t AcDbEntity::renamesOf(bool layerTable) const
{
    const AcDbDatabase* db = database();
    if (!db) return kOutside;
    return AcDbSymbolTable::vtRenamesOf(layerTable ? db->layerTableId() : db->linetypeTableId());
}

void AcDbEntity::vtJoined()
{
    if (m_layerSince == kOutside) m_layerSince = renamesOf(true);
    if (m_linetypeSince == kOutside) m_linetypeSince = renamesOf(false);
}

Acad::ErrorStatus AcDbEntity::setLayer(const ACHAR* name)
{
    if (!name || !*name) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_layer = name;
    m_layerSince = renamesOf(true);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setColorIndex(uint16_t index)
{
    if (index > 256) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_color.setColorIndex(index);
    vtDropKept(420); // a colour set anew replaces the file's true colour and colour name
    vtDropKept(430);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setColor(const AcCmColor& c) { return setColorIndex(c.colorIndex()); }

Acad::ErrorStatus AcDbEntity::setLinetype(const ACHAR* name)
{
    if (!name || !*name) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_linetype = name;
    m_linetypeSince = renamesOf(false);
    return Acad::eOk;
}

void AcDbEntity::setDatabaseDefaults(AcDbDatabase*)
{
    if (!vtBeginWrite()) return;
    m_layer = std::string("0");
    m_color = AcCmColor();
    m_linetype = std::string("ByLayer");
    m_layerSince = renamesOf(true);
    m_linetypeSince = renamesOf(false);
}

// An entity of a kind the model does not hold is measured from the groups it keeps.
Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents& extents) const
{
    if (const AcDbProxyEntity* p = AcDbProxyEntity::cast(this)) return vt::arx::ExtentsOfKept(*p, extents);
    return Acad::eNotApplicable;
}

bool AcDbEntity::vtInPaperLayout() const
{
    AcDbDatabase* db = database();
    if (!db || !ownerId().isValid() || ownerId() == db->modelSpaceId()) return false;
    if (ownerId() == db->paperSpaceId()) return true;
    const AcDbBlockTableRecord* b = AcDbBlockTableRecord::cast(ownerId().stub()->obj);
    return b && b->isLayout();
}

vt::arx::KeptRule AcDbEntity::vtKeptRule(const std::string& subclass, int code) const
{
    if (subclass == "AcDbEntity" && (code == 8 || code == 6 || code == 62 || code == 67)) return vt::arx::KeptRule::kModel;
    return vt::arx::KeptRule::kKeep;
}

const ACHAR* AcDbEntity::layer() const
{
    const AcDbDatabase* db = database();
    // A name read from a file (before the entity joined the database) names its record as of
    // the read.
    if (!db) return m_layer.c_str();
    return AcDbSymbolTable::vtNameNow(db->layerTableId(), m_layer, m_layerSince == kOutside ? 0 : m_layerSince).c_str();
}

const ACHAR* AcDbEntity::linetype() const
{
    const AcDbDatabase* db = database();
    if (!db) return m_linetype.c_str();
    return AcDbSymbolTable::vtNameNow(db->linetypeTableId(), m_linetype, m_linetypeSince == kOutside ? 0 : m_linetypeSince)
        .c_str();
}

Acad::ErrorStatus AcDbEntity::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbObject::dxfOutFields(filer);
    filer->writeString(100, "AcDbEntity");
    if (vtInPaperLayout()) filer->writeInt16(67, 1);
    filer->writeString(8, layer());
    if (m_linetype != "ByLayer") filer->writeString(6, linetype());
    if (m_color.colorIndex() != 256) filer->writeInt16(62, static_cast<int16_t>(m_color.colorIndex()));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbEntity::dxfInFields(AcDbDxfFiler* filer)
{
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    if (!filer->atSubclassData("AcDbEntity")) return filer->filerStatus();
    resbuf rb;
    while (filer->readItem(&rb) == Acad::eOk) {
        if (rb.restype == 100) {
            filer->pushBackItem();
            break;
        }
        vtReadEntityGroup(rb);
    }
    return filer->filerStatus();
}

bool AcDbEntity::vtReadEntityGroup(const resbuf& rb)
{
    switch (rb.restype) {
    case 8:
        if (rb.resval.rstring && *rb.resval.rstring) m_layer = rb.resval.rstring, m_layerSince = renamesOf(true);
        return true;
    case 6:
        if (rb.resval.rstring && *rb.resval.rstring) m_linetype = rb.resval.rstring, m_linetypeSince = renamesOf(false);
        return true;
    case 62: m_color.setColorIndex(static_cast<uint16_t>(rb.resval.rint < 0 ? -rb.resval.rint : rb.resval.rint)); return true;
    default: return false;
    }
}

Acad::ErrorStatus AcDbEntity::vtReadSubclassGroups(AcDbDxfFiler* filer)
{
    // A record without subclass markers (R12) has the entity's groups among its own, and so has
    // one that marks the entity's groups alone (a damaged record): its class's groups follow
    // the entity's marker.
    bool marked = false;
    for (size_t i = filer->vtPosition(); i < filer->groups().size() && !marked; ++i)
        marked = filer->groups()[i].code == 100 && filer->groups()[i].text != "AcDbEntity";
    Acad::ErrorStatus es = marked ? AcDbEntity::dxfInFields(filer) : AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    if (!marked) filer->atSubclassData("AcDbEntity");
    resbuf rb;
    while (filer->readItem(&rb) == Acad::eOk) {
        if (rb.restype == 101) break;
        if (!marked && vtReadEntityGroup(rb)) continue;
        if (rb.restype != 100) vtReadGroup(rb);
    }
    return Acad::eOk;
}

void AcDbEntity::vtCopyEntityFields(const AcDbEntity& src)
{
    vt::arx::DatabaseAccess::kept(this) = src.vtKept();
    // As the groups do: the linetype and the colour only when they are not by layer.
    if (!src.m_layer.empty()) m_layer = src.m_layer, m_layerSince = src.m_layerSince;
    if (src.m_linetype != "ByLayer" && !src.m_linetype.empty()) m_linetype = src.m_linetype, m_linetypeSince = src.m_linetypeSince;
    if (src.m_color.colorIndex() != 256) m_color.setColorIndex(src.m_color.colorIndex());
}

Acad::ErrorStatus AcDbEntity::dwgOutFields(AcDbDwgFiler* filer) const { return vt::arx::FileOutViaDxf(this, filer); }
Acad::ErrorStatus AcDbEntity::dwgInFields(AcDbDwgFiler* filer) { return vt::arx::FileInViaDxf(this, filer); }

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode, bool openErased)
{
    return acdbOpenObject(entity, id, mode, openErased);
}

AcGePoint2d AcGiTextStyle::extents(const ACHAR* text, bool, int length, bool) const
{
    std::string s = text ? text : "";
    if (length >= 0 && static_cast<size_t>(length) < s.size()) s.resize(static_cast<size_t>(length));
    if (s.empty()) return AcGePoint2d(0, 0);
    return AcGePoint2d(vt::arx::TextWidth(s, m_size, m_xscale), m_size);
}

Acad::ErrorStatus fromAcDbTextStyle(AcGiTextStyle& style, const AcDbObjectId& styleId)
{
    if (!styleId.isValid()) return Acad::eKeyNotFound;
    AcDbTextStyleTableRecord* rec = AcDbTextStyleTableRecord::cast(styleId.stub()->obj);
    if (!rec) return Acad::eNotThatKindOfClass;
    style.setXScale(rec->xScale());
    if (rec->textSize() > 0) style.setTextSize(rec->textSize());
    return Acad::eOk;
}

namespace vt::arx {

int CountChars(const std::string& text)
{
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

double TextWidth(const std::string& text, double height, double widthFactor)
{
    return CountChars(text) * 0.6 * height * widthFactor;
}

std::vector<std::string> MTextLines(const std::string& contents)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < contents.size(); ++i) {
        char c = contents[i];
        if (c == '\n') { lines.emplace_back(); continue; }
        if (c == '{' || c == '}') continue;
        if (c != '\\' || i + 1 >= contents.size()) { lines.back() += c; continue; }
        char code = contents[++i];
        switch (code) {
        case 'P': lines.emplace_back(); break;
        case '\\': case '{': case '}': lines.back() += code; break;
        case '~': lines.back() += ' '; break;
        case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;
        case 'S': { // stacked text a^b or a/b: shown as its characters
            size_t end = contents.find(';', i);
            std::string s = contents.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            for (char& ch : s) if (ch == '^' || ch == '#') ch = '/';
            lines.back() += s;
            i = end == std::string::npos ? contents.size() : end;
            break;
        }
        default: { // \A1; \H2.5x; \fArial|b0; \C1; \Q15; \T2; \W0.8; ...: skip to ';'
            size_t end = contents.find(';', i);
            i = end == std::string::npos ? contents.size() : end;
            break;
        }
        }
    }
    return lines;
}

KeptRule PartRule(const std::string& subclass, const char* mine, int code, std::initializer_list<int> model,
                  std::initializer_list<int> run, std::initializer_list<int> standIn)
{
    if (subclass != mine) return KeptRule::kKeep;
    for (int c : model)
        if (c == code) return KeptRule::kModel;
    for (int c : run)
        if (c == code) return KeptRule::kRun;
    for (int c : standIn)
        if (c == code) return KeptRule::kStandIn;
    return KeptRule::kKeep;
}

bool IsTranslation(const AcGeMatrix3d& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m.entry[r][c] != (r == c ? 1.0 : 0.0)) return false;
    return true;
}

AcGeVector3d ObjectShift(const AcGeMatrix3d& translation, const AcGeVector3d& normal)
{
    const AcGeVector3d t(translation.entry[0][3], translation.entry[1][3], translation.entry[2][3]);
    const AcGeVector3d n = normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal();
    if (n.isEqualTo(AcGeVector3d::kZAxis) && n.x == 0 && n.y == 0) return t;
    return AcGeMatrix3d::planeToWorld(n).inverse() * t;
}

AcGeVector3d MovedNormal(const AcGeMatrix3d& xform, const AcGeVector3d& normal)
{
    if (IsTranslation(xform)) return normal;
    // The moved x and y axes of the plane span the moved plane; their cross product is its
    // normal on the side that sees them in the order they had.
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(normal);
    const AcGeVector3d x = xform * (toWorld * AcGeVector3d::kXAxis), y = xform * (toWorld * AcGeVector3d::kYAxis);
    const AcGeVector3d n = x.crossProduct(y).normal();
    return n.isZeroLength() ? normal : n;
}

double StretchOf(const AcGeMatrix3d& xform, const AcGeVector3d& direction)
{
    const double before = direction.length();
    if (before == 0) return 1;
    const double k = (xform * direction).length() / before;
    return std::fabs(k - 1) < 1e-12 ? 1 : k;
}

bool KeepsShapeIn(const AcGeMatrix3d& xform, const AcGeVector3d& normal)
{
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(normal);
    const AcGeVector3d x = xform * (toWorld * AcGeVector3d::kXAxis), y = xform * (toWorld * AcGeVector3d::kYAxis);
    const double xx = x.dotProduct(x), yy = y.dotProduct(y), tol = 1e-10 * std::max(xx, yy);
    return xx > 0 && std::fabs(xx - yy) <= tol && std::fabs(x.dotProduct(y)) <= tol;
}

bool ExtrudesAlong(const AcGeMatrix3d& xform, const AcGeVector3d& normal)
{
    const AcGeVector3d n = normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal();
    const AcGeVector3d z = xform * n;
    return z.crossProduct(MovedNormal(xform, n)).length() <= 1e-10 * z.length();
}

namespace {

bool Holds(const std::vector<int>& codes, int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

AcGeVector3d VectorOf(const DxfGroup& g) { return AcGeVector3d(g.pt[0], g.pt[1], g.pt[2]); }

// A coordinate the file left out (read as 0) is given where it is no longer 0, so that a save
// writes it; one that stays 0 stays left out.
void SetVector(DxfGroup& g, const AcGeVector3d& v)
{
    g.pt[0] = v.x;
    g.pt[1] = v.y;
    if (g.dim == 3) g.pt[2] = v.z;
    if (g.dim < 3 && v.z != 0) {
        g.pt[2] = v.z;
        g.dim = 3;
    } else if (g.dim < 2 && v.y != 0) {
        g.dim = 2;
    }
}

// Moves the geometry of groups [from, to) of a record (see KeptGeometry); whether any moved.
bool MoveGroups(std::vector<DxfGroup>& g, size_t from, size_t to, const AcGeMatrix3d& xform, const KeptGeometry& what)
{
    bool moved = false;
    AcGeVector3d normal = what.extrusion.value_or(AcGeVector3d::kZAxis);
    if (!what.extrusion)
        for (size_t i = from; i < to; ++i)
            if (what.normal && g[i].code == what.normal && g[i].dim) normal = VectorOf(g[i]);
    const AcGeVector3d turned = MovedNormal(xform, normal);
    for (size_t i = from; i < to; ++i) {
        DxfGroup& d = g[i];
        if (d.dim && Holds(what.points, d.code)) {
            const AcGePoint3d p = xform * AcGePoint3d(d.pt[0], d.pt[1], d.dim == 3 ? d.pt[2] : 0);
            SetVector(d, p.asVector());
            moved = true;
        } else if (d.dim && Holds(what.offsets, d.code)) {
            SetVector(d, xform * VectorOf(d));
            moved = true;
        } else if (d.dim && Holds(what.directions, d.code)) {
            const AcGeVector3d v = xform * VectorOf(d);
            if (!v.isZeroLength()) SetVector(d, v.normal() * VectorOf(d).length());
            moved = true;
        } else if (d.dim && what.normal && d.code == what.normal) {
            SetVector(d, turned);
            moved = true;
        } else if (!d.dim && what.thickness && d.code == what.thickness) {
            // Extruded along the normal: the moved extrusion measured along the new normal.
            const double k = (xform * normal.normal()).dotProduct(turned);
            if (std::fabs(k - 1) >= 1e-12) {
                d.text = AcDbDxfFiler::vtFormatDouble(std::strtod(d.text.c_str(), nullptr) * k);
                moved = true;
            }
        }
    }
    return moved;
}

} // namespace

// An entity's groups: room for them is made once, not grown group by group.
constexpr size_t kGroupsReserved = 32;

Acad::ErrorStatus FileOutViaDxf(const AcDbObject* obj, AcDbDwgFiler* filer)
{
    AcDbDxfFiler tmp(obj->database());
    tmp.groups().reserve(kGroupsReserved);
    DatabaseAccess::setFiling(obj, true);
    DxfOutKept(obj, &tmp);
    DatabaseAccess::setFiling(obj, false);
    const auto& g = tmp.groups();
    // The copy takes every group but the header's handle, reactors, extension dictionary and
    // owner, which it has of its own; other applications' groups of the header go with it. A
    // record without subclass markers (R12) has its values right after that header.
    std::vector<bool> own(g.size(), false);
    bool owner = false;
    for (size_t i = 0; i < g.size(); ++i) {
        const int c = g[i].code;
        if (c == 5 || c == 105) {
            own[i] = true;
        } else if (c == 102) {
            size_t end = i + 1;
            while (end < g.size() && g[end].code != 102) ++end;
            const bool mine = g[i].text == "{ACAD_REACTORS" || g[i].text == "{ACAD_XDICTIONARY";
            for (size_t k = i; k <= end && k < g.size(); ++k) own[k] = mine;
            i = end;
        } else if (c == 330 && !owner) {
            own[i] = owner = true;
        } else {
            break;
        }
    }
    // A copy of an object read from a file keeps what the file gave, as the object does.
    filer->writeBool(!obj->vtKept().empty());
    filer->writeUInt32(static_cast<uint32_t>(std::count(own.begin(), own.end(), false)));
    for (size_t i = 0; i < g.size(); ++i)
        if (!own[i]) DwgWriteGroup(filer, g[i]);
    return filer->filerStatus();
}

Acad::ErrorStatus FileInViaDxf(AcDbObject* obj, AcDbDwgFiler* filer)
{
    AcDbDxfFiler tmp(obj->database());
    bool kept = false;
    uint32_t n = 0;
    filer->readBool(&kept);
    filer->readUInt32(&n);
    tmp.groups().reserve(std::min<size_t>(n, kGroupsReserved * 8));
    DwgReadGroups(filer, n, tmp.groups());
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    DatabaseAccess::setFilingIn(obj, true);
    Acad::ErrorStatus es = obj->dxfInFields(&tmp);
    DatabaseAccess::setFilingIn(obj, false);
    if (kept) DatabaseAccess::kept(obj) = std::move(tmp.groups());
    return es;
}

} // namespace vt::arx

// An entity of a kind the model does not hold moves in the groups it keeps (its kind refuses
// what a matrix cannot carry exactly, the groups unchanged).
Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d& xform)
{
    AcDbProxyEntity* p = AcDbProxyEntity::cast(this);
    if (!p) return Acad::eNotApplicable;
    const vt::arx::Refusal r = vt::arx::RefusalFor(*p, xform);
    if (r != vt::arx::Refusal::kNone) return vt::arx::RefusalStatus(r);
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    const Acad::ErrorStatus es = vt::arx::TransformKept(*p, xform);
    if (es != Acad::eOk) return es;
    // A hatch moved away from its boundary objects is associative to them no more: moved in a
    // selection that leaves one out, at once; moved alone, unless they follow by the same
    // matrix before the next save (DrawingLinks.h).
    if (vt::arx::IsAssociativeHatch(*p) && vt::arx::MovedTogether::Active() &&
        !vt::arx::MovedTogether::Holds(vt::arx::HatchBoundaries(*p)))
        vt::arx::DropHatchAssociation(*p);
    vt::arx::NoteMoved(*this, xform);
    return es;
}

void AcDbEntity::vtMoveKept(const AcGeMatrix3d& xform, int markerCode, const char* marker, const vt::arx::KeptGeometry& what)
{
    if (vt::arx::IsTranslation(xform) && what.points.empty()) return;
    vt::arx::KeptGroups& kept = vt::arx::DatabaseAccess::kept(this);
    if (kept.empty()) return;
    std::vector<vt::arx::DxfGroup> g = kept.groups();
    bool moved = false;
    if (!marker) {
        size_t end = 0;
        while (end < g.size() && g[end].code != 101) ++end;
        moved = vt::arx::MoveGroups(g, 0, end, xform, what);
        // A record that gave no extrusion is extruded along +z: where the matrix turns that
        // over, the turned extrusion is written after its groups, as the thickness changed sign.
        bool given = false;
        for (size_t i = 0; i < end; ++i) given = given || (g[i].code == what.normal && g[i].dim);
        const AcGeVector3d turned = vt::arx::MovedNormal(xform, AcGeVector3d::kZAxis);
        if (what.normal && !what.extrusion && !given && !turned.isEqualTo(AcGeVector3d::kZAxis)) {
            vt::arx::DxfGroup n;
            n.code = what.normal;
            n.dim = 3;
            n.pt[0] = turned.x, n.pt[1] = turned.y, n.pt[2] = turned.z;
            g.insert(g.begin() + static_cast<std::ptrdiff_t>(end), n);
            ++end;
            moved = true;
        }
        bool hasX = false;
        for (size_t i = 0; i < end && what.xDirection; ++i) hasX = hasX || (g[i].code == what.xDirection && g[i].dim);
        const AcGeVector3d x = xform * AcGeVector3d::kXAxis;
        if (what.xDirection && !hasX && !x.isZeroLength() && !x.normal().isEqualTo(AcGeVector3d::kXAxis)) {
            const AcGeVector3d u = x.normal();
            vt::arx::DxfGroup d;
            d.code = what.xDirection;
            d.dim = 3;
            d.pt[0] = u.x, d.pt[1] = u.y, d.pt[2] = u.z;
            g.insert(g.begin() + static_cast<std::ptrdiff_t>(end), d);
            moved = true;
        }
    } else {
        for (size_t i = 0; i < g.size(); ++i) {
            if (g[i].code != markerCode || g[i].text != marker) continue;
            size_t end = i + 1;
            while (end < g.size() && g[end].code != 100 && g[end].code != 101) ++end;
            moved = vt::arx::MoveGroups(g, i + 1, end, xform, what) || moved;
            i = end - 1;
        }
    }
    if (moved) kept = g;
}

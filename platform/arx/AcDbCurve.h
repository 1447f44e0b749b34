// AcDbCurve.h: lines, circles, ellipses, light-weight polylines (bulges, widths, closed) and
// leaders (vertices and an annotation). Extents are exact for lines, circles, ellipses and their
// arcs and polyline bulges (their ends and the points furthest along each axis); polyline widths
// are not counted.
#pragma once

#include <vector>

#include "platform/arx/AcDbEntity.h"

class AcDbCurve : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbCurve)
};

class AcDbLine : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbLine)
public:
    AcDbLine() = default;
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : m_start(start), m_end(end) {}
    AcGePoint3d startPoint() const { return m_start; }
    AcGePoint3d endPoint() const { return m_end; }
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& p);
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& p);
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override { return vtReadSubclassGroups(filer); }
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    bool vtCopyFiledFields(const AcDbObject* src) override;
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;

protected:
    void vtReadGroup(const resbuf& rb) override;

private:
    AcGePoint3d m_start, m_end;
};

class AcDbCircle : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbCircle)
public:
    AcDbCircle() = default;
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
        : m_center(center), m_normal(normal), m_radius(radius) {}
    AcGePoint3d center() const { return m_center; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& p);
    double radius() const { return m_radius; }
    Acad::ErrorStatus setRadius(double r);
    AcGeVector3d normal() const { return m_normal; }
    // The centre in world coordinates (center() is in the circle's object coordinates).
    AcGePoint3d vtWorldCenter() const;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override { return vtReadSubclassGroups(filer); }
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;

protected:
    void vtReadGroup(const resbuf& rb) override;

private:
    AcGePoint3d m_center;
    AcGeVector3d m_normal{0, 0, 1};
    double m_radius = 0;
};

class AcDbEllipse : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbEllipse)
public:
    AcDbEllipse() = default;
    AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                double radiusRatio, double startAngle = 0.0, double endAngle = 6.283185307179586)
        : m_center(center), m_normal(unitNormal), m_major(majorAxis), m_ratio(radiusRatio), m_start(startAngle),
          m_end(endAngle) {}
    AcGePoint3d center() const { return m_center; }
    AcGeVector3d normal() const { return m_normal; }
    AcGeVector3d majorAxis() const { return m_major; }
    AcGeVector3d minorAxis() const;
    double radiusRatio() const { return m_ratio; }
    double startAngle() const { return m_start; }
    double endAngle() const { return m_end; }
    Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                          double radiusRatio, double startAngle = 0.0, double endAngle = 6.283185307179586);
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override { return vtReadSubclassGroups(filer); }
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;

protected:
    void vtReadGroup(const resbuf& rb) override;

private:
    AcGePoint3d m_center;
    AcGeVector3d m_normal{0, 0, 1}, m_major{1, 0, 0};
    double m_ratio = 1, m_start = 0, m_end = 6.283185307179586;
};

class AcDbPolyline : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbPolyline)
public:
    AcDbPolyline() = default;
    explicit AcDbPolyline(unsigned int numVerts) { (void)numVerts; }
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0);
    Acad::ErrorStatus removeVertexAt(unsigned int index);
    unsigned int numVerts() const { return static_cast<unsigned int>(m_verts.size()); }
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& pt) const;
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& pt) const;
    Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
    bool isClosed() const { return m_closed; }
    void setClosed(bool closed);
    double elevation() const { return m_elevation; }
    void setElevation(double e);
    // The extrusion direction: vertices and elevation are in the object coordinates of it.
    AcGeVector3d normal() const { return m_normal; }
    // A vertex in world coordinates.
    Acad::ErrorStatus vtWorldPointAt(unsigned int index, AcGePoint3d& pt) const;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;
    // The place among the vertices as read of the vertex at `index`, SIZE_MAX for a vertex
    // added since: a save writes each vertex's groups the model does not hold (its identifier,
    // 91) with it.
    size_t vtReadVertex(size_t index) const;

protected:
    void vtReadGroup(const resbuf& rb) override;

private:
    struct Vertex {
        AcGePoint2d pt;
        double bulge = 0, startWidth = -1, endWidth = -1;
        int32_t readAt = -1; // its place among the vertices as read; -1 for one added since
    };
    std::vector<Vertex> m_verts;
    bool m_closed = false;
    int m_otherFlags = 0; // the flags of group 70 other than closed (line-type generation ...)
    double m_elevation = 0, m_constWidth = 0;
    AcGeVector3d m_normal{0, 0, 1};
};

class AcDbLeader : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbLeader)
public:
    AcDbLeader() = default;
    bool appendVertex(const AcGePoint3d& pt);
    int numVertices() const { return static_cast<int>(m_verts.size()); }
    AcGePoint3d vertexAt(int i) const { return i >= 0 && i < numVertices() ? m_verts[static_cast<size_t>(i)] : AcGePoint3d(); }
    bool setVertexAt(int i, const AcGePoint3d& pt);
    Acad::ErrorStatus attachAnnotation(const AcDbObjectId& annoId);
    Acad::ErrorStatus detachAnnotation();
    AcDbObjectId annotationObjId() const { return m_annotation; }
    // A leader told that its annotation is erased (it is a persistent reactor of its text, as
    // files have it) is detached from it.
    void erased(const AcDbObject* dbObj, bool erasing = true) override;
    // Re-evaluates the leader against its annotation (nothing to lay out in this stand-in).
    Acad::ErrorStatus evaluateLeader();
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    // Arrowhead, path type, hook line and text size are the file's (a new leader writes defaults).
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;

protected:
    void vtReadGroup(const resbuf& rb) override;

private:
    std::vector<AcGePoint3d> m_verts;
    AcDbObjectId m_annotation;
    std::string m_dimStyle = "Standard"; // the name of its dimension style, as the file gave it
};

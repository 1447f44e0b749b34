// CTwinkle.h: shows the user where some entities are. A box with crossed diagonals is drawn
// around each entity as temporary vectors; the boxes flicker through colours 1 to 6 while the
// mouse moves, and the keyboard zooms in ("-"), out ("+") or to the boxes ("Z") until a pick,
// "S", "E", "Q", Enter or a blank ends it. CPointPolygon is the list of box corners.
//
// Boxes are taken in the user coordinate system of the working database, two corners per entity
// that opens; an erased entity (or one that does not open) adds none. The zoom runs with OSMODE
// held at 0, so that object snaps never move its window corners.
#pragma once

#include <vector>

#include "platform/arx/AcDbObjectId.h"
#include "platform/arx/AcGePoint3d.h"

class CPointPolygon {
public:
    void Append(const AcGePoint3d& point) { m_points.push_back(point); }
    int GetSize() const { return static_cast<int>(m_points.size()); }
    const AcGePoint3d& operator[](int i) const { return m_points[static_cast<size_t>(i)]; }
    // 0 for an empty list. Otherwise min = (smallest X, smallest Y, 0) and max = (largest X,
    // largest Y, 0) over all the points, and 1. The search starts from the first point, so any
    // coordinate counts, however far out.
    int GetExtents(AcGePoint3d& min, AcGePoint3d& max) const;

private:
    std::vector<AcGePoint3d> m_points;
};

class CTwinkle {
public:
    // Copies the ids and collects a box for each entity that opens.
    explicit CTwinkle(const AcDbObjectIdArray& ids);
    ~CTwinkle() = default;
    CTwinkle(const CTwinkle&) = delete;
    CTwinkle& operator=(const CTwinkle&) = delete;

    // The interactive loop; the temporary vectors are gone and the prompt line is cleared when it
    // ends. Input that ends (or is cancelled) ends it as a pick does.
    void Run();
    void DrawBoxes(int colour);
    // The k-th box: its four sides and both diagonals.
    void DrawBox(int colour, int highlight, int k);
    // Zooms to a window around the boxes: factor 2.0 fits them exactly. Nothing without a box.
    void ZoomToBoxes(double factor);
    // The corners of all boxes, computed once.
    void ComputeExtents();

    int BoxCount() const { return m_corners.GetSize() / 2; }
    const AcGePoint3d& LowerLeft() const { return m_lowerLeft; }
    const AcGePoint3d& UpperRight() const { return m_upperRight; }

private:
    bool m_hidden = false;
    bool m_extentsKnown = false;
    bool m_haveExtents = false;
    AcGePoint3d m_lowerLeft;
    AcGePoint3d m_upperRight;
    AcDbObjectIdArray m_ids;
    CPointPolygon m_corners;
};

// What the highlight command does with its list: nothing for an empty list, else a CTwinkle
// over the ids is run. Runs inside a command (the zoom keys run the host's ZOOM).
void TwinkleEntities(const AcDbObjectIdArray& ids);

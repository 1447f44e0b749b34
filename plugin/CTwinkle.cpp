// CTwinkle.cpp: boxes around entities as temporary vectors, their flicker and the zoom keys
// (see CTwinkle.h).
#include "plugin/CTwinkle.h"

#include <cctype>
#include <string>

#include "cad/Acadvar.h"
#include "cad/AcadUtils/ArxDbgUtils.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/resbuf.h"
#include "platform/host/aced.h"

namespace {

// Turns each entity's extents into a pair of corners once, at construction, and from then on works
// on the corners alone. The input loop redraws the boxes in the next colour for each event that is
// neither a key nor a pick, and after a zoom draws them again in colour 2. Extents over all
// corners are computed at the first zoom to the boxes and kept. Leaving the loop redraws the
// viewport, which removes the vectors.
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr const char kPrompt[] = "\rMOVE MOUSE to 'flicker'or Zoom set/+ zoom out/- zoom in/Exit: ";
// acedGrRead's tracking flags: report cursor movement, no message outside the limits.
constexpr int kTrackMovement = 9;
// The event types of acedGrRead taken apart here.
constexpr int kKeyEvent = 2;
constexpr int kPickEvent = 3;

void ToAds(const AcGePoint3d& p, ads_point out)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

} // namespace

int CPointPolygon::GetExtents(AcGePoint3d& min, AcGePoint3d& max) const
{
    if (m_points.empty())
        return 0;
    // X and Y are searched separately, so the results need not be points of the list: (5,2) and
    // (1,7) give (1,2,0) and (5,7,0).
    double minX = m_points.front().x, minY = m_points.front().y;
    double maxX = minX, maxY = minY;
    for (const AcGePoint3d& p : m_points) {
        if (p.x < minX) minX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.x > maxX) maxX = p.x;
        if (p.y > maxY) maxY = p.y;
    }
    min = AcGePoint3d(minX, minY, 0);
    max = AcGePoint3d(maxX, maxY, 0);
    return 1;
}

CTwinkle::CTwinkle(const AcDbObjectIdArray& ids) : m_ids(ids)
{
    for (int i = 0; i < m_ids.length(); ++i) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, m_ids.at(i), AcDb::kForRead) != Acad::eOk || !entity)
            continue;
        AcDbExtents extents;
        const Acad::ErrorStatus es = entity->getGeomExtents(extents);
        // Closed before the status is tested, so an entity without extents does not stay open.
        entity->close();
        if (es != Acad::eOk)
            continue;
        // The corners go in as a pair or not at all: box k is found at 2k and 2k + 1, and BoxCount
        // halves the size.
        m_corners.Append(ArxDbgUtils::wcsToUcsPoint(extents.minPoint()));
        m_corners.Append(ArxDbgUtils::wcsToUcsPoint(extents.maxPoint()));
    }
}

void CTwinkle::ComputeExtents()
{
    if (m_extentsKnown)
        return;
    // Set even when there are no corners, so an empty list is not searched again. The stored
    // result stays valid because corners are added only in the constructor.
    m_extentsKnown = true;
    m_haveExtents = m_corners.GetExtents(m_lowerLeft, m_upperRight) != 0;
}

void CTwinkle::DrawBox(int colour, int highlight, int k)
{
    (void)highlight; // the boxes are drawn plain
    ads_point p1, p2, p3, p4;
    ToAds(m_corners[2 * k], p1);
    ToAds(m_corners[2 * k + 1], p2);
    // The two missing corners come from the diagonal: (1,1) and (4,3) give p3 = (4,1) and p4 =
    // (1,3).
    acutPolar(p1, 0.0, p2[0] - p1[0], p3);
    acutPolar(p1, kHalfPi, p2[1] - p1[1], p4);
    acedGrDraw(p1, p3, colour, 0);
    acedGrDraw(p3, p2, colour, 0);
    acedGrDraw(p2, p4, colour, 0);
    acedGrDraw(p4, p1, colour, 0);
    acedGrDraw(p1, p2, colour, 0);
    acedGrDraw(p4, p3, colour, 0);
}

void CTwinkle::DrawBoxes(int colour)
{
    if (m_hidden)
        return;
    for (int k = 0; k < BoxCount(); ++k)
        DrawBox(colour, 0, k);
}

void CTwinkle::ZoomToBoxes(double factor)
{
    ComputeExtents();
    if (!m_haveExtents)
        return;
    ads_point ll, ur, c1, c2;
    ToAds(m_lowerLeft, ll);
    ToAds(m_upperRight, ur);
    const double a = acutAngle(ll, ur);
    const double d = acutDistance(ll, ur);
    // With factor 2.0 the distance is -d, which carries each corner along the diagonal onto the
    // other: (0,0) and (3,4), with d = 5, become (3,4) and (0,0), the same window.
    acutPolar(ll, a - kPi, d - d * factor, c1);
    acutPolar(ur, a, d - d * factor, c2);
    Acadvar osmode("OSMODE", true);
    osmode.SetShort(0);
    acedCommand(RTSTR, "._ZOOM", RTSTR, "_W", RT3DPOINT, c1, RT3DPOINT, c2, RTNONE);
}

void CTwinkle::Run()
{
    acutPrintf("%s", kPrompt);
    DrawBoxes(2);
    int flicker = 1;
    for (;;) {
        int type = 0;
        resbuf event;
        if (acedGrRead(kTrackMovement, &type, &event) != RTNORM)
            break; // cancelled, or no input left
        if (type == kPickEvent)
            break;
        if (type != kKeyEvent) {
            DrawBoxes(flicker);
            flicker = flicker == 6 ? 1 : flicker + 1;
            continue;
        }
        // toupper is defined only for unsigned char values and EOF, hence the cast; small letters
        // then work like capitals.
        const int key = std::toupper(static_cast<unsigned char>(event.resval.rint));
        if (key == 'S' || key == 'E' || key == 'Q' || key == '\r' || key == ' ')
            break;
        if (key == '-' || key == '+' || key == 'Z') {
            if (key == '-')
                acedCommand(RTSTR, "._ZOOM", RTSTR, "2X", RTNONE);
            else if (key == '+')
                acedCommand(RTSTR, "._ZOOM", RTSTR, ".5X", RTNONE);
            else
                ZoomToBoxes(2.0);
            DrawBoxes(2);
        }
        acutPrintf("%s", kPrompt);
    }
    acedRedraw(nullptr, 1);
    // The 107 blanks cover the 62 characters of the prompt.
    acutPrintf("\r%s", std::string(107, ' ').c_str());
}

void TwinkleEntities(const AcDbObjectIdArray& ids)
{
    // An empty list shows no prompt. A list in which no entity opens still runs the loop, with no
    // boxes to draw.
    if (ids.length() == 0)
        return;
    CTwinkle twinkle(ids);
    twinkle.Run();
}

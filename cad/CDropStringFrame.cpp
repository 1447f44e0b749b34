// CDropStringFrame.cpp: the frames drawn around keynote labels (circle, ellipse, hexagon,
// octagon, rectangle), measured from the label's box and drawn in the label's own space (its
// block, whichever space is current), and the change of a label's frame shape
// from the context menu. Frame and label name each other: the label's tag 3 holds the
// frame's handle, the frame's tag 0 the label's. Status failures are shown with the source
// name "DropString".
#include "cad/CDropString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CadAppServices.h"
#include "cad/CheckStatus.h"
#include "cad/DocLock.h"
#include "cad/XdataTags.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"

namespace {

constexpr const char* kSource = "DropString";

AcDbDatabase* Working()
{
    return acdbHostApplicationServices()->workingDatabase();
}

// A closed polyline through the points, each vertex with bulge 0 and widths -1.
AcDbPolyline* Polyline(const std::vector<AcGePoint2d>& points)
{
    AcDbPolyline* pline = new AcDbPolyline(static_cast<unsigned int>(points.size()));
    pline->setDatabaseDefaults(Working());
    for (size_t i = 0; i < points.size(); ++i)
        pline->addVertexAt(static_cast<unsigned int>(i), points[i], 0.0, -1.0, -1.0);
    pline->setClosed(true);
    return pline;
}

// The points from a start point and the steps that follow it, each added to the one before;
// with `back` the start point again at the end.
std::vector<AcGePoint2d> Walk(AcGePoint2d start, std::initializer_list<std::pair<double, double>> steps,
                              bool back)
{
    std::vector<AcGePoint2d> points{start};
    AcGePoint2d at = start;
    for (const auto& step : steps) {
        at = AcGePoint2d(at.x + step.first, at.y + step.second);
        points.push_back(at);
    }
    if (back)
        points.push_back(start);
    return points;
}

using FrameMaker = AcDbEntity* (*)(const NoteMeasure& m);

AcDbEntity* Circle(const NoteMeasure& m)
{
    AcDbCircle* circle = new AcDbCircle(m.centre, AcGeVector3d(0, 0, 1),
                                        m.width / 2 + std::max(m.charWidth / 2, m.height));
    circle->setDatabaseDefaults(Working());
    return circle;
}

AcDbEntity* Ellipse(const NoteMeasure& m)
{
    return new AcDbEllipse(m.centre, AcGeVector3d(0, 0, 1),
                           AcGeVector3d(m.width / 2 * 1.1 + std::max(m.height, m.charWidth), 0, 0), 0.5, 0.0,
                           6.283185307179586);
}

AcDbEntity* Octagon(const NoteMeasure& m)
{
    const double margin = std::max(m.charWidth / 4, m.height);
    const double k = std::cos(M_PI / 4);
    const double s = m.width / (2 * k + 1) + margin;
    const double sk = s * k;
    return Polyline(Walk(AcGePoint2d(m.centre.x - m.width / 2 - margin, m.centre.y - s / 2),
                         {{0, s}, {sk, sk}, {s, 0}, {sk, -sk}, {0, -s}, {-sk, -sk}, {-s, 0}}, true));
}

AcDbEntity* Hexagon(const NoteMeasure& m)
{
    const double margin = std::max(m.charWidth / 2, m.height);
    const double r = m.width / (2 * 0.5 + 1) + margin;
    const double rise = 0.8660254037844386 * r;
    return Polyline(Walk(AcGePoint2d(m.centre.x - m.width / 2 - margin, m.centre.y),
                         {{0.5 * r, rise}, {r, 0}, {0.5 * r, -rise}, {-0.5 * r, -rise}, {-r, 0}}, true));
}

AcDbEntity* Rectangle(const NoteMeasure& m)
{
    const double cw = m.charWidth;
    return Polyline(Walk(AcGePoint2d(m.centre.x - m.width / 2 - cw / 2, m.centre.y - m.height / 2 - cw / 2),
                         {{0, m.height + cw}, {m.width + cw, 0}, {0, -(m.height + cw)}}, false));
}

// Appends the frame to the block that holds the label (model space, paper space or a block),
// whichever space is current: the frame stands beside its label, where the label's next change
// finds it and erases it.
Acad::ErrorStatus AppendBesideLabel(AcDbEntity* frame, const AcDbMText* label, AcDbObjectId& frameId)
{
    AcDbBlockTableRecord* space = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(space, label->ownerId(), AcDb::kForWrite);
    if (es != Acad::eOk)
        return es;
    es = space->appendAcDbEntity(frameId, frame);
    space->close();
    return es;
}

// Draws the frame that `make` builds around the label and links frame and label.
bool DrawFrame(AcDbDatabase* db, const char* handle, FrameMaker make, const char* shape, int line)
{
    AcDbMText* label = nullptr;
    NoteMeasure m;
    if (!MeasureNoteText(db, handle, label, m))
        return false;
    AcDbEntity* frame = make(m);
    ArxDbgAppXdata frameData(kXdataAppName, Working());
    frameData.setStringByTag(XdataTag::kFrameOwner, handle);
    frameData.writeToObject(frame);
    AcDbObjectId frameId;
    if (CheckStatus(kSource, line, AppendBesideLabel(frame, label, frameId)) != Acad::eOk) {
        delete frame;
        label->close();
        return false;
    }
    frame->close();
    if (CadAppServices* app = CadAppServicesGet())
        app->AttachPersistentReactor(frameId);
    CString frameHandle;
    ArxDbgUtils::objectIdToHandleText(frameId, frameHandle);
    ArxDbgAppXdata labelData(kXdataAppName, db);
    labelData.readFromObject(label);
    labelData.setStringByTag(XdataTag::kFrameHandle, frameHandle);
    labelData.setStringByTag(XdataTag::kFrameShape, shape);
    labelData.writeToObject(label);
    label->close();
    return true;
}

} // namespace

bool MeasureNoteText(AcDbDatabase* db, const char* handle, AcDbMText*& mtext, NoteMeasure& m)
{
    AcDbObjectId id;
    if (CheckStatus(kSource, 429, ArxDbgUtils::handleTextToObjectId(db, handle, id, false)) != Acad::eOk)
        return false;
    AcDbEntity* entity = nullptr;
    if (CheckStatus(kSource, 434, acdbOpenAcDbEntity(entity, id, AcDb::kForWrite)) != Acad::eOk)
        return false;
    AcDbMText* text = AcDbMText::cast(entity);
    if (!text) {
        entity->close();
        return false;
    }
    // The box's corners in world coordinates: a label of another drawing may be mirrored (its
    // lines run to the left, seen from the back of its plane) or turned, so that they come in any
    // order. The frame surrounds the box as the drawing shows it.
    text->getBoundingPoints(m.points);
    AcDbExtents box;
    for (const AcGePoint3d& p : m.points)
        box.addPoint(p);
    m.width = box.maxPoint().x - box.minPoint().x;
    m.height = box.maxPoint().y - box.minPoint().y;
    m.centre = AcGePoint3d(box.minPoint().x + m.width / 2, box.minPoint().y + m.height / 2, 0);
    // One character's width: the box's width over the contents' length in bytes, formatting
    // codes included. Empty contents have no characters: the frame is then drawn from the
    // box alone.
    const size_t length = std::strlen(text->contentsConst());
    m.charWidth = length ? m.width / static_cast<double>(length) : 0.0;
    mtext = text;
    return true;
}

bool DrawNoteCircle(AcDbDatabase* db, const char* handle)
{
    return DrawFrame(db, handle, Circle, "circle", 534);
}

bool DrawNoteEllipse(AcDbDatabase* db, const char* handle)
{
    return DrawFrame(db, handle, Ellipse, "ellipse", 632);
}

bool DrawNoteOctagon(AcDbDatabase* db, const char* handle)
{
    return DrawFrame(db, handle, Octagon, "octagon", 728);
}

bool DrawNoteHexagon(AcDbDatabase* db, const char* handle)
{
    return DrawFrame(db, handle, Hexagon, "hexagon", 847);
}

bool DrawNoteRectangle(AcDbDatabase* db, const char* handle)
{
    return DrawFrame(db, handle, Rectangle, "rectangle", 913);
}

bool RebuildNoteFrame(AcDbDatabase* db, const char* handle)
{
    AcDbObjectId id;
    if (CheckStatus(kSource, 470, ArxDbgUtils::handleTextToObjectId(db, handle, id, false)) != Acad::eOk)
        return false;
    AcDbEntity* label = nullptr;
    if (CheckStatus(kSource, 475, acdbOpenAcDbEntity(label, id, AcDb::kForRead)) != Acad::eOk)
        return false;
    CString shape;
    std::unique_ptr<ArxDbgAppXdata> xdata = ReadAppXdata(label, db);
    bool hasShape = xdata && xdata->getStringByTag(XdataTag::kFrameShape, shape, false);
    label->close();
    if (!hasShape)
        return false;
    static const struct {
        const char* shape;
        bool (*draw)(AcDbDatabase*, const char*);
    } builders[] = {{"circle", DrawNoteCircle},
                    {"ellipse", DrawNoteEllipse},
                    {"hexagon", DrawNoteHexagon},
                    {"octagon", DrawNoteOctagon},
                    {"rectangle", DrawNoteRectangle}};
    for (const auto& b : builders)
        if (shape == b.shape)
            return b.draw(db, handle);
    return false;
}

bool ChangeNoteFrame(const char* shape)
{
    DocLock lock;
    CadAppServices* app = CadAppServicesGet();
    AcDbObjectIdArray ids;
    if (!app || app->SelectObjectIds(ids) == 0)
        return false;
    AcDbDatabase* db = Working();
    bool changed = false;
    for (const AcDbObjectId& id : ids) {
        if (!IsKeynoteLabelId(db, id))
            continue;
        AcDbEntity* entity = nullptr;
        if (CheckStatus(kSource, 569, acdbOpenAcDbEntity(entity, id, AcDb::kForWrite)) != Acad::eOk)
            continue;
        if (AcDbMText::cast(entity)) {
            ArxDbgAppXdata xdata(kXdataAppName, db);
            xdata.readFromObject(entity);
            CString frame;
            if (!xdata.getStringByTag(XdataTag::kFrameHandle, frame, false) || frame.IsEmpty())
                xdata.setStringByTag(XdataTag::kFrameHandle, "0000");
            xdata.setStringByTag(XdataTag::kFrameShape, shape ? shape : "");
            xdata.writeToObject(entity);
            entity->close();
            changed = true;
            app->ModifiedNoteIds().append(id);
        } else {
            entity->close();
        }
    }
    ArxDbgUtils::sendCommandToCurrentDocument("_NoteModified", false);
    return changed;
}

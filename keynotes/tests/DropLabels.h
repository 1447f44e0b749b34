// DropLabels.h: what a keynote drop left in the host's current drawing, for the tests that drag
// a keynote onto the view (from the docked tree or from another program): the circles, the
// labels whose text is the keynote's title, drop texts left behind, and the plug-in's tags.
#pragma once

#include <string>
#include <vector>

#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/resbuf.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/HostImpl.h"

namespace vt::testing {

// Whether the entity's extended data of the plug-in holds the text.
inline bool TaggedWith(AcDbObjectId id, const std::string& text)
{
    AcDbObject* obj = nullptr;
    if (acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk)
        return false;
    resbuf* chain = obj->xData("Tessaplan");
    obj->close();
    bool found = false;
    for (resbuf* rb = chain; rb; rb = rb->rbnext)
        if ((rb->restype == 1000 || rb->restype == 1) && rb->resval.rstring && text == rb->resval.rstring)
            found = true;
    acutRelRb(chain);
    return found;
}

// What the current space holds after a drop.
struct DropResult {
    int circles = 0;
    int dropTexts = 0; // texts still starting with the drag's prefix
    std::vector<AcDbObjectId> labels;
};

inline DropResult AfterDrop(const std::string& title)
{
    DropResult r;
    for (const AcDbObjectId& id : vt::host::CurrentSpaceEntities(acDocManager->curDocument())) {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk)
            continue;
        if (AcDbCircle::cast(e))
            ++r.circles;
        if (AcDbMText* m = AcDbMText::cast(e)) {
            const std::string contents = m->contentsConst();
            if (contents.rfind("QRVCLIPTEXT", 0) == 0)
                ++r.dropTexts;
            if (contents == title)
                r.labels.push_back(id);
        }
        e->close();
    }
    return r;
}

} // namespace vt::testing

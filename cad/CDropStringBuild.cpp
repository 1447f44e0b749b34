// CDropStringBuild.cpp: the keynote-label builders: the plug-in's data written to a label, an
// MText dropped at a picked point, a keynote given to a picked entity, and a leader pointing at
// a new label. Status failures are shown with the source name "DropString".
#include "cad/CDropString.h"

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CadAppServices.h"
#include "cad/CheckStatus.h"
#include "cad/DocLock.h"
#include "cad/XdataTags.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/aced.h"

namespace {

constexpr const char* kSource = "DropString";
constexpr const char* kNoFrame = "0000";
constexpr const char* kNoShape = "none";

AcDbDatabase* Working()
{
    return acdbHostApplicationServices()->workingDatabase();
}

// A point the user gives; false when the prompt was not answered with one.
bool GetPoint(const ads_point base, const char* prompt, AcGePoint3d& out)
{
    ads_point pt = {0, 0, 0};
    if (acedGetPoint(base, prompt, pt) != RTNORM)
        return false;
    out = AcGePoint3d(pt[0], pt[1], pt[2]);
    return true;
}

} // namespace

bool WriteNoteXdata(AcDbEntity* entity, const char* keynoteId, const char* noteText, const char* frameHandle,
                    const char* shape)
{
    DocLock lock;
    ArxDbgAppXdata xdata(kXdataAppName, Working());
    xdata.setStringByTag(XdataTag::kKeynoteId, keynoteId ? keynoteId : "");
    xdata.setStringByTag(XdataTag::kKeynoteText, noteText ? noteText : "");
    if (frameHandle)
        xdata.setStringByTag(XdataTag::kFrameHandle, frameHandle);
    if (shape)
        xdata.setStringByTag(XdataTag::kFrameShape, shape);
    return xdata.writeToObject(entity) == Acad::eOk;
}

bool DropNoteMText(const char* keynoteId, const char* noteText, CString& handle)
{
    DocLock lock;
    AcGePoint3d at;
    if (!GetPoint(nullptr, "\nSelect MTEXT location:", at))
        return false;
    AcDbMText* mtext = new AcDbMText();
    mtext->setDatabaseDefaults(Working());
    mtext->setAttachment(AcDbMText::kBottomLeft);
    mtext->setLocation(at);
    mtext->setContents(noteText ? noteText : "");
    WriteNoteXdata(mtext, keynoteId, noteText, kNoFrame, kNoShape);
    AcDbObjectId id;
    if (ArxDbgUtils::appendToCurrentSpaceWithId(mtext, id, Working()) != Acad::eOk) {
        delete mtext;
        return false;
    }
    mtext->close();
    ArxDbgUtils::objectIdToHandleText(id, handle);
    return true;
}

bool AssignNoteToEntity(const char* keynoteId, const char* noteText, CString& handle)
{
    AcDbEntity* entity = ArxDbgUtils::pickEntity("Select entity to assign", AcDb::kForWrite);
    if (!entity)
        return false;
    WriteNoteXdata(entity, keynoteId, noteText, kNoFrame, kNoShape);
    ArxDbgUtils::objectHandleText(entity, handle);
    entity->close();
    return true;
}

bool DropNoteLeader(const char* keynoteId, const char* noteText)
{
    AcDbMText* mtext = nullptr;
    AcGePoint3d from, to;
    {
        // The prompts and the new label run with command events off; a cancelled prompt puts
        // the flag back as it was.
        CommandEventsOff quiet;
        if (!GetPoint(nullptr, "\nLeader Start:", from))
            return false;
        ads_point base = {from.x, from.y, from.z};
        if (!GetPoint(base, "\nTo Point:", to))
            return false;
        double dimtxt = 0.18, dimscale = 1.0;
        ArxDbgUtils::getRealSysVar("DIMTXT", dimtxt);
        ArxDbgUtils::getRealSysVar("DIMSCALE", dimscale);
        mtext = new AcDbMText();
        mtext->setDatabaseDefaults(Working());
        mtext->setTextHeight(dimtxt * dimscale);
        mtext->setAttachment(AcDbMText::kMiddleLeft);
        mtext->setLocation(to);
        mtext->setContents(noteText ? noteText : "");
        WriteNoteXdata(mtext, keynoteId, noteText, kNoFrame, kNoShape);
    }
    // The label is appended with command events as they were found, so that it is taken as a
    // new entity of the drawing.
    AcDbObjectId textId;
    if (CheckStatus(kSource, 330, ArxDbgUtils::appendToCurrentSpaceWithId(mtext, textId, Working())) != Acad::eOk) {
        delete mtext;
        return false;
    }
    mtext->close();
    CommandEventsOff quiet;
    AcDbLeader* leader = new AcDbLeader();
    leader->appendVertex(from);
    leader->appendVertex(to);
    AcDbObjectId leaderId;
    if (CheckStatus(kSource, 341, ArxDbgUtils::appendToCurrentSpaceWithId(leader, leaderId, Working())) != Acad::eOk) {
        delete leader;
        return false;
    }
    leader->close();
    if (acdbOpenObject(leader, leaderId, AcDb::kForWrite) == Acad::eOk) {
        leader->attachAnnotation(textId);
        leader->evaluateLeader();
        leader->close();
    }
    return true;
}

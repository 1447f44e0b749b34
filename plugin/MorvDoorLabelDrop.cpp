// MorvDoorLabelDrop.cpp: the commands that make keynote labels from the keynote the keynotes
// application's tree dropped (its key and description are the application object's drag
// data): as MText, as a leader, as an assignment to an entity, through the menu shown at the
// drop, and as a chart; and NoteModified, which redraws the frames of changed labels.
#include <memory>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CDropString.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/host/aced.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win32/ui.h"
#include "platform/win32/window.h"
#include "plugin/CEntitysActionQueue.h"
#include "plugin/MorvDoorLabelCmd.h"
#include "plugin/PersistManager.h"
#include "plugin/Tessaplan.h"

namespace {

ChartWriteFn g_chart = nullptr;

AcDbDatabase* WorkingDatabase()
{
    return acdbHostApplicationServices()->workingDatabase();
}

// The tree-drop menu: its items in order (id 0 a separator).
struct DropMenuItem {
    UINT id;
    const char* text;
};
const DropMenuItem kDropMenu[] = {
    {kDropDimLeader, "&Dim Leader"},
    {0, nullptr},
    {kDropMText, "&MText"},
    {kDropHexagon, "MText &Hexagon"},
    {kDropOctagon, "MText &Octagon"},
    {kDropRectangle, "MText &Rectangle"},
    {kDropCircle, "MText &Circle"},
    {kDropEllipse, "MText &Ellipse"},
    {0, nullptr},
    {kDropAssign, "&Assign Entity"},
    {0, nullptr},
    {kDropCancel, "&Cancel"},
};

UINT ShowDropMenu()
{
    HMENU menu = CreatePopupMenu();
    for (const DropMenuItem& item : kDropMenu) {
        if (item.id == 0)
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenu(menu, MF_STRING, item.id, item.text);
    }
    POINT at{0, 0};
    GetCursorPos(&at);
    CFrameWnd* frame = acedGetAcadFrame();
    UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0,
                                                   frame ? frame->m_hWnd : nullptr, nullptr));
    DestroyMenu(menu);
    return chosen;
}

// An MText label framed by the shape of the menu item; the label is then watched by the
// drawing's persistent reactor, so that its frame follows later changes.
void FramedLabel(Tessaplan* app, UINT item)
{
    CString handle;
    if (!DropNoteMText(app->m_dragKey, app->m_dragDescription, handle))
        return;
    AcDbDatabase* db = WorkingDatabase();
    switch (item) {
    case kDropHexagon: DrawNoteHexagon(db, handle); break;
    case kDropRectangle: DrawNoteRectangle(db, handle); break;
    case kDropCircle: DrawNoteCircle(db, handle); break;
    case kDropEllipse: DrawNoteEllipse(db, handle); break;
    case kDropOctagon: DrawNoteOctagon(db, handle); break;
    default: break;
    }
    AcDbObjectId id;
    if (ArxDbgUtils::handleTextToObjectId(db, handle, id, true) == Acad::eOk)
        app->AttachPersistentReactor(id);
}

} // namespace

void SetKeynoteChartWriter(ChartWriteFn write)
{
    g_chart = write;
}

void MorvDoorLabelCmd::qrvDimLeader()
{
    if (Tessaplan* app = TessaplanGet())
        DropNoteLeader(app->m_dragKey, app->m_dragDescription);
}

void MorvDoorLabelCmd::qrvMtextOnly()
{
    Tessaplan* app = TessaplanGet();
    CString handle;
    if (app)
        DropNoteMText(app->m_dragKey, app->m_dragDescription, handle);
}

// Makes a picked entity the label of the dropped keynote and queues it as added; the data
// manager hears of it with the next hand-over of the queue.
void MorvDoorLabelCmd::qrvAssignment()
{
    Tessaplan* app = TessaplanGet();
    CString handle;
    if (!app || !AssignNoteToEntity(app->m_dragKey, app->m_dragDescription, handle))
        return;
    app->ClearChangeQueue();
    app->QueueChange(handle, kEntityAppended);
}

void MorvDoorLabelCmd::qrvTreeDrop()
{
    Tessaplan* app = TessaplanGet();
    if (!app)
        return;
    app->ClearChangeQueue();
    UINT item = ShowDropMenu();
    if (item == 0)
        return;
    acutPrintf("\nDescription: [%s]", app->m_dragDescription.GetString());
    acutPrintf("\nKeyNoter   : [%s]", app->m_dragKey.GetString());
    switch (item) {
    case kDropDimLeader: qrvDimLeader(); break;
    case kDropMText: qrvMtextOnly(); break;
    case kDropAssign: qrvAssignment(); break;
    case kDropCancel: break;
    case kDropHexagon:
    case kDropRectangle:
    case kDropCircle:
    case kDropEllipse:
    case kDropOctagon: FramedLabel(app, item); break;
    default: break;
    }
}

void MorvDoorLabelCmd::QRVBubble()
{
    Tessaplan* app = TessaplanGet();
    if (!app)
        return;
    acutPrintf("\nSelect Chart location:");
    ads_point pt;
    if (acedGetPoint(nullptr, nullptr, pt) != RTNORM)
        return;
    if (g_chart)
        g_chart(AcGePoint3d(pt[0], pt[1], pt[2]));
    app->ClearChangeQueue();
}

// Redraws the frames of the labels recorded since the last run, newest first. The reactor
// records nothing meanwhile, so the plug-in's own rewrites do not come back as changes.
void MorvDoorLabelCmd::NoteModified()
{
    acutPrintf("MorvDoorLabelCmd::NoteModified\n");
    InNoteModified = true;
    while (!ModifiedNoteIds.isEmpty()) {
        ProcessNoteModified(ModifiedNoteIds.last());
        ModifiedNoteIds.removeLast();
    }
    InNoteModified = false;
}

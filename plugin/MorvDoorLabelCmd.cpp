// MorvDoorLabelCmd.cpp: the command table, its registration in each edition, and the commands
// that drive the drawing's data-manager interface, post entity changes or show the plug-in's
// dialogs. The keynote-label commands live in MorvDoorLabelDrop.cpp.
#include "plugin/MorvDoorLabelCmd.h"

#include <memory>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CAcadCadIterEntAll.h"
#include "cad/CUserEntity.h"
#include "cad/EntityWrapperFactory.h"
#include "cad/NamedData.h"
#include "cad/QRVNonEntDataObject.h"
#include "cad/XqrvAcDbStringObject.h"
#include "coordination/CCadEntity.h"
#include "coordination/CCadFactory.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/QrvStartup.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/host/AcEdCommandStack.h"
#include "platform/host/aced.h"
#include "platform/mfc/CArray.h"
#include "platform/win32/resources.h"
#include "platform/win32/ui.h"
#include "plugin/CAboutQRV.h"
#include "plugin/CEntitysActionQueue.h"
#include "plugin/CRegVal.h"
#include "plugin/CSelectDB.h"
#include "plugin/CTwinkle.h"
#include "plugin/Tessaplan.h"

namespace {

const char kNotOn[] = "\nQRV is not turned on";
const char kMustBeOn[] = "\nQRV Must be turned on prior to using this function";

const MorvCommand kCommands[] = {
    {"QRVReAssign", 19, &MorvDoorLabelCmd::QRVReAssign},
    {"QRVabout", 3, &MorvDoorLabelCmd::QRVabout},
    {"QRVSysSetup", 6, &MorvDoorLabelCmd::QRVSysSetup},
    {"QRVLumoOptions", 5, &MorvDoorLabelCmd::QRVLumoOptions},
    {"QRVTransfer", 8, &MorvDoorLabelCmd::QRVTransfer},
    {"QRVWorksheetDlg", 10, &MorvDoorLabelCmd::QRVWorksheetDlg},
    {"QRVTest", 9, &MorvDoorLabelCmd::QRVTest},
    {"QRVPost", 7, &MorvDoorLabelCmd::QRVPost},
    {"QRVPostAll", 32780, &MorvDoorLabelCmd::QRVPostAll},
    {"QRVWORKSHEET", 32776, &MorvDoorLabelCmd::QRVWORKSHEET},
    {"QRVSCHEDULE", 32774, &MorvDoorLabelCmd::QRVSCHEDULE},
    {"QRVMAP", 32772, &MorvDoorLabelCmd::QRVMAP},
    {"QRVDUMP", 32771, &MorvDoorLabelCmd::QRVDUMP},
    {"QRVSNOOP", 32787, &MorvDoorLabelCmd::QRVSNOOP},
    {"QRVPROJECT", 32782, &MorvDoorLabelCmd::QRVPROJECT},
    {"QRVPORTAL", 32781, &MorvDoorLabelCmd::QRVPORTAL},
    {"QRVTWINKLE", 32773, &MorvDoorLabelCmd::QRVTWINKLE},
    {"QRVShownopages", 32784, &MorvDoorLabelCmd::QRVShownopages},
    {"QRVShowAssigned", 32783, &MorvDoorLabelCmd::QRVShowAssigned},
    {"qrvDimLeader", 11, &MorvDoorLabelCmd::qrvDimLeader},
    {"qrvMtextOnly", 12, &MorvDoorLabelCmd::qrvMtextOnly},
    {"qrvAssignment", 13, &MorvDoorLabelCmd::qrvAssignment},
    {"qrvTreeDrop", 14, &MorvDoorLabelCmd::qrvTreeDrop},
    {"qrvHelp", 16, &MorvDoorLabelCmd::qrvHelp},
    {"QRVBubble", 17, &MorvDoorLabelCmd::QRVBubble},
    {"qrvAddManually", 18, &MorvDoorLabelCmd::qrvAddManually},
    {"NoteModified", 31, &MorvDoorLabelCmd::NoteModified},
    {"QRVDB", 20, &MorvDoorLabelCmd::QRVDB},
    {"QRVUserAdd", 33, &MorvDoorLabelCmd::QRVUserAdd},
    {"QRVUserDel", 34, &MorvDoorLabelCmd::QRVUserDel},
    {"QRVUserMod", 35, &MorvDoorLabelCmd::QRVUserMod},
    {"QRVSchedText", 21, &MorvDoorLabelCmd::QRVSchedText},
};

// The current drawing's interface (made when missing), or null.
CQrvInterfaceX* Interface()
{
    Tessaplan* app = TessaplanGet();
    return app ? app->getInterface(nullptr) : nullptr;
}

// The current drawing's interface when it is on; null otherwise.
CQrvInterfaceX* InterfaceOn()
{
    CQrvInterfaceX* iface = Interface();
    return iface && iface->m_on ? iface : nullptr;
}

AcDbDatabase* WorkingDatabase()
{
    return acdbHostApplicationServices()->workingDatabase();
}

// Runs a dialog of the plug-in with its language module as the current resource module; the
// module that was current before is put back.
template <class Dialog> void ShowWithResources()
{
    Tessaplan* app = TessaplanGet();
    HINSTANCE saved = AfxGetResourceHandle();
    if (app)
        AfxSetResourceHandle(app->GetResourceModule());
    auto dialog = std::make_unique<Dialog>();
    dialog->DoModal();
    AfxSetResourceHandle(saved);
}

// The entities of a space block ("*Model_Space", "*Paper_Space"), erased ones left out.
AcDbObjectIdArray SpaceEntities(AcDbDatabase* db, const char* blockName)
{
    AcDbObjectIdArray ids;
    AcDbBlockTable* table = nullptr;
    if (!db || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return ids;
    AcDbBlockTableRecord* block = nullptr;
    Acad::ErrorStatus es = table->getAt(blockName, block, AcDb::kForRead);
    table->close();
    if (es != Acad::eOk)
        return ids;
    AcDbBlockTableRecordIterator* raw = nullptr;
    if (block->newIterator(raw, true, true) == Acad::eOk) {
        std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
        for (; !it->done(); it->step(true, true)) {
            AcDbObjectId id;
            if (it->getEntityId(id) == Acad::eOk)
                ids.append(id);
        }
    }
    block->close();
    return ids;
}

// Highlights the entities of a space block that `wanted` picks out (by the current drawing's
// interface, the database and the entity's handle text); the list to highlight is emptied first.
void HighlightSpace(const char* space, bool (*wanted)(CQrvInterfaceX*, AcDbDatabase*, const CString&))
{
    Tessaplan* app = TessaplanGet();
    if (!app)
        return;
    app->twinkleIds.removeAll();
    CQrvInterfaceX* iface = Interface();
    AcDbDatabase* db = WorkingDatabase();
    if (iface && db) {
        for (const AcDbObjectId& id : SpaceEntities(db, space)) {
            CString handle;
            ArxDbgUtils::objectIdToHandleText(id, handle);
            if (wanted(iface, db, handle))
                app->twinkleIds.append(id);
        }
    }
    MorvDoorLabelCmd::QRVTWINKLE();
}

} // namespace

const MorvCommand* MorvDoorLabelCmd::Table(int& count)
{
    count = static_cast<int>(sizeof kCommands / sizeof kCommands[0]);
    return kCommands;
}

const char* MorvDoorLabelCmd::RegisteredName(const MorvCommand& c)
{
#ifdef VT_EDITION_AEC
    return c.name;
#else
    return c.handler == &MorvDoorLabelCmd::qrvAddManually ? "QRVAddManually" : c.name;
#endif
}

#ifdef VT_EDITION_AEC
void MorvDoorLabelCmd::registerCommands()
{
    for (const MorvCommand& c : kCommands)
        registerCommand(groupName(), c.name, c.number, c.handler, 0);
}
#else
void MorvDoorLabelCmd::registerCommands()
{
    AcEdCommandStack* stack = acedRegCmds;
    if (!stack || m_registered)
        return;
    m_registered = true;
    for (const MorvCommand& c : kCommands) {
        const char* name = RegisteredName(c);
        stack->addCommand(name, name, name, ACRX_CMD_MODAL, c.handler, nullptr, -1, nullptr);
    }
}

MorvDoorLabelCmd::~MorvDoorLabelCmd()
{
    AcEdCommandStack* stack = acedRegCmds;
    if (!stack || !m_registered)
        return;
    for (const MorvCommand& c : kCommands)
        stack->removeGroup(RegisteredName(c));
}
#endif

void MorvDoorLabelCmd::QRVReAssign()
{
    acutPrintf("\nThis method has not yet been implemented");
}

void MorvDoorLabelCmd::QRVabout()
{
    ShowWithResources<CAboutQRV>();
}

void MorvDoorLabelCmd::QRVSysSetup()
{
    if (Tessaplan* app = TessaplanGet())
        app->RunInterfaceCommand(cmdSystemSetup, nullptr);
}

void MorvDoorLabelCmd::QRVLumoOptions()
{
    if (Tessaplan* app = TessaplanGet())
        app->RunInterfaceCommand(cmdOptionsMenu, nullptr);
}

void MorvDoorLabelCmd::QRVTransfer() {}

void MorvDoorLabelCmd::QRVWorksheetDlg() {}

void MorvDoorLabelCmd::QRVUserDel() {}

void MorvDoorLabelCmd::QRVUserMod() {}

void MorvDoorLabelCmd::QRVSchedText() {}

// Detaches the drawing from its project, switches the master pane off and shuts the data
// manager down: a developer's reset, kept as a command on purpose.
void MorvDoorLabelCmd::QRVTest()
{
    Tessaplan* app = TessaplanGet();
    if (!app)
        return;
    if (CQrvInterfaceX* iface = app->getInterface(nullptr))
        if (iface->m_factory)
            iface->m_factory->DataDelete(kQrvDwgDBIDKey);
    app->SetActive(FALSE);
    QrvShutdown();
}

void MorvDoorLabelCmd::QRVPost()
{
    if (Tessaplan* app = TessaplanGet())
        app->ProcessChangeQueue();
}

// Every entity of the drawing that the interface does not report assigned is queued as added
// and as changed; the queue's compaction keeps the addition only.
void MorvDoorLabelCmd::QRVPostAll()
{
    Tessaplan* app = TessaplanGet();
    CQrvInterfaceX* iface = InterfaceOn();
    if (!app || !iface) {
        acutPrintf(kNotOn);
        return;
    }
    CAcadCadIterEntAll all(nullptr);
    while (all.HasNext()) {
        std::unique_ptr<CCadEntity> entity(all.GetNext());
        if (!entity)
            continue;
        CString handle;
        entity->GetHandle(handle);
        if (iface->IsEntityAssigned(handle))
            continue;
        app->QueueChange(handle, kEntityAppended);
        app->QueueChange(handle, kEntityModified);
    }
    app->ProcessChangeQueue();
    // A drawing left in its layout (a sheet, as after plotting) shows paper space, and the walk
    // takes the current space's entities: those of model space, the doors and windows, were not
    // looked at. The user learns so, and how to get there.
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (db && ArxDbgUtils::isPaperSpaceActive(db)) {
        CString layout("its layout");
        resbuf rb{};
        if (acedGetVar("CTAB", &rb) == RTNORM && rb.restype == RTSTR && rb.resval.rstring) {
            layout.Format("the layout \"%s\"", rb.resval.rstring);
            acad_free(rb.resval.rstring);
        }
        acutPrintf("\nQRVPostAll looked at %s (paper space) only: nothing of model space was posted. "
                   "Type MODEL (or TILEMODE 1) to go to model space, then QRVPostAll again.",
                   layout.GetString());
    }
}

void MorvDoorLabelCmd::QRVWORKSHEET()
{
    Tessaplan* app = TessaplanGet();
    if (!app || !InterfaceOn()) {
        acutPrintf(kNotOn);
        return;
    }
    app->RunInterfaceCommand(cmdEntWorksheet, nullptr);
    app->pickedIds.removeAll();
}

void MorvDoorLabelCmd::QRVSCHEDULE()
{
    Tessaplan* app = TessaplanGet();
    if (!app || !InterfaceOn()) {
        acutPrintf(kNotOn);
        return;
    }
    app->RunInterfaceCommand(cmdEntSchedule, nullptr);
}

// The entity mapping of a picked entity, then the offer to give it a page at once. The handle
// of an earlier pick is forgotten first, so that a pick cancelled now never offers a page for
// the entity picked before.
void MorvDoorLabelCmd::QRVMAP()
{
    Tessaplan* app = TessaplanGet();
    CQrvInterfaceX* iface = InterfaceOn();
    if (!app || !iface) {
        acutPrintf(kMustBeOn);
        return;
    }
    app->selectedEntityHandle.Empty();
    iface->DoCommand(cmdEntityMapping);
    CString handle = app->selectedEntityHandle;
    if (handle.IsEmpty() || !iface->m_on)
        return;
    if (AfxMessageBox("Add page for this object now?", MB_YESNO) != IDYES)
        return;
    app->QueueChange(handle, kEntityAppended);
    app->ProcessChangeQueue();
}

void MorvDoorLabelCmd::QRVDUMP()
{
    AcDbDictionary* dict = OpenNamedDataDictionary(kNamedDataDictionary, WorkingDatabase(), false);
    if (!dict)
        return;
    std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
    for (; it && !it->done(); it->next()) {
        AcDbObject* obj = nullptr;
        if (it->getObject(obj, AcDb::kForRead) != Acad::eOk)
            continue;
        if (QRVNonEntDataObject* entry = QRVNonEntDataObject::cast(obj)) {
            CString value;
            entry->GetValue(value);
            acutPrintf("\n%s is: %s", it->name(), value.GetString());
        }
        obj->close();
    }
    dict->close();
}

void MorvDoorLabelCmd::QRVSNOOP()
{
    AcDbDatabase* db = WorkingDatabase();
    CAcadCadIterEntAll selected(db, "Select Entities to view string data");
    while (selected.HasNext()) {
        std::unique_ptr<CCadEntity> entity(selected.GetNext());
        if (!entity)
            continue;
        CString handle;
        entity->GetHandle(handle);
        AcDbObjectId id;
        CString text;
        if (ArxDbgUtils::handleTextToObjectId(db, handle, id, false) == Acad::eOk && ReadEntityString(id, text) == 1)
            acutPrintf("\n%s - %s", handle.GetString(), text.GetString());
        else
            acutPrintf("\n%s has no data!", handle.GetString());
    }
}

void MorvDoorLabelCmd::QRVPROJECT()
{
    if (CQrvInterfaceX* iface = Interface())
        iface->DoCommand(cmdProjectInfo);
}

void MorvDoorLabelCmd::QRVPORTAL()
{
    if (CQrvInterfaceX* iface = Interface())
        iface->DoCommand(cmdPortalPrefs);
}

void MorvDoorLabelCmd::QRVTWINKLE()
{
    Tessaplan* app = TessaplanGet();
    if (app && !app->twinkleIds.isEmpty())
        TwinkleEntities(app->twinkleIds);
}

// The entities of the current space that a mapping knows but no page holds yet.
void MorvDoorLabelCmd::QRVShownopages()
{
    AcDbDatabase* db = WorkingDatabase();
    const char* space = db && ArxDbgUtils::isPaperSpaceActive(db) ? "*Paper_Space" : "*Model_Space";
    HighlightSpace(space, [](CQrvInterfaceX* iface, AcDbDatabase* db, const CString& handle) {
        std::unique_ptr<CCadEntity> wrapper(EntityWrapperFactory(handle, db, false));
        CString mapId;
        return wrapper && wrapper->GetMapId(mapId) && iface->MapExists(mapId) && !iface->IsEntityAssigned(handle);
    });
}

// The entities of model space that a page holds.
void MorvDoorLabelCmd::QRVShowAssigned()
{
    HighlightSpace("*Model_Space", [](CQrvInterfaceX* iface, AcDbDatabase*, const CString& handle) {
        return iface->IsEntityAssigned(handle) != FALSE;
    });
}

void MorvDoorLabelCmd::qrvHelp()
{
    CPreferences prefs;
    CString file = prefs.location + "QRVHelpfile.chm";
    acedHelp(file, nullptr, 0);
}

// The handles of the entities the user selects, in selection order, assigned to pages by hand.
void MorvDoorLabelCmd::qrvAddManually()
{
    CQrvInterfaceX* iface = Interface();
    if (!iface) {
        acutPrintf("\nQRV interface was not created.");
        return;
    }
    if (!iface->m_on) {
        acutPrintf(kNotOn);
        return;
    }
    CStringArray handles;
    ads_name ss;
    int rc = acedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    if (rc == RTCAN)
        return;
    if (rc == RTNORM) {
        int32_t n = 0;
        acedSSLength(ss, &n);
        for (int32_t i = 0; i < n; ++i) {
            ads_name ent;
            AcDbObjectId id;
            if (acedSSName(ss, i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk)
                continue;
            CString handle;
            ArxDbgUtils::objectIdToHandleText(id, handle);
            handles.Add(handle);
        }
        acedSSFree(ss);
    }
    iface->AssignManually(handles);
}

void MorvDoorLabelCmd::QRVDB()
{
    ShowWithResources<CSelectDB>();
}

// Marks an entity, given by its handle, as a user entity with a keynote id and a text, and
// hands it to the data manager as added.
void MorvDoorLabelCmd::QRVUserAdd()
{
    Tessaplan* app = TessaplanGet();
    if (!app || !InterfaceOn()) {
        acutPrintf(kNotOn);
        return;
    }
    char handle[133] = "";
    char keynote[133] = "";
    char text[133] = "";
    if (acedGetString(0, "\nEnter Entity Handle: ", handle) != RTNORM)
        return;
    if (acedGetString(0, "\nEnter KeyNoteId: ", keynote) != RTNORM)
        return;
    if (acedGetString(1, "\nEnter Text: ", text) != RTNORM)
        return;
    if (IsUserEntity(WorkingDatabase(), handle, false))
        ClearUserEntity(handle);
    // An entity that cannot be written (a handle that names nothing) is not handed over.
    if (!WriteUserEntity(handle, keynote, text))
        return;
    app->ClearChangeQueue();
    app->QueueChange(handle, kEntityAppended);
    app->ProcessChangeQueue();
}

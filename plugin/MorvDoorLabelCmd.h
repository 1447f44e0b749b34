// MorvDoorLabelCmd.h: the plug-in's 32 commands and their registration.
//
// With the architectural add-on the object is a command group of the add-on's framework, which
// registers each command with its number under the group "TESSAPLAN" and removes the group at
// unload. The plain edition registers each command with the host's command stack as a group of
// its own name (modal, no context menu), "qrvAddManually" spelled "QRVAddManually", and the
// destructor removes those groups again.
//
// "On" means that the current drawing's data-manager interface has its on flag set. Commands
// that need it print "\nQRV is not turned on" (QRVMAP: "\nQRV Must be turned on prior to using
// this function") and do nothing else. A cancelled prompt ends a command quietly.
#pragma once

#include "platform/arx/AcGePoint3d.h"

#ifdef VT_EDITION_AEC
#include "platform/aec/AecAppArx.h"
#endif

typedef void (*MorvCommandFn)();

// One row of the command table: the global name, the add-on's number and the handler.
struct MorvCommand {
    const char* name;
    int number;
    MorvCommandFn handler;
};

#ifdef VT_EDITION_AEC
class MorvDoorLabelCmd : public AecUiCmd {
public:
    MorvDoorLabelCmd() : AecUiCmd("TESSAPLAN") {}
    ~MorvDoorLabelCmd() override = default;
    void registerCommands() override;
#else
class MorvDoorLabelCmd {
public:
    MorvDoorLabelCmd() = default;
    // Removes the commands registered by registerCommands.
    ~MorvDoorLabelCmd();
    MorvDoorLabelCmd(const MorvDoorLabelCmd&) = delete;
    MorvDoorLabelCmd& operator=(const MorvDoorLabelCmd&) = delete;
    // Adds the commands to the host's command stack in the table's order.
    void registerCommands();

private:
    bool m_registered = false;
#endif

public:
    // The 32 commands in registration order.
    static const MorvCommand* Table(int& count);
    // The name a command is registered under in this edition.
    static const char* RegisteredName(const MorvCommand& c);

    static void QRVReAssign();
    static void QRVabout();
    static void QRVSysSetup();
    static void QRVLumoOptions();
    static void QRVTransfer();
    static void QRVWorksheetDlg();
    static void QRVTest();
    static void QRVPost();
    static void QRVPostAll();
    static void QRVWORKSHEET();
    static void QRVSCHEDULE();
    static void QRVMAP();
    static void QRVDUMP();
    static void QRVSNOOP();
    static void QRVPROJECT();
    static void QRVPORTAL();
    static void QRVTWINKLE();
    static void QRVShownopages();
    static void QRVShowAssigned();
    static void qrvDimLeader();
    static void qrvMtextOnly();
    static void qrvAssignment();
    static void qrvTreeDrop();
    static void qrvHelp();
    static void QRVBubble();
    static void qrvAddManually();
    static void NoteModified();
    static void QRVDB();
    static void QRVUserAdd();
    static void QRVUserDel();
    static void QRVUserMod();
    static void QRVSchedText();
};

// The tree-drop menu's commands.
enum TreeDropItem {
    kDropDimLeader = 2000,
    kDropMText = 2001,
    kDropAssign = 2002,
    kDropCancel = 2003,
    kDropHexagon = 2004,
    kDropRectangle = 2005,
    kDropCircle = 2006,
    kDropEllipse = 2007,
    kDropOctagon = 2008
};

// The keynote chart of QRVBubble is written by code that installs itself here; while nothing is
// installed, QRVBubble writes no chart after its point (the change queue is still emptied).
typedef void (*ChartWriteFn)(const AcGePoint3d& at);
void SetKeynoteChartWriter(ChartWriteFn write);

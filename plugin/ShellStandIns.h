// ShellStandIns.h: the shell's classes that a later change builds in full, as small stand-ins
// so that start-up and shut-down run their real steps: the entity context menu (added and
// removed; it offers no menu yet), the command group (registers no command yet) and the host
// side of the specification server client (no server: every request ends empty).
// Delete each with the change that builds the real class.
#pragma once

#include "coordination/CSpecInterfaceBase.h"
#include "platform/host/AcEdUIContext.h"

#ifdef VT_EDITION_AEC
#include "platform/aec/AecAppArx.h"
#endif

class CQRVContextMenu : public AcEdUIContext {
public:
    ~CQRVContextMenu() override = default;
    void* getMenuContext(const AcRxClass*, const AcDbObjectIdArray&) override { return nullptr; }
    void onCommand(uint32_t) override {}
    void OnUpdateMenu() override {}
};

#ifdef VT_EDITION_AEC
class MorvDoorLabelCmd : public AecUiCmd {
public:
    MorvDoorLabelCmd() : AecUiCmd("TESSAPLAN") {}
    ~MorvDoorLabelCmd() override = default;
    void registerCommands() override {}
};
#else
class MorvDoorLabelCmd {
public:
    // The plain edition's registration: adds the group's commands to the host's stack.
    void registerCommands() {}
};
#endif

class CSpecInterFace : public CSpecInterfaceBase {
public:
    CString EditWorksheetSpecs(const char*, const char*, const char*, const char*, const char*, const char*) override
    {
        return CString();
    }
};

// AcEdCommandStack.h: the host's registered commands, by group, with a global and a local name.
//
// addCommand refuses (eDuplicateKey) a global or local name that a registered command already
// has (without case), and a command without a name or function (eInvalidInput). Lookup is
// without case; the host's command line reads "_NAME" as a global name, "NAME" as a local name
// and then a global one, ".NAME" as a built-in command only and "'NAME" as a transparent
// command inside another command's prompt.
#pragma once

#include <string>
#include <vector>

#include "platform/arx/AcRxObject.h"
#include "platform/arx/AcadErrorStatus.h"
#include "platform/win32/types.h"

typedef void (*AcRxFunctionPtr)();

#define ACRX_CMD_MODAL 0x00000000
#define ACRX_CMD_TRANSPARENT 0x00000001
#define ACRX_CMD_USEPICKSET 0x00000002
#define ACRX_CMD_REDRAW 0x00000004
#define ACRX_CMD_NOPERSPECTIVE 0x00000008
#define ACRX_CMD_NOMULTIPLE 0x00000010
#define ACRX_CMD_NOTILEMODE 0x00000020
#define ACRX_CMD_NOPAPERSPACE 0x00000040
#define ACRX_CMD_SESSION 0x00200000

class AcEdUIContext;

class AcEdCommand {
public:
    const ACHAR* globalName() const { return m_global.c_str(); }
    const ACHAR* localName() const { return m_local.c_str(); }
    const ACHAR* groupName() const { return m_group.c_str(); }
    int32_t commandFlags() const { return m_flags; }
    AcRxFunctionPtr functionAddr() const { return m_fn; }
    int functionCode() const { return m_fcode; }
    HINSTANCE resourceHandle() const { return m_resource; }

    std::string m_group, m_global, m_local;
    int32_t m_flags = 0;
    AcRxFunctionPtr m_fn = nullptr;
    int m_fcode = -1;
    HINSTANCE m_resource = nullptr;
};

class AcEdCommandStack : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcEdCommandStack)
public:
    ~AcEdCommandStack() override;
    Acad::ErrorStatus addCommand(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName, const ACHAR* cmdLocalName,
                                 int32_t commandFlags, AcRxFunctionPtr FunctionAddr,
                                 AcEdUIContext* UIContext = nullptr, int fcode = -1,
                                 HINSTANCE hResourceHandle = nullptr, AcEdCommand** cmdIdPtr = nullptr);
    // eKeyNotFound when the group has no such command.
    Acad::ErrorStatus removeCmd(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName);
    // eKeyNotFound when no command has that group.
    Acad::ErrorStatus removeGroup(const ACHAR* groupName);
    AcEdCommand* lookupGlobalCmd(const ACHAR* cmdName);
    AcEdCommand* lookupLocalCmd(const ACHAR* cmdName);
    // Local name first, then global.
    AcEdCommand* lookupCmd(const ACHAR* cmdName, bool globalLookup = false);

    // Host internals: the commands in registration order.
    const std::vector<AcEdCommand*>& vtCommands() const { return m_cmds; }

private:
    std::vector<AcEdCommand*> m_cmds;
};

// The host's command stack (null before the host started).
AcEdCommandStack* vtAcedRegCmds();
#define acedRegCmds (vtAcedRegCmds())

// AcEdCommandStack.cpp: registered commands, compared without case.
#include "platform/host/AcEdCommandStack.h"

#include <strings.h>

// Holds the registered commands as heap objects in registration order and finds them by linear
// search. addCommand creates them; removeCmd, removeGroup and the destructor delete them, so a
// pointer from a lookup or from cmdIdPtr is good only until its command is removed.
VT_ARX_DEFINE_MEMBERS(AcEdCommandStack, AcRxObject, "", new AcEdCommandStack())

namespace {
bool same(const std::string& a, const ACHAR* b)
{
    // A null name matches nothing, so a lookup or removal given null ends as not found and
    // strcasecmp never sees the null.
    return b && strcasecmp(a.c_str(), b) == 0;
}
} // namespace

AcEdCommandStack::~AcEdCommandStack()
{
    for (AcEdCommand* c : m_cmds) delete c;
}

Acad::ErrorStatus AcEdCommandStack::addCommand(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName,
                                               const ACHAR* cmdLocalName, int32_t commandFlags,
                                               AcRxFunctionPtr FunctionAddr, AcEdUIContext* UIContext, int fcode,
                                               HINSTANCE hResourceHandle, AcEdCommand** cmdIdPtr)
{
    (void)UIContext;
    // An empty group name is accepted, only a null one is refused. An empty or null local name is
    // no error either: the global name stands in for it.
    if (!cmdGroupName || !cmdGlobalName || !*cmdGlobalName || !FunctionAddr) return Acad::eInvalidInput;
    const ACHAR* local = (cmdLocalName && *cmdLocalName) ? cmdLocalName : cmdGlobalName;
    for (AcEdCommand* c : m_cmds) {
        // Each new name is compared with both names of every command, because lookupCmd falls back
        // from local to global names. With global LINE and local LINEA registered, a new command
        // with the global name linea is refused.
        if (same(c->m_global, cmdGlobalName) || same(c->m_local, local) || same(c->m_global, local) ||
            same(c->m_local, cmdGlobalName))
            return Acad::eDuplicateKey;
    }
    AcEdCommand* c = new AcEdCommand();
    c->m_group = cmdGroupName;
    c->m_global = cmdGlobalName;
    c->m_local = local;
    c->m_flags = commandFlags;
    c->m_fn = FunctionAddr;
    c->m_fcode = fcode;
    c->m_resource = hResourceHandle;
    m_cmds.push_back(c);
    if (cmdIdPtr) *cmdIdPtr = c;
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeCmd(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName)
{
    for (auto it = m_cmds.begin(); it != m_cmds.end(); ++it) {
        if (same((*it)->m_group, cmdGroupName) && same((*it)->m_global, cmdGlobalName)) {
            delete *it;
            m_cmds.erase(it);
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* groupName)
{
    bool found = false;
    for (auto it = m_cmds.begin(); it != m_cmds.end();) {
        if (same((*it)->m_group, groupName)) {
            delete *it;
            // erase answers the position after the removed command, so the loop steps on only when
            // nothing was erased; stepping here too would skip a command.
            it = m_cmds.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found ? Acad::eOk : Acad::eKeyNotFound;
}

AcEdCommand* AcEdCommandStack::lookupGlobalCmd(const ACHAR* cmdName)
{
    for (AcEdCommand* c : m_cmds)
        if (same(c->m_global, cmdName)) return c;
    // A global name registered with its own leading "_" ("_qrvtreeon") is found by the name
    // after it, as typing "_qrvtreeon" asks.
    for (AcEdCommand* c : m_cmds)
        if (!c->m_global.empty() && c->m_global[0] == '_' && same(c->m_global.substr(1), cmdName)) return c;
    return nullptr;
}

AcEdCommand* AcEdCommandStack::lookupLocalCmd(const ACHAR* cmdName)
{
    for (AcEdCommand* c : m_cmds)
        if (same(c->m_local, cmdName)) return c;
    return nullptr;
}

AcEdCommand* AcEdCommandStack::lookupCmd(const ACHAR* cmdName, bool globalLookup)
{
    if (globalLookup) return lookupGlobalCmd(cmdName);
    AcEdCommand* c = lookupLocalCmd(cmdName);
    return c ? c : lookupGlobalCmd(cmdName);
}

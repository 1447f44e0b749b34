// AcRxArxApp.cpp: the application framework's dispatch of the entry messages.
#include "platform/host/AcRxArxApp.h"

#include "platform/host/aced.h"

// Turns the entry messages of an application into virtual calls. AddCommand only stores entries in
// m_map, so a command must be added before the init message comes to be registered by it. The
// unload message walks the same map to take the commands out of the stack again.
AcRxArxApp::AcRxArxApp() = default;
AcRxArxApp::~AcRxArxApp() = default;

void AcRxArxApp::AddCommand(const ACHAR* group, const ACHAR* globalName, const ACHAR* localName, int32_t flags,
                            AcRxFunctionPtr fn, HINSTANCE resource)
{
    m_map.push_back(Entry{group ? group : "", globalName ? globalName : "",
                          localName ? localName : (globalName ? globalName : ""), flags, fn, resource});
}

AcRx::AppRetCode AcRxArxApp::acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt)
{
    switch (msg) {
    case AcRx::kInitAppMsg: {
        m_appId = pkt;
        if (m_bUnlocked) acrxUnlockApplication(pkt);
        if (m_bMDIAware) acrxRegisterAppMDIAware(pkt);
        // Registration comes before On_kInitAppMsg, so that handler can already look its commands
        // up.
        if (AcEdCommandStack* stack = acedRegCmds)
            for (const Entry& e : m_map)
                stack->addCommand(e.group.c_str(), e.global.c_str(), e.local.c_str(), e.flags, e.fn, nullptr, -1,
                                  e.resource);
        return On_kInitAppMsg(pkt);
    }
    case AcRx::kUnloadAppMsg: {
        // The handler runs while the commands are still registered. Its answer is kept and
        // returned, but whatever it is, the commands are removed.
        AcRx::AppRetCode rc = On_kUnloadAppMsg(pkt);
        if (AcEdCommandStack* stack = acedRegCmds)
            for (const Entry& e : m_map) stack->removeCmd(e.group.c_str(), e.global.c_str());
        return rc;
    }
    case AcRx::kLoadDwgMsg:
        return On_kLoadDwgMsg(pkt);
    case AcRx::kUnloadDwgMsg:
        return On_kUnloadDwgMsg(pkt);
    case AcRx::kInvkSubrMsg:
        return On_kInvkSubrMsg(pkt);
    default:
        if (msg <= 0 || msg > 15) return AcRx::kRetOK;
        return On_kOtherMsg(msg, pkt);
    }
}

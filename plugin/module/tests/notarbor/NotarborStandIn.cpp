// NotarborStandIn.cpp: the keynotes application as the plug-in's tests need it: a module named
// NOTARBOR with the command "qrvtreeon" and the two tree functions the plug-in binds; each
// prints one line on the command line, so a test sees what was called.
#include "platform/host/AcRxArxApp.h"
#include "platform/host/aced.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
void treeOnCommand()
{
    acutPrintf("\nNOTARBOR qrvtreeon");
}
} // namespace

EXPORT void showDockingTreeWindowOn()
{
    acutPrintf("\nNOTARBOR tree on");
}

EXPORT void showDockingTreeWindowOff()
{
    acutPrintf("\nNOTARBOR tree off");
}

EXPORT AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt)
{
    if (msg == AcRx::kInitAppMsg) {
        acrxUnlockApplication(pkt);
        acedRegCmds->addCommand("NOTARBOR", "qrvtreeon", "qrvtreeon", ACRX_CMD_MODAL, treeOnCommand);
    } else if (msg == AcRx::kUnloadAppMsg) {
        acedRegCmds->removeGroup("NOTARBOR");
    }
    return AcRx::kRetOK;
}

// AecAppArx.cpp: the add-on's application framework and command groups.
#include "platform/aec/AecAppArx.h"

#include "platform/host/Host.h"
#include "platform/host/aced.h"

namespace {
// One list for the whole process, shared by every AecAppArx object and created on first use.
std::vector<std::string>& running()
{
    static std::vector<std::string> r;
    return r;
}
} // namespace

AecAppArx::AecAppArx(const std::string& name, HINSTANCE module, void* extensionModule)
    : m_name(name), m_module(module)
{
    (void)extensionModule;
}

AecAppArx::~AecAppArx() = default;

void AecAppArx::addCommandGroup(AecUiCmd* group)
{
    if (group) m_groups.push_back(group);
}

int AecAppArx::startLibraries()
{
    // A failure part-way leaves the libraries already started in the list; entryPoint then calls
    // endDependentLibs to clear them.
    for (const char* lib : {"AecBase", "AecArchBase", "AecScheduleData"}) {
        if (!vt::host::AddOnPresent()) return 1; // the plain host has no add-on libraries
        running().push_back(lib);
    }
    return 0;
}

void AecAppArx::endLibraries()
{
    while (!running().empty()) running().pop_back();
}

std::vector<std::string> AecAppArx::runningLibraries()
{
    return running();
}

AcRx::AppRetCode AecAppArx::entryPoint(AcRx::AppMsgCode msg, void* pkt)
{
    switch (msg) {
    case AcRx::kInitAppMsg: {
        // Stored before the start-up hooks run, so initApp can already read appId().
        m_appId = pkt;
        if (startDependentLibs() != 0) {
            endDependentLibs();
            return AcRx::kRetError;
        }
        // Must precede the loop: the base initApp is what fills m_groups, through
        // addCommandGroups.
        AcRx::AppRetCode rc = initApp();
        for (AecUiCmd* g : m_groups) g->registerCommands();
        return rc;
    }
    case AcRx::kUnloadAppMsg: {
        AcRx::AppRetCode rc = exitApp();
        if (AcEdCommandStack* stack = acedRegCmds)
            for (AecUiCmd* g : m_groups) stack->removeGroup(g->groupName().c_str());
        // Drops the pointers without deleting the groups. A later kInitAppMsg then starts from an
        // empty list and does not register old groups again.
        m_groups.clear();
        endDependentLibs();
        return rc;
    }
    default:
        return AcRx::kRetOK;
    }
}

Acad::ErrorStatus AecUiCmd::registerCommand(const std::string& group, const std::string& globalName, int number,
                                            AcRxFunctionPtr handler, int flags)
{
    AcEdCommandStack* stack = acedRegCmds;
    if (!stack) return Acad::eNotApplicable;
    // The global name also serves as the local one, so a command has the same name in every
    // language.
    return stack->addCommand(group.c_str(), globalName.c_str(), globalName.c_str(), flags, handler, nullptr, number);
}

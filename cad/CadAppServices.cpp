// CadAppServices.cpp: the installed application services and the tracking guards.
#include "cad/CadAppServices.h"

#include "coordination/CQrvResourceGuard.h"

namespace {
CadAppServices* g_services = nullptr;
}

CadAppServices* CadAppServicesGet()
{
    return g_services;
}

CadAppServices* CadAppServicesSet(CadAppServices* services)
{
    CadAppServices* previous = g_services;
    g_services = services;
    return previous;
}

void CadAppServices::SetResourceModuleHandle(HINSTANCE module)
{
    m_resourceModule = module;
    SetResourceModule(module);
}

// The services are remembered here, so the destructor counts down on the same object even if
// another one is installed meanwhile.
ChangeTrackingPause::ChangeTrackingPause() : m_services(g_services)
{
    // Two nested guards take the depth 0, 1, 2 and back 1, 0: tracking is suspended on leaving 0
    // and resumed on returning to it.
    if (m_services && m_services->trackingPauseDepth++ == 0)
        m_services->SuspendChangeTracking();
}

ChangeTrackingPause::~ChangeTrackingPause()
{
    if (m_services && --m_services->trackingPauseDepth == 0)
        m_services->ResumeChangeTracking();
}

CommandEventsOff::CommandEventsOff() : m_services(g_services)
{
    if (!m_services)
        return;
    // An inner guard finds false and puts back false; the outermost restores the original value.
    m_found = m_services->commandEventsEnabled;
    m_services->commandEventsEnabled = false;
}

CommandEventsOff::~CommandEventsOff()
{
    if (m_services)
        m_services->commandEventsEnabled = m_found;
}

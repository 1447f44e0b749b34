// CQrvResourceGuard.cpp: the resource-module scope guard.
#include "coordination/CQrvResourceGuard.h"

#include "platform/win32/resources.h"

namespace {
// Holds the plug-in's module in one variable and makes it the current resource handle while a
// guard is alive.
HINSTANCE g_module = nullptr;
}

HINSTANCE GetResourceModule()
{
    return g_module;
}

void SetResourceModule(HINSTANCE module)
{
    g_module = module;
}

CQrvResourceGuard::CQrvResourceGuard(HINSTANCE module) : m_module(module)
{
    if (m_module) {
        // Read before the switch, so nested guards restore their handles in reverse order.
        m_previous = AfxGetResourceHandle();
        AfxSetResourceHandle(m_module);
    }
}

CQrvResourceGuard::~CQrvResourceGuard()
{
    if (m_previous && m_module)
        AfxSetResourceHandle(m_previous);
}

// DrawingStop.cpp: the check that stops a drawing's read or save part-way (see DrawingStop.h).
#include "platform/arx/DrawingStop.h"

#include <atomic>

namespace vt::arx {

namespace {
std::atomic<DrawingStopCheck> g_check{nullptr};
thread_local const AcDbDatabase* t_stoppable = nullptr; // the innermost StoppableWork's database
thread_local const AcDbDatabase* t_working = nullptr;   // the read or save under way
thread_local bool t_stopped = false;                     // the check answered true for it
} // namespace

DrawingStopCheck SetDrawingStopCheck(DrawingStopCheck check)
{
    return g_check.exchange(check);
}

StoppableWork::StoppableWork(const AcDbDatabase* db) : m_outer(t_stoppable)
{
    t_stoppable = db;
}

StoppableWork::~StoppableWork()
{
    t_stoppable = m_outer;
}

DrawingWork::DrawingWork(const AcDbDatabase* db) : m_outer(t_working), m_outerStopped(t_stopped)
{
    t_working = db;
    t_stopped = false;
}

DrawingWork::~DrawingWork()
{
    t_working = m_outer;
    t_stopped = m_outerStopped;
}

bool DrawingStopRequested()
{
    if (!t_working || t_working != t_stoppable) return false;
    if (t_stopped) return true;
    const DrawingStopCheck check = g_check.load();
    t_stopped = check && check();
    return t_stopped;
}

bool DrawingStopped()
{
    return t_working && t_working == t_stoppable && t_stopped;
}

} // namespace vt::arx

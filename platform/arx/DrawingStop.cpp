// DrawingStop.cpp: the check that stops a drawing's read or save part-way (see DrawingStop.h).
#include "platform/arx/DrawingStop.h"

#include <atomic>

namespace vt::arx {

namespace {
std::atomic<DrawingStopCheck> g_check{nullptr};
thread_local const AcDbDatabase* t_stoppable = nullptr; // the innermost StoppableWork's database
thread_local const AcDbDatabase* t_working = nullptr;   // the read or save under way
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

DrawingWork::DrawingWork(const AcDbDatabase* db) : m_outer(t_working)
{
    t_working = db;
}

DrawingWork::~DrawingWork()
{
    t_working = m_outer;
}

bool DrawingStopRequested()
{
    if (!t_working || t_working != t_stoppable) return false;
    const DrawingStopCheck check = g_check.load();
    return check && check();
}

} // namespace vt::arx

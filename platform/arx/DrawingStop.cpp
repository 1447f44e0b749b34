// DrawingStop.cpp: the check that stops a drawing's read or save part-way (see DrawingStop.h).
#include "platform/arx/DrawingStop.h"

#include <atomic>

namespace vt::arx {

namespace {
std::atomic<DrawingStopCheck> g_check{nullptr};
} // namespace

DrawingStopCheck SetDrawingStopCheck(DrawingStopCheck check)
{
    return g_check.exchange(check);
}

bool DrawingStopRequested()
{
    const DrawingStopCheck check = g_check.load();
    return check && check();
}

} // namespace vt::arx

// dragdrop.cpp: the in-process drag loop over a path of pointer steps.
#include "platform/win32/dragdrop.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/dropchannel.h"
#include "platform/win32/window.h"

#include <cstring>
#include <string>
#include <mutex>

namespace vt::win32 {

namespace {

// Runs a drag as a plain loop on the calling thread: DoDragDrop pulls steps from the thread's
// path, turns the point into a window with WindowAt, looks up that window's sink and calls it
// directly. DeliverDrop performs the closing part of the same exchange, enter and then drop, for
// data that arrives without a drag. The sink map and the window finder are shared between threads
// under g_mutex; the path belongs to one thread. The mutex covers the lookup or change itself and
// is free again before a finder or sink runs, so callbacks may register and revoke targets.
std::mutex g_mutex;
// Allocated once and not deleted, so lookups still work while static objects are destroyed at
// exit. The map holds bare pointers and owns no sink: revoke a sink before destroying it.
std::map<HWND, DropTargetSink*>& Sinks()
{
    static auto* sinks = new std::map<HWND, DropTargetSink*>();
    return *sinks;
}
WindowFinder& Finder()
{
    static auto* finder = new WindowFinder();
    return *finder;
}
thread_local DragPath t_path;

bool Inside(const RECT& r, POINT pt)
{
    // Right and bottom are outside: with left 10 and right 20, x = 19 is inside and x = 20 has
    // left.
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

HWND WindowAt(POINT pt)
{
    WindowFinder finder;
    {
        // The finder is copied so that it runs unlocked; g_mutex is not recursive, and a finder
        // that calls FindDropTarget would deadlock otherwise.
        std::lock_guard<std::mutex> lock(g_mutex);
        finder = Finder();
    }
    if (finder)
        return finder(pt);
    for (HWND w = WindowFromPoint(pt); w; w = GetAncestor(w, GA_PARENT))
        if (FindDropTarget(w))
            return w;
    return nullptr;
}

// A release over no window of this process: a text goes to the process whose window is there.
DROPEFFECT ReleaseElsewhere(const DragData& data, DROPEFFECT allowed, const DragStep& step)
{
    std::string text;
    ForeignDrop target;
    if (!DraggedText(data, text) || !FindForeignDrop(text, step.pt, target))
        return DROPEFFECT_NONE;
    return SendChannelDrop(target.pid, data, allowed, target.pt, step.keyState) & allowed;
}

} // namespace

DragData::~DragData()
{
    Empty();
}

void DragData::CacheGlobalData(UINT format, HGLOBAL data)
{
    if (!data)
        return;
    auto it = m_blocks.find(format);
    // Caching the same handle again must not free it, or the map would keep a dead block.
    if (it != m_blocks.end() && it->second != data)
        GlobalFree(it->second);
    m_blocks[format] = data;
}

bool DragData::IsDataAvailable(UINT format) const
{
    return m_blocks.count(format) != 0;
}

HGLOBAL DragData::GetGlobalData(UINT format) const
{
    auto it = m_blocks.find(format);
    if (it == m_blocks.end())
        return nullptr;
    SIZE_T size = GlobalSize(it->second);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy || size == 0)
        return copy;
    void* to = GlobalLock(copy);
    const void* from = GlobalLock(it->second);
    if (to && from)
        std::memcpy(to, from, size);
    GlobalUnlock(it->second);
    GlobalUnlock(copy);
    return copy;
}

void DragData::Empty()
{
    for (auto& entry : m_blocks)
        GlobalFree(entry.second);
    m_blocks.clear();
}

bool RegisterDropTarget(HWND window, DropTargetSink* sink)
{
    if (!window || !sink)
        return false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Sinks()[window] = sink;
    }
    // Other processes may drop here too (nothing changes when the channel cannot start).
    StartDropChannel();
    return true;
}

bool RevokeDropTarget(HWND window)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return Sinks().erase(window) != 0;
}

void SetWindowFinder(WindowFinder finder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Finder() = std::move(finder);
}

DropTargetSink* FindDropTarget(HWND window)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Sinks().find(window);
    return it == Sinks().end() ? nullptr : it->second;
}

void SetDragPath(DragPath path)
{
    t_path = std::move(path);
}

DROPEFFECT DoDragDrop(const DragData& data, DROPEFFECT allowed, const RECT* startRect)
{
    if (!t_path)
        return DROPEFFECT_NONE;
    // Both loops share this step: the one that leaves the rectangle is also the first one handled
    // below, so a release there still gets enter and then drop.
    DragStep step;
    // Until the pointer leaves the start rectangle nothing is dragged.
    for (;;) {
        if (!t_path(step) || step.kind == DragStep::Cancel)
            return DROPEFFECT_NONE;
        // Without a start rectangle this is false for the first step, and dragging begins at once.
        bool inside = startRect && Inside(*startRect, step.pt);
        if (step.kind == DragStep::Release && inside)
            return DROPEFFECT_NONE;
        if (!inside)
            break;
    }
    HWND current = nullptr;
    DROPEFFECT effect = DROPEFFECT_NONE;
    for (;;) {
        HWND window = WindowAt(step.pt);
        DropTargetSink* sink = window ? FindDropTarget(window) : nullptr;
        if (!sink)
            window = nullptr;
        if (window != current) {
            // Looked up again instead of remembered, since the sink may have been revoked since
            // its enter; then nobody is told.
            if (DropTargetSink* old = current ? FindDropTarget(current) : nullptr)
                old->OnDragLeave(current);
            current = window;
            // A target that answers MOVE (2) when the source allows COPY (1) yields 2 & 1 = 0, so
            // a release there becomes a leave.
            effect = sink ? sink->OnDragEnter(window, data, step.keyState, step.pt) & allowed : DROPEFFECT_NONE;
        } else if (sink && step.kind == DragStep::Move) {
            effect = sink->OnDragOver(window, data, step.keyState, step.pt) & allowed;
        }
        if (step.kind == DragStep::Release) {
            // A window of this process without a sink ends the drag with nothing; ReleaseElsewhere
            // is tried when WindowFromPoint finds no window at all.
            if (!sink)
                return WindowFromPoint(step.pt) ? DROPEFFECT_NONE : ReleaseElsewhere(data, allowed, step);
            if (effect == DROPEFFECT_NONE) {
                sink->OnDragLeave(window);
                return DROPEFFECT_NONE;
            }
            return sink->OnDrop(window, data, effect, allowed, step.pt) & allowed;
        }
        if (!t_path(step) || step.kind == DragStep::Cancel) {
            if (sink)
                sink->OnDragLeave(window);
            return DROPEFFECT_NONE;
        }
    }
}

DROPEFFECT DeliverDrop(const DragData& data, DROPEFFECT allowed, POINT pt, DWORD keyState)
{
    HWND window = WindowAt(pt);
    DropTargetSink* sink = window ? FindDropTarget(window) : nullptr;
    if (!sink)
        return DROPEFFECT_NONE;
    const DROPEFFECT effect = sink->OnDragEnter(window, data, keyState, pt) & allowed;
    if (effect == DROPEFFECT_NONE) {
        sink->OnDragLeave(window);
        return DROPEFFECT_NONE;
    }
    return sink->OnDrop(window, data, effect, allowed, pt) & allowed;
}

} // namespace vt::win32

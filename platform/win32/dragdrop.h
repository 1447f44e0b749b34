// dragdrop.h: drag and drop inside the process: the dragged data, drop targets registered per
// window, and the drag loop that tells them where the pointer goes.
//
// The loop reads pointer steps from a drag path: the window layer's input in a running
// program, a scripted path in tests. A drag with a start rectangle begins only when the
// pointer leaves it; a release before that ends the drag with DROPEFFECT_NONE and no target
// hears of it. After that, the window under the pointer (found through the window finder,
// which the window layer installs) gets enter, over and leave as the pointer moves; every
// answer is masked with the effects the source allows. A release over a target that last
// answered an effect other than none is a drop; otherwise the target gets leave and nothing
// is dropped. Escape (a cancel step) gives leave and none. Points are screen coordinates.
//
// A text drag released over no window of this process goes to another process of the user
// through the drop channel (dropchannel.h); registering a drop target starts this process's.
//
// Drag and drop needs no set-up in the process; OleInitialize and OleUninitialize (defined by
// the COM stand-in, platform/com/runtime.cpp) only count the thread's initialisations.
#pragma once

#include "platform/win32/globalmem.h"
#include "platform/win32/types.h"

#include <functional>
#include <map>

typedef DWORD DROPEFFECT;
#define DROPEFFECT_NONE 0u
#define DROPEFFECT_COPY 1u
#define DROPEFFECT_MOVE 2u
#define DROPEFFECT_LINK 4u
#define DROPEFFECT_SCROLL 0x80000000u

// Always S_OK (0).
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

namespace vt::win32 {

// The data of one drag: global memory blocks by clipboard format, owned by it.
class DragData {
public:
    DragData() = default;
    DragData(const DragData&) = delete;
    DragData& operator=(const DragData&) = delete;
    ~DragData();

    // Takes `data` under `format`, freeing a block the format had; a null block is ignored.
    void CacheGlobalData(UINT format, HGLOBAL data);
    bool IsDataAvailable(UINT format) const;
    // A copy of the block under `format` that the caller frees; null when there is none.
    HGLOBAL GetGlobalData(UINT format) const;
    void Empty();

private:
    std::map<UINT, HGLOBAL> m_blocks;
};

// What a registered window hears during a drag.
class DropTargetSink {
public:
    virtual ~DropTargetSink() = default;
    virtual DROPEFFECT OnDragEnter(HWND window, const DragData& data, DWORD keyState, POINT pt) = 0;
    virtual DROPEFFECT OnDragOver(HWND window, const DragData& data, DWORD keyState, POINT pt) = 0;
    virtual void OnDragLeave(HWND window) = 0;
    virtual DROPEFFECT OnDrop(HWND window, const DragData& data, DROPEFFECT defaultEffect, DROPEFFECT allowed,
                              POINT pt) = 0;
};

// Registers `sink` for `window` (replacing an earlier one); false for a null window or sink.
bool RegisterDropTarget(HWND window, DropTargetSink* sink);
// Forgets the window's sink; false when it had none.
bool RevokeDropTarget(HWND window);

// The window under a screen point that has a registered sink (the window itself or the
// nearest ancestor that has one), or null. The default (also after SetWindowFinder(nullptr))
// asks the window layer: WindowFromPoint, then up the parents. Tests may install their own.
using WindowFinder = std::function<HWND(POINT pt)>;
void SetWindowFinder(WindowFinder finder);
// The sink registered for `window`, or null.
DropTargetSink* FindDropTarget(HWND window);

struct DragStep {
    enum Kind { Move, Release, Cancel } kind = Move;
    POINT pt{};
    DWORD keyState = 0; // MK_LBUTTON, MK_SHIFT, MK_CONTROL bits
};
// Gives the next step of a drag; false when there is none (taken as a cancel).
using DragPath = std::function<bool(DragStep& step)>;
// Installs the source of drag steps for this thread's drags; an empty path makes every drag
// end at once with DROPEFFECT_NONE.
void SetDragPath(DragPath path);

// Runs a drag of `data` allowing `allowed`; `startRect` (screen, may be null) is the
// rectangle the pointer must leave first. Returns the effect of the drop, or
// DROPEFFECT_NONE when nothing was dropped.
DROPEFFECT DoDragDrop(const DragData& data, DROPEFFECT allowed, const RECT* startRect);

// Drops `data` at the screen point `pt` as the release of a drag there does: the target of the
// window there hears enter and then drop, or leave when it answers DROPEFFECT_NONE. Answers
// the effect (masked by `allowed`); DROPEFFECT_NONE when no window there has a target. Drops
// from other processes come this way.
DROPEFFECT DeliverDrop(const DragData& data, DROPEFFECT allowed, POINT pt, DWORD keyState);

} // namespace vt::win32

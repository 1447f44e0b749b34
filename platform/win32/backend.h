// backend.h: the display backend behind the window stand-in: the headless one (pixels in
// memory, a test clock, input from the test API) or a real X11 display. Chosen once; every
// window call goes through the same code whichever runs. Included only by platform/win32
// .cpp files.
#pragma once

#include "platform/win32/window_impl.h"

#include <cstdint>

namespace vt::win32::detail {

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual bool headless() const = 0;
    // The display clock in milliseconds.
    virtual uint64_t now() = 0;
    // Reads events that arrived from outside and posts them as messages (calling thread).
    virtual void pollEvents() {}
    // Waits until `q` has something, outside events arrive, or timeoutMs passes (-1: no
    // limit). May return early.
    virtual void wait(ThreadQueue& q, int64_t timeoutMs) = 0;
    // A top-level window appeared, went away, moved or changed size, or its pixels changed.
    virtual void shown(HWND) {}
    virtual void hidden(HWND) {}
    virtual void moved(HWND) {}
    virtual void destroyed(HWND) {}
    virtual void pixelsChanged(HWND) {}
    virtual void cursorChanged(HCURSOR) {}
    // The process that owns the top-level window under a screen point when it is not one of
    // this process's (true with its id); false for none, or for a display of one process.
    virtual bool foreignWindowAt(POINT, int& /*pid*/) { return false; }
};

DisplayBackend& Backend();
// Installs a backend (owned); null goes back to the headless one.
void SetBackend(DisplayBackend* backend);
// Wakes every thread that waits for messages (the test clock moved, a display closed).
void WakeAllQueues();

} // namespace vt::win32::detail

// clipboard_shared.h: the clipboard the programs of one user share, behind the process's
// clipboard (clipboard.cpp): through the X11 CLIPBOARD selection while a display is open
// (clipboard_x11.cpp), else through the per-user channel, a file in a private folder of the
// user's run-time folder (clipboard_channel.cpp). Only text travels; the other formats stay
// in the process that set them. Included only by platform/win32 .cpp files.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace vt::win32::detail {

// The most text the shared clipboard carries (bytes): what one X11 request can hold. A larger
// text stays in the process that set it; what another program offers beyond it is taken as no
// text.
constexpr size_t kMaxSharedText = size_t{16} << 20;

// The text a clipboard offers; has == false: none.
struct SharedText {
    bool has = false;
    std::string text;
};

class SharedClipboard {
public:
    virtual ~SharedClipboard() = default;
    // This process takes the clipboard of every program of the user, offering `text`. A
    // failure leaves the shared clipboard as it was.
    virtual void publish(const SharedText& text) = 0;
    // True when another program holds the clipboard and what it offers may differ from what
    // this process holds; `text` is then what it offers.
    virtual bool changedElsewhere(SharedText& text) = 0;
};

// The per-user channel (never null; without a safe folder it shares nothing).
std::unique_ptr<SharedClipboard> NewChannelClipboard();
// The CLIPBOARD selection of the X11 display `name` (null: $DISPLAY), on a connection of its
// own; null when the display cannot be opened or the build has no X11 support.
std::unique_ptr<SharedClipboard> NewX11Clipboard(const char* name);

// The display backend opened display `name` (the clipboard is shared through it from now on)
// or closed it (through the per-user channel again).
void ClipboardDisplayOpened(const char* name);
void ClipboardDisplayClosed();

} // namespace vt::win32::detail

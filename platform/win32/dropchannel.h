// dropchannel.h: drops between processes of one user. Drag and drop runs inside one process
// (dragdrop.h); a text drag released over no window of its own process goes, through this
// channel, to the process whose window is under the pointer.
//
// Every process that registers a drop target listens on a Unix socket "<pid>" in the private
// folder "vellumtide-drop" of the user's runtime folder (made with mode 0700; a folder that is
// not ours, is a link or is open to others is never used). A listener thread accepts a peer of
// the same user only (its credentials as the kernel gives them), takes one CF_TEXT block of at
// most 64 KB, and hands the drop to the thread that started the channel, whose message loop
// runs it as a release of an in-process drag at that point would (DeliverDrop): the same drop
// targets and the same effects. The sender gets the receiver's effect back, or DROPEFFECT_NONE
// when the drop was refused or no answer came within the time limit (5 seconds).
//
// Where a release outside the process's windows goes: a finder a test installs; else under
// X11 the process named by a property on the top-level window under the pointer; else the UI
// backend's answer (a scenario names the process and the point).
#pragma once

#include "platform/win32/dragdrop.h"

#include <functional>
#include <string>

namespace vt::win32 {

// Largest text a drop through the channel may carry.
constexpr size_t kDropChannelMaxBytes = 64 * 1024;
// How long a sender waits for the receiver's answer.
constexpr int kDropChannelTimeoutMs = 5000;

// The private folder of the channels (made when missing); empty when it cannot be made or is
// not safe to use.
std::string DropChannelFolder();

// Starts this process's listener (again after a fork); drops are delivered on the calling
// thread. RegisterDropTarget calls it. False when the folder or the socket cannot be made.
bool StartDropChannel();
// Stops the listener and removes its socket.
void StopDropChannel();

// A process (by id) and a screen point of its display.
struct ForeignDrop {
    int pid = 0;
    POINT pt{};
};
// Names where a release at `pt` (this process's screen) outside this process's windows goes;
// false: nowhere. `text` is the dragged text.
using ForeignDropFinder = std::function<bool(const std::string& text, POINT pt, ForeignDrop& target)>;
// Installs a finder in place of the display's and the UI backend's answer (null: theirs again).
void SetForeignDropFinder(ForeignDropFinder finder);
// Asks the installed finder, the X11 display or the UI backend.
bool FindForeignDrop(const std::string& text, POINT pt, ForeignDrop& target);

// A process that listens on a channel: `name` is a process id, or the name of the program it
// runs (its command name); 0 when no live channel fits.
int FindDropChannelProcess(const std::string& name);

// The CF_TEXT block of `data` up to its first NUL; false when there is none.
bool DraggedText(const DragData& data, std::string& text);

// Sends the CF_TEXT block of `data` to process `pid`, dropped at its screen point `pt`.
// Answers the receiver's effect (masked by `allowed`), or DROPEFFECT_NONE: no text, no such
// channel, a receiver of another user, a refusal, or no answer within `timeoutMs`.
DROPEFFECT SendChannelDrop(int pid, const DragData& data, DROPEFFECT allowed, POINT pt, DWORD keyState,
                           int timeoutMs = kDropChannelTimeoutMs);

namespace test {
// Why the listener last refused a drop: "peer" (another user), "size", "format", "target" (no
// drop target at the point), "" when it has refused none.
std::string LastDropChannelRefusal();
// The user id a peer must have (default: this process's effective user); a test takes another
// to see a peer refused.
void SetDropChannelPeerUser(unsigned uid);
void ResetDropChannelPeerUser();
} // namespace test

namespace detail {
// The thread message that carries a channel drop to the thread that started the channel;
// DispatchMessage runs it.
UINT ChannelDropMessage();
void RunChannelDrop(LPARAM id);
} // namespace detail

} // namespace vt::win32

// ServeUntilStopped.h: how the project's small servers (the loopback portal, the update server)
// run until they are told to end: the end of their standard input or SIGTERM/SIGINT, whichever
// comes first, always.
//
// A server's stop call made before its listen loop has started is lost by the HTTP library (it
// stops only a loop that runs), so the stop is repeated until the serving function returns.
// Failures are returned: nothing is thrown.
#pragma once

#include <functional>

namespace vt::serve {

class StopSignals {
public:
    // Holds SIGTERM and SIGINT back from the calling thread and every thread it starts later,
    // so that only Serve sees them: make it first thing in main, before any thread starts.
    // `input` is the descriptor whose end stops the server (standard input); when it is not
    // open at all (a program started with it closed), only a signal stops the server.
    explicit StopSignals(int input = 0);
    // Closes the signal descriptor. The signals stay held back: one that comes while the
    // program ends (a second SIGTERM, or one sent as the server ended by itself) must not kill
    // it with the default action instead of letting it end as it does.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // False when the signal descriptor could not be made (the server must not start then).
    bool Ready() const { return m_signals >= 0; }

    enum class Ended { Input, Signal, Served };
    // Runs `serve` on a thread of its own and waits for the end of the input, a signal, or
    // `serve` returning by itself (Served); then calls `stop` (again every 20 ms, until `serve`
    // has returned) and joins the thread.
    Ended Serve(const std::function<void()>& serve, const std::function<void()>& stop);

private:
    int m_input;
    int m_signals = -1;
    bool m_watchInput = false;
    struct Mask;
    Mask* m_mask = nullptr;
};

} // namespace vt::serve

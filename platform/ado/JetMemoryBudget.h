// JetMemoryBudget.h: what one open Jet file may keep in memory, and the charges made to it.
//
// The file's catalogue, each table read from it, each index made over a table and each result
// of a query on it charge the file's budget for as long as they live, and give the bytes back
// when they go; a charge that would pass the budget is refused (the caller then refuses the
// table or the result, or leaves the index unmade). The limit is in proportion to the file's
// size, so that no file the data-access layer accepts costs more than that.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace vt::ado {

// What one file's tables and query results may keep in memory together: the catalogue, each
// table's rows when read, each index when built and each result while it lives are charged to
// it, and given back when they go. Shared by the file and whatever outlives it (a table or a
// result held after the file closes). Safe for several threads.
class JetMemoryBudget {
public:
    // `refusal`: the description of a query refused for passing the limit.
    JetMemoryBudget(size_t limit, std::string refusal) : limit_(limit), refusal_(std::move(refusal)) {}
    // Takes `bytes`, or answers false and takes nothing when they would pass the limit.
    bool Take(size_t bytes);
    void Give(size_t bytes);
    size_t Used() const { return used_.load(); }
    size_t Limit() const { return limit_; }
    const std::string& Refusal() const { return refusal_; }

private:
    std::atomic<size_t> used_{0};
    const size_t limit_;
    const std::string refusal_;
};

// Bytes charged to a budget (none without one), given back when the charge goes.
class JetMemoryCharge {
public:
    JetMemoryCharge() = default;
    JetMemoryCharge(const JetMemoryCharge&) = delete;
    JetMemoryCharge& operator=(const JetMemoryCharge&) = delete;
    JetMemoryCharge(JetMemoryCharge&& other) noexcept;
    JetMemoryCharge& operator=(JetMemoryCharge&& other) noexcept;
    ~JetMemoryCharge();
    // Binds the charge to `budget` (null: no limit) and takes `bytes` more; false when the
    // budget has not that much left (nothing is taken then).
    bool Add(const std::shared_ptr<JetMemoryBudget>& budget, size_t bytes);
    size_t Bytes() const { return bytes_; }

private:
    std::shared_ptr<JetMemoryBudget> budget_;
    size_t bytes_ = 0;
};

} // namespace vt::ado

// JetMemoryBudget.cpp: a file's memory budget and the charges made to it (see JetMemoryBudget.h).
#include "platform/ado/JetMemoryBudget.h"

#include <utility>

namespace vt::ado {

bool JetMemoryBudget::Take(size_t bytes)
{
    // The limit is tested by subtraction, after a request larger than the whole limit is ruled
    // out, so no sum can wrap: with a limit of 100 and 70 used, 30 is taken and 31 refused. When
    // another thread changes the count first, the exchange reloads `used` and the test is made
    // again.
    size_t used = used_.load();
    do {
        if (bytes > limit_ || used > limit_ - bytes)
            return false;
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
}

void JetMemoryBudget::Give(size_t bytes)
{
    used_.fetch_sub(bytes);
}

JetMemoryCharge::JetMemoryCharge(JetMemoryCharge&& other) noexcept
    : budget_(std::move(other.budget_)), bytes_(std::exchange(other.bytes_, 0))
{
}

JetMemoryCharge& JetMemoryCharge::operator=(JetMemoryCharge&& other) noexcept
{
    if (this != &other) {
        if (budget_)
            budget_->Give(bytes_);
        // The old bytes went back above, while budget_ still named their budget. The move leaves
        // `other` without one, so its destructor gives nothing back.
        budget_ = std::move(other.budget_);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

JetMemoryCharge::~JetMemoryCharge()
{
    if (budget_)
        budget_->Give(bytes_);
}

bool JetMemoryCharge::Add(const std::shared_ptr<JetMemoryBudget>& budget, size_t bytes)
{
    if (!budget)
        return true; // no limit: nothing is counted
    // The destructor returns all of bytes_ to one budget, so a charge cannot mix two.
    if (budget_ && budget_ != budget)
        return false;
    if (!budget->Take(bytes))
        return false;
    budget_ = budget;
    bytes_ += bytes;
    return true;
}

} // namespace vt::ado

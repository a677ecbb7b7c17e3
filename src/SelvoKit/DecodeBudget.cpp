/*
 * Shares a fixed number of bytes among threads in strict arrival order, with one mutex guarding
 * the counts. A request takes a ticket and sleeps until its turn has come and its bytes fit. The
 * Reservation it gets gives the bytes back when destroyed and wakes the waiters.
 */
#include "SelvoKit/DecodeBudget.h"

#include <utility>

namespace SelvoKit {

DecodeBudget& DecodeBudget::shared() {
    static DecodeBudget budget(sharedLimit);
    return budget;
}

DecodeBudget::DecodeBudget(std::size_t limit) : limit_(limit) {}

// The source's budget becomes null, so its destructor releases nothing and the bytes are returned
// once.
DecodeBudget::Reservation::Reservation(Reservation&& other) noexcept : budget(std::exchange(other.budget, nullptr)), bytes(other.bytes) {}

DecodeBudget::Reservation& DecodeBudget::Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        if (budget) budget->release(bytes);
        budget = std::exchange(other.budget, nullptr);
        bytes = other.bytes;
    }
    return *this;
}

DecodeBudget::Reservation::~Reservation() {
    if (budget) budget->release(bytes);
}

std::optional<DecodeBudget::Reservation> DecodeBudget::reserve(std::size_t bytes) {
    if (bytes > limit_) return std::nullopt;
    std::unique_lock guard(lock);
    const std::uint64_t ticket = nextTicket++;
    // With a limit of 100 and 70 held, a request for 40 waits, and a later one for 10 waits behind
    // it though it would fit.
    changed.wait(guard, [&] { return serving == ticket && held_ + bytes <= limit_; });
    held_ += bytes;
    ++serving;
    changed.notify_all(); // the next in line may fit too
    return Reservation(*this, bytes);
}

std::size_t DecodeBudget::held() const {
    std::lock_guard guard(lock);
    return held_;
}

void DecodeBudget::release(std::size_t bytes) {
    {
        std::lock_guard guard(lock);
        held_ -= bytes;
    }
    changed.notify_all();
}

} // namespace SelvoKit

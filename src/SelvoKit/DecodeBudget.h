#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace SelvoKit {

// The memory that decodes may hold at once, across all threads. Before it allocates, a decode reserves what
// it will hold (its result and every buffer as large as the picture), waiting while others hold the room, in
// the order the requests came; a request larger than the whole budget is refused at once, like a picture
// beyond the pixel limit. A thread never asks for a second reservation while it holds one.
class DecodeBudget {
public:
    // What the decoders of the process share.
    static constexpr std::size_t sharedLimit = std::size_t{1} << 30;
    static DecodeBudget& shared();

    explicit DecodeBudget(std::size_t limit);
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // Room held until it is destroyed.
    class Reservation {
    public:
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        ~Reservation();

    private:
        friend class DecodeBudget;
        Reservation(DecodeBudget& budget, std::size_t bytes) : budget(&budget), bytes(bytes) {}
        DecodeBudget* budget;
        std::size_t bytes;
    };

    // Waits until `bytes` fit beside what is held; nothing when they exceed the whole budget.
    std::optional<Reservation> reserve(std::size_t bytes);

    std::size_t limit() const { return limit_; }
    std::size_t held() const;

private:
    void release(std::size_t bytes);

    const std::size_t limit_;
    mutable std::mutex lock;
    std::condition_variable changed;
    std::size_t held_ = 0;
    std::uint64_t nextTicket = 0; // requests are served in the order of their tickets
    std::uint64_t serving = 0;
};

// The bytes of an 8-bit RGBA picture of the given size.
constexpr std::size_t rgbaBytes(std::int64_t width, std::int64_t height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

} // namespace SelvoKit

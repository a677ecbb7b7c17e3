#pragma once

#include <cstddef>
#include <functional>

namespace SelvoKit {

// [0, count) cut into contiguous parts of at least `grain` items, one for each of up to four cores, so that
// long loops over independent items run side by side.
class ParallelParts {
public:
    ParallelParts(std::size_t count, std::size_t grain);

    std::size_t size() const { return parts; }

    // Runs work(part, begin, end) for every part, each on a thread of its own but the first, which runs on the
    // calling thread; returns when every part has ended.
    void run(const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& work) const;

private:
    std::size_t count;
    std::size_t parts;
};

} // namespace SelvoKit

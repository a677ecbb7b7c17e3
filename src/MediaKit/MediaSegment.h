#pragma once

#include "ByteKit/ByteSource.h"
#include "MediaKit/Movie.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace MediaKit {

// Bytes of one source that go into a new movie's media data, one segment after the other.
struct MediaSegment {
    std::shared_ptr<const ByteKit::ByteSource> source;
    ByteRange range;
};

// Reports the fraction of a long operation done so far, from 0 to 1, on the caller's thread.
using Progress = std::function<void(double)>;

} // namespace MediaKit

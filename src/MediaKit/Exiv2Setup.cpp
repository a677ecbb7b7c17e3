/*
 * Configures Exiv2 under a call_once, so concurrent callers wait until the first has finished, and
 * lets its XMP parser lock a mutex through a callback.
 */
#include "MediaKit/Exiv2Setup.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace MediaKit {
namespace {

void lockXMP(void* data, bool lock) {
    auto* mutex = static_cast<std::mutex*>(data);
    if (lock) {
        mutex->lock();
    } else {
        mutex->unlock();
    }
}

} // namespace

void prepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Static, because the parser uses its address after this lambda returns.
        static std::mutex xmpLock;
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        Exiv2::enableBMFF(true);
        Exiv2::XmpParser::initialize(lockXMP, &xmpLock);
    });
}

} // namespace MediaKit

#pragma once

namespace MediaKit {

// Sets Exiv2 up, once for the process and safe to call from any thread, before any use of it: ISO media
// files (CR3, HEIF) read, the XMP parser initialised with a lock of its own so that threads may parse XMP
// at the same time, the library's log muted. Every user of Exiv2 calls it first.
void prepareExiv2();

} // namespace MediaKit

// Walks every box of the input as if each could hold further boxes, reading payloads and whole boxes.

#include "ByteKit/MemorySource.h"
#include "MediaKit/BoxReader.h"
#include "MediaKit/MediaError.h"

#include <memory>

namespace {

void walk(const MediaKit::BoxReader& reader, const std::vector<MediaKit::Box>& boxes, int depth) {
    for (const auto& box : boxes) {
        if (box.size < static_cast<std::uint64_t>(box.headerSize) || box.end() > reader.size()) __builtin_trap();
        try {
            if (reader.payload(box).size() > box.payloadSize()) __builtin_trap();
            if (reader.whole(box).size() > box.size) __builtin_trap();
        } catch (const MediaKit::MediaError&) {
        }
        (void)reader.children(box, 8); // a full box's children follow its version and flags
        if (depth < 16) walk(reader, reader.children(box), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MediaKit::BoxReader reader(std::make_shared<ByteKit::MemorySource>(ByteKit::Bytes(data, data + size)));
    walk(reader, reader.children(0, reader.size()), 0);
    if (size >= 8) {
        const std::uint64_t offset = data[0] % size;
        const std::uint64_t limit = data[1] * size / 255;
        (void)reader.box(offset, limit);
        (void)reader.children(offset, limit);
    }
    return 0;
}

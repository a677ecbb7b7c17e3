/*
 * Answers LibRaw's stream calls from a single reader, whose position is shared by block,
 * character, line and number reading. Seeks are clamped to the data instead of failing, and a
 * failed or short read looks like the end of the data.
 */
#include "SelvoKit/RawDataStream.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace SelvoKit {

RawDataStream::RawDataStream(const ByteKit::ByteSource& source) : reader(source) {}

int RawDataStream::read(void* buffer, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    // Saturates on overflow, because a wrapped product would turn a huge request into a small one.
    const std::size_t wanted = count > SIZE_MAX / size ? SIZE_MAX : size * count;
    const std::size_t copied = reader.read(static_cast<std::uint8_t*>(buffer), wanted);
    // Counts whole items, as fread does: 10 bytes copied for items of 4 return 2.
    return static_cast<int>(std::min<std::size_t>(copied / size, INT32_MAX));
}

int RawDataStream::seek(INT64 offset, int whence) {
    INT64 base = 0;
    const auto length = static_cast<INT64>(reader.size());
    if (whence == SEEK_CUR) base = static_cast<INT64>(reader.position());
    if (whence == SEEK_END) base = length;
    INT64 target = 0;
    // On overflow the sign of the offset tells which end was overshot, so the target becomes that
    // end.
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : length;
    reader.seek(static_cast<std::uint64_t>(std::clamp<INT64>(target, 0, length)));
    return 0;
}

int RawDataStream::get_char() {
    std::uint8_t byte = 0;
    return reader.read(&byte, 1) == 1 ? byte : -1;
}

char* RawDataStream::gets(char* text, int capacity) {
    if (capacity <= 0) return nullptr;
    int used = 0;
    // One place stays free for the terminator; a newline that is read is kept in the text.
    while (used < capacity - 1) {
        const int c = get_char();
        if (c < 0) break;
        text[used++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    text[used] = '\0';
    return used == 0 ? nullptr : text;
}

int RawDataStream::scanf_one(const char* format, void* value) {
    // LibRaw only scans single numbers ("%d", "%f"); a short look-ahead holds any of them.
    char text[64] = {};
    const std::uint64_t start = reader.position();
    // Reading one byte less than the buffer holds keeps the final zero that sscanf needs.
    reader.read(reinterpret_cast<std::uint8_t*>(text), sizeof text - 1);
    // %n reports the characters consumed, so the stream resumes right after the number: "12 34"
    // read with "%d" advances by 2. Without a match the position returns to the start.
    const std::string withCount = std::string(format) + "%n";
    int consumed = 0;
    const int result = std::sscanf(text, withCount.c_str(), value, &consumed);
    reader.seek(start + (result > 0 ? static_cast<std::uint64_t>(consumed) : 0));
    return result;
}

int RawDataStream::lock() {
    access.lock();
    return 1;
}

void RawDataStream::unlock() { access.unlock(); }

} // namespace SelvoKit

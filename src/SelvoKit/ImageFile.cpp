#include "SelvoKit/ImageFile.h"

#include "ByteKit/FileSource.h"
#include "SelvoKit/JPEGDecoder.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace SelvoKit::ImageFile {
namespace {

// Files larger than this are taken for something other than a photo.
constexpr std::uint64_t maxFileBytes = std::uint64_t{1} << 30;

bool startsWith(const ByteKit::Bytes& bytes, std::initializer_list<std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

} // namespace

std::optional<Image> decode(const std::filesystem::path& file, int maxPixels) {
    try {
        const ByteKit::FileSource source(file.string());
        if (source.size() > maxFileBytes) return std::nullopt;
        const ByteKit::Bytes bytes = source.read(0, static_cast<std::size_t>(source.size()));
        if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) return decodeJPEG(bytes, maxPixels);
        return std::nullopt;
    } catch (const std::exception&) { // unreadable file, or memory that cannot be had
        return std::nullopt;
    }
}

} // namespace SelvoKit::ImageFile

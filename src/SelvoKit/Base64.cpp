#include "SelvoKit/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstddef>

namespace SelvoKit {

std::string base64(std::span<const std::uint8_t> bytes) {
    // OpenSSL encodes whole blocks of at most INT_MAX bytes; a multiple of 3 keeps the pieces seamless.
    constexpr std::size_t piece = static_cast<std::size_t>(INT_MAX) / 3 * 3;
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += piece) {
        const std::size_t length = std::min(piece, bytes.size() - offset);
        written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + written),
                                                            bytes.data() + offset, static_cast<int>(length)));
    }
    text.resize(written);
    return text;
}

} // namespace SelvoKit

#include "ByteKit/SystemMessage.h"

#include <system_error>

namespace ByteKit {

std::string systemMessage(int errorNumber) {
    // The generic category formats through strerror_r.
    return std::generic_category().message(errorNumber);
}

} // namespace ByteKit

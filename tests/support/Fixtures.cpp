/*
 * Joins relative paths to two folders fixed at compile time; an absolute argument would replace
 * the folder.
 */
#include "support/Fixtures.h"

namespace TestSupport {

std::filesystem::path fixture(std::string_view relative) {
    return std::filesystem::path(SELVO_FIXTURES_DIR) / relative;
}

std::filesystem::path sharedData(std::string_view relative) {
    return std::filesystem::path(SELVO_SHARED_DATA_DIR) / relative;
}

} // namespace TestSupport

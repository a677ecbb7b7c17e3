/*
 * Views text as bytes for the writers and counts folder entries to expose leftover files.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <span>
#include <string>

// Small helpers shared by the file-writing tests.
namespace FileHelpers {

// The view borrows the text, so one made from a literal is valid only within the calling
// expression.
inline std::span<const std::uint8_t> span(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Hidden files count; a subfolder counts as one and is not entered.
inline std::size_t entries(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

} // namespace FileHelpers

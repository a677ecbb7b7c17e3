#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace SelvoKit {

// The order in which a file browser lists names: letters without regard to case or width, runs of digits
// by their value (IMG_2 before IMG_10), by the collation of the user's locale; names that tie under these
// rules are ordered by their bytes, so different names never compare equal.
class FileBrowserOrder {
public:
    // The locale named by LC_ALL, else LC_COLLATE, else LANG ("de_DE.UTF-8" gives de_DE); "C", "POSIX"
    // and nothing give the root collation.
    static std::string localeFromEnvironment();

    explicit FileBrowserOrder(const std::string& locale = localeFromEnvironment());
    ~FileBrowserOrder();
    FileBrowserOrder(const FileBrowserOrder&) = delete;
    FileBrowserOrder& operator=(const FileBrowserOrder&) = delete;

    // A key whose byte order is the collation order of `text` (UTF-8), ties not yet broken.
    std::string sortKey(std::string_view text) const;
    // Appends that key to `keys`, for callers keeping many keys in one buffer.
    void appendSortKey(std::string_view text, std::string& keys) const;

    bool operator()(std::string_view a, std::string_view b) const;

private:
    std::unique_ptr<icu::Collator> collator;
};

} // namespace SelvoKit

#pragma once

#include <filesystem>

namespace ModelSupport {

// A folder made read-only in place for the life of the object, as a locked card is: a read-only bind mount of
// the folder on itself, so its volume reports itself read-only. Mounting needs root (or the capability): check
// `mounted()` and skip the test when it is false.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const std::filesystem::path& folder);
    ~ReadOnlyMount();
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool mounted() const { return isMounted; }

private:
    std::filesystem::path folder;
    bool isMounted = false;
};

} // namespace ModelSupport

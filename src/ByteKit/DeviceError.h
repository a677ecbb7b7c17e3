/*
 * Carries a failure as a kind, the values that belong to it and a finished message. Objects come
 * from the static factories, since the constructor is private, and a handler reads kind() first to
 * know which accessors have meaning.
 */
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace ByteKit {

// The byte layer's error: what went wrong opening or reading a source, with a sentence for the user.
class DeviceError : public std::exception {
public:
    enum class Kind { cannotOpen, authorizationDenied, notAFileOrDevice, readFailed };

    static DeviceError cannotOpen(std::string path, int underlying);
    static DeviceError authorizationDenied(std::string path);
    static DeviceError notAFileOrDevice(std::string path);
    static DeviceError readFailed(std::uint64_t offset, int errorNumber);

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }     // cannotOpen, authorizationDenied, notAFileOrDevice
    // The same field as errorNumber(), under the name used for a failed open.
    int underlying() const { return errorNumber_; }        // cannotOpen
    std::uint64_t offset() const { return offset_; }       // readFailed
    int errorNumber() const { return errorNumber_; }       // readFailed

    const char* what() const noexcept override { return description_.c_str(); }

    // The message is left out because it is derived from the four fields compared.
    bool operator==(const DeviceError& other) const {
        return kind_ == other.kind_ && path_ == other.path_ && errorNumber_ == other.errorNumber_ &&
               offset_ == other.offset_;
    }

private:
    DeviceError(Kind kind, std::string path, int errorNumber, std::uint64_t offset);

    Kind kind_;
    std::string path_;
    int errorNumber_;
    std::uint64_t offset_;
    std::string description_;
};

} // namespace ByteKit

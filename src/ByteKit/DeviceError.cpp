/*
 * Builds the errors of the byte layer: each factory fills in the fields its kind uses and gives
 * the others empty or zero values, and the constructor composes the message from them once, so
 * that what() has only to return it.
 */
#include "ByteKit/DeviceError.h"

#include "ByteKit/SystemMessage.h"

#include <utility>

namespace ByteKit {
namespace {

std::string describe(DeviceError::Kind kind, const std::string& path, int errorNumber, std::uint64_t offset) {
    switch (kind) {
    case DeviceError::Kind::cannotOpen:
        return "Could not open " + path + ": " + systemMessage(errorNumber);
    case DeviceError::Kind::authorizationDenied:
        return "Authorization to read " + path + " was denied.";
    case DeviceError::Kind::notAFileOrDevice:
        return path + " is not a readable file or device.";
    case DeviceError::Kind::readFailed:
        return "Read failed at offset " + std::to_string(offset) + ": " + systemMessage(errorNumber);
    }
    // Reached only by a value outside the enumeration, since each kind returns above.
    return {};
}

} // namespace

// The path is moved into its member first and the message is built from the members, so
// description_ must stay declared last.
DeviceError::DeviceError(Kind kind, std::string path, int errorNumber, std::uint64_t offset)
    : kind_(kind), path_(std::move(path)), errorNumber_(errorNumber), offset_(offset),
      description_(describe(kind_, path_, errorNumber_, offset_)) {}

DeviceError DeviceError::cannotOpen(std::string path, int underlying) {
    return DeviceError(Kind::cannotOpen, std::move(path), underlying, 0);
}

DeviceError DeviceError::authorizationDenied(std::string path) {
    return DeviceError(Kind::authorizationDenied, std::move(path), 0, 0);
}

DeviceError DeviceError::notAFileOrDevice(std::string path) {
    return DeviceError(Kind::notAFileOrDevice, std::move(path), 0, 0);
}

DeviceError DeviceError::readFailed(std::uint64_t offset, int errorNumber) {
    return DeviceError(Kind::readFailed, {}, errorNumber, offset);
}

} // namespace ByteKit

#pragma once

#include <exception>
#include <string>

namespace SelvoKit::Handoff {

// A hand-off step that stopped for a reason of its own (the system's file errors pass as std::system_error),
// with a sentence for the user.
class Failure : public std::exception {
public:
    enum class Kind {
        verifyFailed,          // a copy read back differently; carries the source's name
        destinationInsideShoot, // the copy destination lies in the opened folder
        crossesVolumes,        // a reject and the Rejected folder are on different file systems; carries its name
    };

    static Failure verifyFailed(std::string name);
    static Failure destinationInsideShoot();
    static Failure crossesVolumes(std::string name);

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }

    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const Failure& other) const { return kind_ == other.kind_ && name_ == other.name_; }

private:
    Failure(Kind kind, std::string name);

    Kind kind_;
    std::string name_;
    std::string description_;
};

} // namespace SelvoKit::Handoff

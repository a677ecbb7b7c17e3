#pragma once

#include <exception>
#include <filesystem>
#include <string>

namespace SelvoKit::XMPSidecar {

// Why an existing sidecar was left as it was instead of taking a rating, with a sentence for the user.
class Failure : public std::exception {
public:
    enum class Kind {
        notXMP,      // not UTF-8 text, too large, or without an RDF description
        cannotMerge, // the merged text would not be well-formed XML
    };

    static Failure notXMP(std::filesystem::path sidecar);
    static Failure cannotMerge(std::filesystem::path sidecar);

    Kind kind() const { return kind_; }
    const std::filesystem::path& sidecar() const { return sidecar_; }

    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const Failure& other) const { return kind_ == other.kind_ && sidecar_ == other.sidecar_; }

private:
    Failure(Kind kind, std::filesystem::path sidecar);

    Kind kind_;
    std::filesystem::path sidecar_;
    std::string description_;
};

} // namespace SelvoKit::XMPSidecar

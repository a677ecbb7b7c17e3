#pragma once

#include "SelvoKit/Rating.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace SelvoKit::XMPSidecar {

// The system's own namespace (prefix "lumivex") and the standard ones a sidecar uses.
inline constexpr std::string_view ownNamespace = "https://lumivex.com/ns/selvo/1.0/";
inline constexpr std::string_view metaNamespace = "adobe:ns:meta/";
inline constexpr std::string_view rdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view xmpNamespace = "http://ns.adobe.com/xap/1.0/";
inline constexpr std::string_view dcNamespace = "http://purl.org/dc/elements/1.1/";

// The keywords that carry pick and reject marks into editors that ignore flags in sidecars.
inline constexpr std::string_view pickKeyword = "Selvo Pick";
inline constexpr std::string_view rejectKeyword = "Selvo Reject";

// The sidecar of a photo file: the same path with its last extension replaced by "xmp", so a RAW file and its
// rendered twin share one sidecar (IMG_1.CR3 and IMG_1.JPG → IMG_1.xmp; README → README.xmp).
std::filesystem::path url(const std::filesystem::path& file);

// Writes `rating` into the sidecar of `file`: a fresh packet when there is no sidecar, else the rating merged
// into the existing text, everything else in it kept byte for byte; a sidecar that already reads as `rating`
// is left alone. The write is atomic. Throws XMPSidecar::Failure, leaving the sidecar untouched, when it is not
// UTF-8 XMP text or the merge would not be well-formed XML; ByteKit::DeviceError when it cannot be read; and
// std::system_error when it cannot be written.
void write(const Rating& rating, const std::filesystem::path& file);

// The steps of `write`, for writing many sidecars in one batch. The text of the sidecar at `sidecar`, or
// nothing when none stands there; throws as `write` does when it cannot be used.
std::optional<std::string> existingText(const std::filesystem::path& sidecar);
// The text that carries `rating`: a fresh packet when there is no existing text, else the rating merged into
// it; nothing when the existing text already reads as `rating`. Throws Failure naming `sidecar`.
std::optional<std::string> rewritten(const std::optional<std::string>& existing, const Rating& rating,
                                     const std::filesystem::path& sidecar);

// The rating a sidecar carries, or nothing when the file is missing, unreadable, not UTF-8, larger than
// maxReadBytes, or holds none of xmp:Rating, xmp:Label and lumivex:Pick (xap:, the older prefix of the XMP
// namespace, counts as xmp:). Never throws, never writes.
std::optional<Rating> read(const std::filesystem::path& sidecar);

// The rating found in a sidecar's text (a text search for the three properties, not an XML parse).
std::optional<Rating> parse(std::string_view text);

// The attributes that carry a rating, each after one space: ` xmp:Rating="3" xmp:Label="Red" lumivex:Pick="1"`.
std::string attributes(const Rating& rating);

// A new sidecar holding only `rating`.
std::string fresh(const Rating& rating);

// `text` with the system's own properties and keywords replaced by those of `rating`, the new declarations and
// attributes at the front of the first rdf:Description; nothing when the text has no rdf:Description, its
// markup cannot be read, or the result would not be well-formed XML.
std::optional<std::string> update(std::string_view text, const Rating& rating);

// Sidecars are small text files; anything larger is not read.
inline constexpr std::uintmax_t maxReadBytes = 64 * 1024 * 1024;

} // namespace SelvoKit::XMPSidecar

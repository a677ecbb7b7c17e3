#pragma once

#include <cstdint>
#include <span>

// The location in an XMP packet, blanked in place with spaces of the same length: every attribute of the
// Exif namespace whose name starts with "GPS" (name, "=" and quoted value) and every such element (from its
// start tag to its end tag, with all it holds), whatever prefix the namespace is bound to.
namespace SelvoKit::XMPGPS {

// True when the location was blanked or there was none. False, with the packet left as it was, when it
// mentions "GPS" but is not well-formed UTF-8 XML, or declares a document type.
bool blank(std::span<std::uint8_t> packet);

} // namespace SelvoKit::XMPGPS

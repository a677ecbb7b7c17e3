#pragma once

#include <string_view>

namespace SelvoKit {

// True when `text` is one well-formed XML document whose prefixes are all declared and whose attributes
// are all distinct once their namespaces are resolved.
bool isWellFormedXML(std::string_view text);

} // namespace SelvoKit

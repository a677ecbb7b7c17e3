/*
 * Has expat parse the text in a single final call with no handlers set, so only the resulting
 * status counts.
 */
#include "SelvoKit/WellFormedXML.h"

#include <expat.h>

#include <climits>
#include <memory>

namespace SelvoKit {

bool isWellFormedXML(std::string_view text) {
    // Expat takes the length as an int; longer text is refused.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return false;
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreateNS("UTF-8", ' '),
                                                                              XML_ParserFree);
    if (!parser) return false;
    return XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
}

} // namespace SelvoKit

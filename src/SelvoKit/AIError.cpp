/*
 * Builds the user's sentence once, while the error is constructed, so what() only hands back a
 * stored string. The factories fix the kind and pass status and text to the private constructor,
 * which repairs the text before describe puts it into words.
 */
#include "SelvoKit/AIError.h"

#include "SelvoKit/UnicodeText.h"

#include <utility>

namespace SelvoKit {
namespace {

// Only http looks at the status: 401, 403, 404 and 429 get advice of their own, and another one,
// such as 500, is shown with its number and the start of the body. Service text is cut short,
// while a network message goes in whole.
std::string describe(AIError::Kind kind, int status, const std::string& text) {
    switch (kind) {
    case AIError::Kind::http:
        if (status == 401 || status == 403) return "The AI service didn't accept the API key. Check it in Settings \u25B8 AI.";
        if (status == 404) {
            return "The AI service doesn't know that model. Check the model name in Settings \u25B8 AI. (" +
                   UnicodeText::prefix(text, 160) + ")";
        }
        if (status == 429) {
            return "The AI service says you've hit a rate or spending limit. Try again in a minute, or check your "
                   "account.";
        }
        return "The AI service returned an error (" + std::to_string(status) + "): " + UnicodeText::prefix(text, 200);
    case AIError::Kind::unreadableReply:
        return "The AI's reply couldn't be read as a list of picks: " + UnicodeText::prefix(text, 200);
    case AIError::Kind::network:
        return "Couldn't reach the AI service: " + text;
    case AIError::Kind::noKey:
        return "Add your API key in Settings \u25B8 AI first.";
    case AIError::Kind::noPreviews:
        return "None of these photos could be previewed.";
    }
    return {};
}

} // namespace

// Members initialise in declaration order, so description_ is built from the repaired text_ and
// must stay declared after it.
AIError::AIError(Kind kind, int status, std::string text)
    : kind_(kind), status_(status), text_(UnicodeText::repaired(text)), description_(describe(kind_, status_, text_)) {}

AIError AIError::http(int status, std::string body) { return AIError(Kind::http, status, std::move(body)); }
AIError AIError::unreadableReply(std::string text) { return AIError(Kind::unreadableReply, 0, std::move(text)); }
AIError AIError::network(std::string message) { return AIError(Kind::network, 0, std::move(message)); }
// Shares the network kind, so only the text tells a cancelled request from a failed transfer.
AIError AIError::cancelled() { return network("The request was cancelled."); }
AIError AIError::noKey() { return AIError(Kind::noKey, 0, {}); }
AIError AIError::noPreviews() { return AIError(Kind::noPreviews, 0, {}); }

} // namespace SelvoKit

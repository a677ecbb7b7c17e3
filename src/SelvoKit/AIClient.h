#pragma once

#include "ByteKit/Bytes.h"
#include "SelvoKit/AIPick.h"
#include "SelvoKit/AIProvider.h"
#include "SelvoKit/HTTPTransport.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace SelvoKit {

// A count or size of the Ask an AI requests below 1 is a programming error: asserted, then taken as 1.
int atLeastOne(int value);

// One photo as a service sees it: the label it must answer with ("P1", "P2", …) and a JPEG preview.
struct AIPhoto {
    std::string id;
    ByteKit::Bytes jpeg;

    bool operator==(const AIPhoto&) const = default;
};

// Sends one request to one AI service on the user's own key: labelled previews, the photographer's request
// and how many photos to choose; answers with the photos chosen. Speaks the Anthropic Messages dialect for
// `anthropic` and the chat-completions dialect for `openai` and `xai`. Keeps no state between calls and
// never retries, so several calls may run at once.
struct AIClient {
    AIProvider provider;
    std::string model; // sent as is
    std::string key;   // sent as is, only as a header value
    std::shared_ptr<HTTPTransport> session;
    // Tests only: where requests go instead of the provider's endpoint. Plain http is refused unless the
    // host is this computer's loopback address. Nothing reads it from settings, arguments or the environment.
    std::optional<std::string> endpointOverride;

    // The process-wide curl transport, no override.
    AIClient(AIProvider provider, std::string model, std::string key);

    // Blocks until the answer is in; the picks come in the answer's order, not cut to `count` (at least 1).
    // Throws AIError: `noKey` before anything is sent when the key is empty or holds a control character;
    // `network` when no response arrives (also when `stop` is requested), `http` for any status but 200,
    // `unreadableReply` when the answer holds no list of picks.
    std::vector<AIPick> choose(std::span<const AIPhoto> photos, const std::string& request, int count,
                               std::stop_token stop = {}) const;

    // The request's JSON body.
    nlohmann::json body(std::span<const AIPhoto> photos, const std::string& request, int count) const;

    // The service's answer text out of a reply body; throws AIError::unreadableReply when the body is no
    // JSON object. A reply without the expected fields gives the empty text.
    static std::string replyText(std::string_view body, AIProvider provider);
    // The picks of an answer text: the JSON object between its first "{" and its last "}", whose "picks"
    // entries name allowed labels, each label once. Throws AIError::unreadableReply.
    static std::vector<AIPick> picks(const std::string& text, const std::unordered_set<std::string>& allowed);

    // Room for the answer in the Anthropic dialect: 2000 tokens, more when `count` needs it.
    static int maxTokens(int count);

    static const std::string_view systemPrompt;
};

} // namespace SelvoKit

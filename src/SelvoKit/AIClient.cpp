/*
 * Asks an AI service to choose among labelled photos and turns its reply into a checked list. A
 * call verifies the key and address, builds the JSON body, sends it through the session, and
 * accepts status 200 alone. The answer text is then taken out of the provider's reply format and
 * parsed a second time as the JSON the prompt asks for. The provider decides the headers, the
 * shape of image parts, the body layout and how the reply is read, so those places must change
 * together. Transport failures and unreadable replies surface as AIError.
 */
#include "SelvoKit/AIClient.h"

#include "SelvoKit/AIEndpoint.h"
#include "SelvoKit/AIError.h"
#include "SelvoKit/AIKeyStore.h"
#include "SelvoKit/Base64.h"
#include "SelvoKit/CurlTransport.h"
#include "SelvoKit/UnicodeText.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace SelvoKit {
namespace {

using nlohmann::json;

constexpr std::size_t maxReplyBytes = 16 * 1024 * 1024;

std::string instruction(const std::string& request, int count) {
    return "Request: " + request + "\nChoose up to " + std::to_string(count) + " photos. Use only the ids shown.";
}

json textPart(std::string text) { return {{"type", "text"}, {"text", std::move(text)}}; }

json imagePart(AIProvider provider, const ByteKit::Bytes& jpeg) {
    if (provider == AIProvider::anthropic) {
        return {{"type", "image"},
                {"source", {{"type", "base64"}, {"media_type", "image/jpeg"}, {"data", base64(jpeg)}}}};
    }
    return {{"type", "image_url"}, {"image_url", {{"url", "data:image/jpeg;base64," + base64(jpeg)}, {"detail", "low"}}}};
}

std::vector<HTTPHeader> headers(const AIClient& client) {
    std::vector<HTTPHeader> list{{"content-type", "application/json"}};
    if (client.provider == AIProvider::anthropic) {
        list.push_back({"x-api-key", client.key});
        list.push_back({"anthropic-version", "2023-06-01"});
    } else {
        list.push_back({"authorization", "Bearer " + client.key});
    }
    return list;
}

HTTPResponse transfer(const AIClient& client, HTTPRequest request, std::stop_token stop) {
    try {
        return client.session->send(request, std::move(stop));
    } catch (const TransportError& failure) {
        switch (failure.kind()) {
        case TransportError::Kind::tooLarge:
            throw AIError::network("The AI service's reply was too large.");
        case TransportError::Kind::cancelled:
            throw AIError::cancelled();
        case TransportError::Kind::failed:
            // Leaves the switch for the throw below, which passes on the transport's own message.
            break;
        }
        throw AIError::network(failure.what());
    }
}

std::string anthropicAnswer(const json& reply) {
    const auto content = reply.find("content");
    if (content == reply.end() || !content->is_array()) return {};
    // A single block that is not an object voids the whole answer. Empty text holds no braces, so
    // picks later reports it as an unreadable reply.
    if (!std::all_of(content->begin(), content->end(), [](const json& block) { return block.is_object(); })) return {};
    std::string answer;
    for (const auto& block : *content) {
        const auto type = block.find("type");
        const auto text = block.find("text");
        // Blocks of other types are skipped and the text blocks joined without a separator: "a", a
        // non-text block, "b" give "ab".
        if (type == block.end() || *type != "text" || text == block.end() || !text->is_string()) continue;
        answer += text->get_ref<const std::string&>();
    }
    return answer;
}

std::string chatAnswer(const json& reply) {
    const auto choices = reply.find("choices");
    if (choices == reply.end() || !choices->is_array() || choices->empty()) return {};
    // Each choice must be an object, though just the first one is read.
    if (!std::all_of(choices->begin(), choices->end(), [](const json& choice) { return choice.is_object(); })) return {};
    const auto message = choices->front().find("message");
    if (message == choices->front().end() || !message->is_object()) return {};
    const auto content = message->find("content");
    if (content == message->end() || !content->is_string()) return {};
    return content->get<std::string>();
}

// The "picks" list of a parsed answer, or null when it is not a list of objects in a non-empty object.
const json* pickList(const json& answer) {
    if (!answer.is_object() || answer.empty()) return nullptr;
    const auto list = answer.find("picks");
    if (list == answer.end() || !list->is_array()) return nullptr;
    if (!std::all_of(list->begin(), list->end(), [](const json& pick) { return pick.is_object(); })) return nullptr;
    // Points into the caller's parsed answer, so it is usable only as long as that value lives
    // unchanged.
    return &*list;
}

} // namespace

int atLeastOne(int value) {
    // Stops builds with assertions on; with NDEBUG defined the check vanishes and the line below
    // raises the value to 1.
    assert(value >= 1 && "Ask an AI counts and batch sizes start at 1");
    return std::max(value, 1);
}

const std::string_view AIClient::systemPrompt =
    "You are helping a photographer cull a shoot. You'll see numbered photos (P1, P2, \u2026), each a small preview. "
    "Choose the photos that best answer the photographer's request. Judge the moment, expression, composition, "
    "light and focus, and prefer variety: don't choose near-duplicates of the same moment. Reply with JSON only, "
    "no other text: {\"picks\":[{\"id\":\"P3\",\"reason\":\"one short sentence\"}]}";

AIClient::AIClient(AIProvider provider, std::string model, std::string key)
    : provider(provider), model(std::move(model)), key(std::move(key)), session(CurlTransport::standard()) {}

// The floor holds up to 40 photos, since 40 * 40 + 400 = 2000; 41 give 2040 and 100 give 4400.
int AIClient::maxTokens(int count) { return std::max(2000, 40 * atLeastOne(count) + 400); }

std::vector<AIPick> AIClient::choose(std::span<const AIPhoto> photos, const std::string& request, int count,
                                     std::stop_token stop) const {
    // Checked first, so a key that cannot go into a header fails before a body is built or a
    // connection made.
    if (key.empty() || !AIKeyStore::isSendable(key)) throw AIError::noKey();
    const std::string address = endpointOverride.value_or(std::string(AIProviders::endpoint(provider)));
    if (!isAllowedAIEndpoint(address)) throw AIError::network("Requests with an API key go out only over https.");

    // Invalid UTF-8 in the request or model name is replaced in the output; with the default
    // handler, dump would throw on it.
    HTTPRequest outgoing{address, headers(*this), body(photos, request, count).dump(-1, ' ', false, json::error_handler_t::replace)};
    outgoing.maxResponseBytes = maxReplyBytes;
    const HTTPResponse response = transfer(*this, std::move(outgoing), std::move(stop));
    if (response.status != 200) throw AIError::http(response.status, response.body);

    // Built from the photos of this very call, so a label the service makes up cannot reach the
    // result.
    std::unordered_set<std::string> allowed;
    for (const auto& photo : photos) allowed.insert(photo.id);
    return picks(replyText(response.body, provider), allowed);
}

json AIClient::body(std::span<const AIPhoto> photos, const std::string& request, int count) const {
    json parts = json::array();
    // Two parts for each photo and one for the closing instruction: 3 photos make 7 parts.
    parts.get_ref<json::array_t&>().reserve(photos.size() * 2 + 1);
    for (const auto& photo : photos) {
        // The label goes directly before its image, which is how the service can tell which id
        // belongs to which photo.
        parts.push_back(textPart(photo.id));
        parts.push_back(imagePart(provider, photo.jpeg));
    }
    parts.push_back(textPart(instruction(request, atLeastOne(count))));

    // Here the system prompt is a field of its own and a token limit is sent. The other dialect
    // carries the prompt as the first message and gets no limit.
    if (provider == AIProvider::anthropic) {
        return {{"model", model},
                {"max_tokens", maxTokens(count)},
                {"system", systemPrompt},
                {"messages", json::array({{{"role", "user"}, {"content", std::move(parts)}}})}};
    }
    return {{"model", model},
            {"messages", json::array({{{"role", "system"}, {"content", systemPrompt}},
                                      {{"role", "user"}, {"content", std::move(parts)}}})}};
}

std::string AIClient::replyText(std::string_view body, AIProvider provider) {
    // With exceptions off, malformed JSON comes back as a discarded value, which the next line
    // turns into an AIError together with the raw body.
    const json reply = json::parse(body, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) throw AIError::unreadableReply(std::string(body));
    return provider == AIProvider::anthropic ? anthropicAnswer(reply) : chatAnswer(reply);
}

std::vector<AIPick> AIClient::picks(const std::string& text, const std::unordered_set<std::string>& allowed) {
    // Text around the object is tolerated: in "Sure: {"picks":[]} Done" just the middle is parsed.
    // Stray braces outside the object widen the cut, and the parse then fails as unreadable.
    const auto first = text.find('{');
    const auto last = text.rfind('}');
    if (first == std::string::npos || last == std::string::npos || last < first) throw AIError::unreadableReply(text);
    const json answer = json::parse(text.begin() + static_cast<std::ptrdiff_t>(first),
                                    text.begin() + static_cast<std::ptrdiff_t>(last) + 1, nullptr, false);
    const json* list = answer.is_discarded() ? nullptr : pickList(answer);
    if (!list) throw AIError::unreadableReply(text);

    std::vector<AIPick> result;
    std::unordered_set<std::string> taken;
    for (const auto& entry : *list) {
        const auto id = entry.find("id");
        if (id == entry.end() || !id->is_string()) continue;
        const auto& label = id->get_ref<const std::string&>();
        // The first mention of a label wins. With P1 to P3 allowed, the entries P1, P9, P1 give
        // one pick, P1 with its first reason.
        if (!allowed.contains(label) || !taken.insert(label).second) continue;
        const auto reason = entry.find("reason");
        // A missing or non-text reason does not cost the pick; it is kept with an empty reason.
        const bool hasReason = reason != entry.end() && reason->is_string();
        result.push_back({label, hasReason ? UnicodeText::trimmed(reason->get_ref<const std::string&>()) : std::string()});
    }
    // May be empty: an empty list, or one without usable labels, is a valid answer and not an
    // error.
    return result;
}

} // namespace SelvoKit

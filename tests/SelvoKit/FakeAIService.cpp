/*
 * Runs a local server that gives every request the current canned reply, and builds clients
 * pointed at it. `answer` replaces the reply for later requests; the lock keeps that from clashing
 * with a request being served. Until then the reply is an empty list of picks.
 */
#include "FakeAIService.h"

#include "SelvoKit/CurlTransport.h"

#include <nlohmann/json.hpp>

#include <memory>

using nlohmann::json;
using SelvoKit::AIProvider;

FakeAIService::FakeAIService()
    : reply(TestSupport::CannedReply::json(anthropicReply(R"({"picks":[]})"))),
      server([this](const TestSupport::RecordedRequest&) {
          const std::lock_guard guard(lock);
          return reply;
      }) {}

void FakeAIService::answer(TestSupport::CannedReply next) {
    const std::lock_guard guard(lock);
    reply = std::move(next);
}

SelvoKit::AIClient FakeAIService::client(AIProvider provider, std::string key) const {
    SelvoKit::AIClient client(provider, "test-model", std::move(key));
    client.session = std::make_shared<SelvoKit::CurlTransport>();
    // The client gets only the address, so this object must stay alive while the client sends.
    client.endpointOverride = server.url(path(provider));
    return client;
}

std::string FakeAIService::path(AIProvider provider) {
    return provider == AIProvider::anthropic ? "/v1/messages" : "/v1/chat/completions";
}

std::string anthropicReply(const std::string& answer) {
    // `answer` is carried as a string, so JSON inside it is escaped and must be parsed a second
    // time.
    return json{{"id", "msg_1"}, {"type", "message"}, {"content", json::array({{{"type", "text"}, {"text", answer}}})}}
        .dump();
}

std::string chatReply(const std::string& answer) {
    return json{{"id", "chatcmpl-1"},
                {"choices", json::array({{{"index", 0}, {"message", {{"role", "assistant"}, {"content", answer}}}}})}}
        .dump();
}

std::string replyIn(AIProvider provider, const std::string& answer) {
    return provider == AIProvider::anthropic ? anthropicReply(answer) : chatReply(answer);
}

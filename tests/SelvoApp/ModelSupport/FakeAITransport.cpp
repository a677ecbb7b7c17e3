/*
 * Answers AI requests in process. Each request is parsed and recorded, waits while the service is
 * held, and then goes to the current responder, whose text is wrapped in the reply format the
 * request's headers call for. A mutex guards the state shared by the sending threads and the test.
 */
#include "ModelSupport/FakeAITransport.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <stop_token>

namespace ModelSupport {
namespace {

using nlohmann::json;

// The key header tells the two dialects apart; the body is read the same way for both.
bool isAnthropic(const SelvoKit::HTTPRequest& request) {
    for (const auto& header : request.headers) {
        if (header.name == "x-api-key") return true;
    }
    return false;
}

FakeAITransport::Sent read(const SelvoKit::HTTPRequest& request) {
    FakeAITransport::Sent sent{request, {}, {}, 0};
    const json body = json::parse(request.body);
    const json& content = body["messages"].back()["content"];
    // The content holds a label and a photo in turn, then the instruction. Two photos make 5
    // parts: i is 0 and 2, and at 4 the loop stops before the instruction.
    for (std::size_t i = 0; i + 1 < content.size(); i += 2) sent.labels.push_back(content[i]["text"]);
    sent.instruction = content.back()["text"];
    const auto at = sent.instruction.find("Choose up to ");
    // The phrase has 13 characters, so the number starts right after it. Without the phrase
    // `asked` stays 0 and pickFirst picks nothing.
    if (at != std::string::npos) sent.asked = std::stoi(sent.instruction.substr(at + 13));
    return sent;
}

std::string reply(bool anthropic, const std::string& answer) {
    if (anthropic) return json{{"content", json::array({{{"type", "text"}, {"text", answer}}})}}.dump();
    return json{{"choices", json::array({{{"message", {{"role", "assistant"}, {"content", answer}}}}})}}.dump();
}

} // namespace

SelvoKit::HTTPResponse FakeAITransport::send(const SelvoKit::HTTPRequest& request, std::stop_token stop) {
    const Sent sent = read(request);
    Responder answering;
    {
        std::unique_lock guard(lock);
        // Recorded before the wait, so waitForRequest() returns while the request is still held.
        requests.push_back(sent);
        changed.notify_all();
        std::stop_callback wake(stop, [this] {
            std::lock_guard inner(lock);
            changed.notify_all();
        });
        changed.wait(guard, [&] { return !held || stop.stop_requested(); });
        if (stop.stop_requested()) {
            stopped = true;
            throw SelvoKit::TransportError(SelvoKit::TransportError::Kind::cancelled, "cancelled");
        }
        // Copied under the lock and called after it is released, so a responder may itself call
        // sent().
        answering = responder;
    }
    const Answer answer = answering(sent);
    if (answer.status != 200) return {answer.status, {}, answer.text};
    return {200, {}, reply(isAnthropic(request), answer.text)};
}

void FakeAITransport::respond(Responder next) {
    std::lock_guard guard(lock);
    responder = std::move(next);
}

void FakeAITransport::pickFirst(std::size_t picks) {
    respond([picks](const Sent& sent) {
        // The smallest limit wins: with no limit of its own, 5 labels and 3 asked for, it picks 3.
        const std::size_t count = std::min({picks, sent.labels.size(), std::size_t(sent.asked)});
        return Answer{200, picksText({sent.labels.begin(), sent.labels.begin() + long(count)})};
    });
}

void FakeAITransport::fail(int status, std::string body) {
    respond([status, body](const Sent&) { return Answer{status, body}; });
}

void FakeAITransport::hold() {
    std::lock_guard guard(lock);
    held = true;
}

void FakeAITransport::release() {
    std::lock_guard guard(lock);
    held = false;
    changed.notify_all();
}

bool FakeAITransport::waitForRequest() {
    std::unique_lock guard(lock);
    // Requests are never cleared, so after the first one this returns at once.
    return changed.wait_for(guard, std::chrono::seconds(10), [this] { return !requests.empty(); });
}

std::vector<FakeAITransport::Sent> FakeAITransport::sent() const {
    std::lock_guard guard(lock);
    return requests;
}

bool FakeAITransport::sawStop() const {
    std::lock_guard guard(lock);
    return stopped;
}

std::string FakeAITransport::picksText(const std::vector<std::string>& labels) {
    json picks = json::array();
    for (const auto& label : labels) picks.push_back({{"id", label}, {"reason", "Reason for " + label}});
    return json{{"picks", picks}}.dump();
}

} // namespace ModelSupport

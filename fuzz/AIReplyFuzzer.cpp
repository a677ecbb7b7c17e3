// Hands the rest of the input to the AI client as a service's reply body, in the dialect and with the status the
// first byte chooses ('A' to 'E' in the seeds): the client answers with picks of photos it sent, each once, or
// with the error that status calls for.

#include "SelvoKit/AIClient.h"
#include "SelvoKit/AIError.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_set>

namespace {

using SelvoKit::AIProvider;

struct Answer {
    AIProvider provider;
    int status;
};

constexpr Answer answers[] = {{AIProvider::anthropic, 200}, {AIProvider::openai, 200}, {AIProvider::xai, 200},
                              {AIProvider::anthropic, 404}, {AIProvider::openai, 500}};

// Answers every request with the same response, without a network.
class RepliedTransport final : public SelvoKit::HTTPTransport {
public:
    explicit RepliedTransport(SelvoKit::HTTPResponse response) : response(std::move(response)) {}

    SelvoKit::HTTPResponse send(const SelvoKit::HTTPRequest&, std::stop_token) override { return response; }

private:
    const SelvoKit::HTTPResponse response;
};

std::vector<SelvoKit::AIPhoto> photosSent() {
    std::vector<SelvoKit::AIPhoto> photos;
    for (int i = 1; i <= 12; ++i) photos.push_back({"P" + std::to_string(i), {0xFF, 0xD8, 0xFF, 0xD9}});
    return photos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace SelvoKit;
    if (size == 0) return 0;
    static const std::vector<AIPhoto> photos = photosSent();
    const Answer& answer = answers[bytes[0] % std::size(answers)];

    AIClient client(answer.provider, "model", "sk-fuzz");
    client.endpointOverride = "http://127.0.0.1/reply";
    client.session = std::make_shared<RepliedTransport>(
        HTTPResponse{answer.status, {}, std::string(reinterpret_cast<const char*>(bytes) + 1, size - 1)});
    try {
        const auto picks = client.choose(photos, "the best", 3);
        if (answer.status != 200) __builtin_trap();
        std::unordered_set<std::string> taken;
        for (const auto& pick : picks) {
            const bool sent = std::any_of(photos.begin(), photos.end(), [&](const AIPhoto& p) { return p.id == pick.id; });
            if (!sent || !taken.insert(pick.id).second) __builtin_trap();
        }
    } catch (const AIError& error) {
        const auto expected = answer.status == 200 ? AIError::Kind::unreadableReply : AIError::Kind::http;
        if (error.kind() != expected || std::string(error.what()).empty()) __builtin_trap();
    }
    return 0;
}

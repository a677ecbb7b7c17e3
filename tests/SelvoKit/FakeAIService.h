#pragma once

#include "SelvoKit/AIClient.h"
#include "support/LoopbackServer.h"

#include <mutex>
#include <string>
#include <vector>

// A loopback stand-in for the AI services: answers every request with the reply set last, and a client for
// any provider that sends to it through the real curl transport.
class FakeAIService {
public:
    FakeAIService();

    void answer(TestSupport::CannedReply reply);
    SelvoKit::AIClient client(SelvoKit::AIProvider provider, std::string key = "sk-test-key") const;
    std::vector<TestSupport::RecordedRequest> requests() const { return server.requests(); }

    // The path of the provider's own endpoint, which the client is sent to.
    static std::string path(SelvoKit::AIProvider provider);

private:
    mutable std::mutex lock;
    TestSupport::CannedReply reply;
    TestSupport::LoopbackServer server;
};

// Reply bodies in each dialect carrying one answer text.
std::string anthropicReply(const std::string& answer);
std::string chatReply(const std::string& answer);
std::string replyIn(SelvoKit::AIProvider provider, const std::string& answer);

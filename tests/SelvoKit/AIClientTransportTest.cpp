/*
 * Sends AI requests to servers in the test process and checks how each transfer ends: with picks,
 * a network error, a cancellation or a refused size. The tests go through an AIClient, whose
 * errors `failure` catches and returns for comparing, except two that drive CurlTransport directly
 * to set a small size limit or a short time-out and so see TransportError instead. Some replies
 * are held back far longer than a test may take, so that giving up can be told from waiting. The
 * TLS tests share a fixture that first makes certificates and skips where it cannot.
 */
#include "SelvoKit/AIClient.h"

#include "FakeAIService.h"
#include "SelvoKit/AIError.h"
#include "SelvoKit/CurlTransport.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace SelvoKit;
using TestSupport::CannedReply;
using TestSupport::LoopbackServer;

namespace {

const std::vector<AIPhoto> onePhoto{{"P1", {0xFF, 0xD8, 0xFF, 0xD9}}};
const std::string key = "sk-secret-0123456789";

// The network error of one request, checked for the key.
AIError failure(const AIClient& client, std::stop_token stop = {}) {
    try {
        client.choose(onePhoto, "r", 1, std::move(stop));
    } catch (const AIError& error) {
        // Each error handed back to a test passes this check, so none of the failures tested
        // through here may quote the key in its message.
        EXPECT_EQ(std::string(error.what()).find(key), std::string::npos);
        return error;
    }
    // ADD_FAILURE marks the test as failed without leaving the function, so an error still has to
    // be returned; noKey() is only that filler.
    ADD_FAILURE() << "the request succeeded";
    return AIError::noKey();
}

// Used where a test picks the address and the transport itself. The provider is openai, so the TLS
// server below replies with `chatReply`.
AIClient clientFor(const std::string& address, std::shared_ptr<HTTPTransport> transport) {
    AIClient client(AIProvider::openai, "m", key);
    client.session = std::move(transport);
    client.endpointOverride = address;
    return client;
}

} // namespace

TEST(AIClientTransport, ReportsAConnectionClosedWithoutAnswerAsANetworkFailure) {
    FakeAIService service;
    CannedReply hangUp;
    hangUp.hangUp = true;
    service.answer(hangUp);
    const AIError error = failure(service.client(AIProvider::anthropic, key));
    EXPECT_EQ(error.kind(), AIError::Kind::network);
    EXPECT_FALSE(error.text().empty());
}

TEST(AIClientTransport, RefusesRepliesOverSixteenMebibytes) {
    FakeAIService service;
    // The text alone takes 16 × 1024 × 1024 = 16,777,216 bytes, so the JSON around it puts the
    // body just over the limit.
    const std::string huge = R"({"content":[{"type":"text","text":")" + std::string(16 * 1024 * 1024, 'x') + R"("}]})";
    // With the length announced, the size is known before the body comes; without it, only
    // counting the bytes as they arrive can show it. Both must end in the same error.
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "length announced" : "length not announced");
        CannedReply reply = CannedReply::json(huge);
        reply.announceLength = announced;
        service.answer(reply);
        EXPECT_EQ(failure(service.client(AIProvider::anthropic, key)),
                  AIError::network("The AI service's reply was too large."));
    }
}

TEST(AIClientTransport, ReadsBodiesUpToTheLimitExactly) {
    // The request body is the size wanted for the reply: "1000" gets 1000 bytes back. The path
    // decides whether that length is announced.
    const LoopbackServer server([](const TestSupport::RecordedRequest& request) {
        CannedReply reply = CannedReply::json(std::string(std::stoul(request.body), 'x'));
        reply.announceLength = request.path == "/announced";
        return reply;
    });
    for (const char* path : {"/announced", "/unannounced"}) {
        SCOPED_TRACE(path);
        HTTPRequest request{server.url(path), {}, "1000"};
        // The limit itself is still allowed: 1000 bytes pass, and 1001 fail as tooLarge.
        request.maxResponseBytes = 1000;
        EXPECT_EQ(CurlTransport().send(request, {}).body.size(), 1000u);
        request.body = "1001";
        try {
            CurlTransport().send(request, {});
            ADD_FAILURE() << "no error";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.kind(), TransportError::Kind::tooLarge);
        }
    }
}

TEST(AIClientTransport, ReportsANetworkFailureWhenNothingListens) {
    std::string address;
    {
        // The server lives only in this block. Its address is kept, so the request goes to a port
        // that was real but is no longer served.
        const LoopbackServer gone([](const TestSupport::RecordedRequest&) { return CannedReply(); });
        address = gone.url("/v1/chat/completions");
    }
    const AIError error = failure(clientFor(address, std::make_shared<CurlTransport>()));
    EXPECT_EQ(error.kind(), AIError::Kind::network);
}

namespace {

// A reply that only comes when the server is closed; the bounds below only tell giving up from waiting for it.
CannedReply neverInTime(std::string body) {
    CannedReply reply = CannedReply::json(std::move(body));
    reply.delay = std::chrono::minutes(10);
    return reply;
}

// Lies between the few seconds that giving up takes and the 10 minutes of the delayed reply, so a
// slow machine does not fail the tests but waiting for the reply does.
constexpr auto longerThanAnyGivingUp = std::chrono::seconds(60);

} // namespace

TEST(AIClientTransport, GivesUpAfterTheIdleTimeOut) {
    const CannedReply slow = neverInTime("{}");
    // The handler refers to `slow`, which is declared first so that it outlives the server.
    const LoopbackServer server([&](const TestSupport::RecordedRequest&) { return slow; });
    HTTPRequest request{server.url("/"), {}, "{}"};
    request.timeout = std::chrono::seconds(1);
    const auto started = std::chrono::steady_clock::now();
    try {
        CurlTransport().send(request, {});
        ADD_FAILURE() << "no time-out";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::failed);
    }
    // curl judges the speed over a window of a few seconds: a 1-second idle time-out ends after about 3.
    EXPECT_LT(std::chrono::steady_clock::now() - started, longerThanAnyGivingUp);
}

TEST(AIClientTransport, AStopRequestCancelsTheTransfer) {
    FakeAIService service;
    service.answer(neverInTime(anthropicReply(R"({"picks":[]})")));
    std::stop_source stop;
    // The 200 ms give the request time to get under way. The thread refers to `stop`, which is
    // declared before it, and a jthread joins when it goes out of scope, so the reference stays
    // valid.
    std::jthread canceller([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    // The whole error is compared, so a stop reported as an ordinary network failure would not
    // pass.
    EXPECT_EQ(failure(service.client(AIProvider::anthropic, key), stop.get_token()), AIError::cancelled());
    EXPECT_LT(std::chrono::steady_clock::now() - started, longerThanAnyGivingUp);
}

namespace {

class AIClientTLS : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        certificates = TestSupport::TestCertificates::make(dir.path(), why);
        // A skip in SetUp keeps the test body from running, so the tests can use `certificates`
        // without checking it.
        if (!certificates) GTEST_SKIP() << why;
    }

    // The reply names P1, the label of `onePhoto`, without a reason, which is why the pick
    // expected below has an empty one.
    std::unique_ptr<LoopbackServer> serverWith(const TestSupport::CertifiedKey& identity) const {
        return std::make_unique<LoopbackServer>(
            [](const TestSupport::RecordedRequest&) { return CannedReply::json(chatReply(R"({"picks":[{"id":"P1"}]})")); },
            LoopbackServer::TLS{identity.certificate, identity.privateKey});
    }

    std::shared_ptr<HTTPTransport> trusting() const {
        return std::make_shared<CurlTransport>(CurlTransport::Options{certificates->authority});
    }

    TestSupport::TempDir dir;
    std::optional<TestSupport::TestCertificates> certificates;
};

} // namespace

TEST_F(AIClientTLS, TalksToAServerItsAuthoritiesVouchFor) {
    const auto server = serverWith(certificates->loopback);
    // The one certificate has to hold for the numeric address and for the name. Each host gets one
    // request, two in all.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const auto picks = clientFor(server->url("/v1/chat/completions", host), trusting()).choose(onePhoto, "r", 1);
        EXPECT_EQ(picks, (std::vector<AIPick>{{"P1", ""}})) << host;
    }
    EXPECT_EQ(server->requests().size(), 2u);
    EXPECT_EQ(server->requests()[0].header("authorization"), "Bearer " + key);
}

TEST_F(AIClientTLS, RefusesCertificatesNoTrustedAuthoritySignedOrMadeForAnotherHost) {
    for (const auto* identity : {&certificates->selfSigned, &certificates->otherHost}) {
        const auto server = serverWith(*identity);
        EXPECT_EQ(failure(clientFor(server->url("/v1/chat/completions"), trusting())).kind(), AIError::Kind::network);
        // The connection has to fail before the request goes out: the server recorded none, so it
        // did not receive the key either.
        EXPECT_TRUE(server->requests().empty());
    }
    // The system's authorities do not know the test authority.
    const auto server = serverWith(certificates->loopback);
    EXPECT_EQ(failure(clientFor(server->url("/v1/chat/completions"), CurlTransport::standard())).kind(),
              AIError::Kind::network);
    EXPECT_TRUE(server->requests().empty());
}

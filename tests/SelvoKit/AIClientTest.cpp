/*
 * Checks the AI client from the request it sends to the picks or error it returns. A fake service,
 * new for each fixture test, is given a canned reply, the client calls it, and the recorded
 * request is then compared with a JSON body written out in full. Other tests cover what must stop
 * a call before it is sent: unusable keys and addresses where the key would travel unencrypted.
 * Replies and failures run through one table, so a new case is a new row.
 */
#include "SelvoKit/AIClient.h"

#include "FakeAIService.h"
#include "Pictures.h"
#include "SelvoKit/AIEndpoint.h"
#include "SelvoKit/AIError.h"
#include "SelvoKit/Base64.h"
#include "SelvoKit/JPEGEncoder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <strings.h>

using namespace SelvoKit;
using nlohmann::json;
using TestSupport::CannedReply;

namespace {

// Written out again instead of taken from the client, so a change of wording there fails here and
// in both dialect tests.
const std::string promptText =
    "You are helping a photographer cull a shoot. You'll see numbered photos (P1, P2, \u2026), each a small preview. "
    "Choose the photos that best answer the photographer's request. Judge the moment, expression, composition, light "
    "and focus, and prefer variety: don't choose near-duplicates of the same moment. Reply with JSON only, no other "
    "text: {\"picks\":[{\"id\":\"P3\",\"reason\":\"one short sentence\"}]}";

std::vector<AIPhoto> twoPhotos() {
    // The two pictures differ in shape and colour, so their JPEG bytes differ and a swap of
    // pictures or labels shows up in the body.
    return {{"P1", *encodeJPEG(Pictures::filled(32, 24, Pictures::red), 70)},
            {"P2", *encodeJPEG(Pictures::filled(24, 32, Pictures::blue), 70)}};
}

ByteKit::Bytes decodedBase64(const std::string& text) {
    // Decodes with OpenSSL, so the check does not depend on the encoder under test. Four
    // characters make three bytes.
    ByteKit::Bytes bytes(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0) return {};
    // EVP_DecodeBlock counts padding as zero bytes, so these are cut off again: a text of four
    // characters ending in "==" yields 3 - 2 = 1 byte.
    const auto padding = static_cast<std::size_t>(text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0);
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

json anthropicImage(const ByteKit::Bytes& jpeg) {
    return {{"type", "image"}, {"source", {{"type", "base64"}, {"media_type", "image/jpeg"}, {"data", base64(jpeg)}}}};
}

json chatImage(const ByteKit::Bytes& jpeg) {
    // This dialect puts media type and data into one data URL, where the Anthropic one keeps them
    // in separate fields.
    return {{"type", "image_url"}, {"image_url", {{"url", "data:image/jpeg;base64," + base64(jpeg)}, {"detail", "low"}}}};
}

json text(const std::string& value) { return {{"type", "text"}, {"text", value}}; }

bool hasHeaderNamed(const TestSupport::RecordedRequest& request, const char* name) {
    for (const auto& header : request.headers) {
        // Header names ignore case in HTTP. Only the name is compared, so a header with a blank
        // value is found too.
        if (strcasecmp(header.first.c_str(), name) == 0) return true;
    }
    return false;
}

class AIClientTest : public ::testing::Test {
protected:
    FakeAIService service;
    const std::vector<AIPhoto> photos = twoPhotos();
};

} // namespace

TEST(AIClientPrompt, IsTheOneLineInstructionToTheService) {
    EXPECT_EQ(AIClient::systemPrompt, promptText);
    // The size is in bytes: the ellipsis takes three of them in UTF-8.
    EXPECT_EQ(AIClient::systemPrompt.size(), 391u);
}

TEST(AIClientBody, LeavesRoomForAReasonPerPickAsked) {
    // The rows fit 400 + 40 per pick with a floor of 2000. At 40 picks both give 2000, 41 picks
    // give 1640 + 400 = 2040, and 200 give 8400.
    const std::pair<int, int> rows[] = {{1, 2000}, {20, 2000}, {40, 2000}, {41, 2040}, {200, 8400}};
    for (const auto& [count, tokens] : rows) {
        EXPECT_EQ(AIClient::maxTokens(count), tokens) << count;
        // The same number must reach the request body, which is built here without photos or a
        // service.
        EXPECT_EQ(AIClient(AIProvider::anthropic, "m", "k").body({}, "r", count)["max_tokens"], tokens) << count;
    }
}

TEST_F(AIClientTest, SendsTheAnthropicDialect) {
    service.answer(CannedReply::json(anthropicReply(R"({"picks":[]})")));
    EXPECT_TRUE(service.client(AIProvider::anthropic).choose(photos, "The best ones, please.", 1).empty());

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/messages");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("x-api-key"), "sk-test-key");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_FALSE(hasHeaderNamed(request, "authorization"));
    // An Expect header would ask the server for consent before the body is sent.
    EXPECT_FALSE(hasHeaderNamed(request, "expect"));

    // The prompt is a field of its own here, not a message. Each photo follows its label, and the
    // request comes last. Arrays are spelled json::array because nlohmann reads a braced list of
    // pairs that start with strings as an object.
    const json expected = {
        {"model", "test-model"},
        {"max_tokens", 2000},
        {"system", promptText},
        {"messages",
         json::array({{{"role", "user"},
                       {"content", json::array({text("P1"), anthropicImage(photos[0].jpeg), text("P2"),
                                                anthropicImage(photos[1].jpeg),
                                                text("Request: The best ones, please.\nChoose up to 1 photos. Use "
                                                     "only the ids shown.")})}}})}};
    const json sent = json::parse(request.body);
    // Whole bodies are compared, so an extra field fails as well as a missing one.
    EXPECT_EQ(sent, expected);
    const auto& content = sent["messages"][0]["content"];
    // The expected body was made with the library's own base64, which would hide a fault in it;
    // decoding separately proves the bytes. Pictures sit at 1 and 3, after their labels.
    EXPECT_EQ(decodedBase64(content[1]["source"]["data"]), photos[0].jpeg);
    EXPECT_EQ(decodedBase64(content[3]["source"]["data"]), photos[1].jpeg);
}

TEST_F(AIClientTest, SendsTheChatCompletionsDialectToOpenAIAndXAI) {
    for (const AIProvider provider : {AIProvider::openai, AIProvider::xai}) {
        SCOPED_TRACE(AIProviders::id(provider));
        service.answer(CannedReply::json(chatReply(R"({"picks":[]})")));
        // The service keeps the requests of both rounds, so each round counts from here and looks
        // at the last one.
        const auto before = service.requests().size();
        EXPECT_TRUE(service.client(provider).choose(photos, "Portraits", 12).empty());

        const auto requests = service.requests();
        ASSERT_EQ(requests.size(), before + 1);
        const auto& request = requests.back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/v1/chat/completions");
        EXPECT_EQ(request.header("content-type"), "application/json");
        EXPECT_EQ(request.header("authorization"), "Bearer sk-test-key");
        EXPECT_FALSE(hasHeaderNamed(request, "x-api-key"));
        EXPECT_FALSE(hasHeaderNamed(request, "anthropic-version"));
        EXPECT_FALSE(hasHeaderNamed(request, "expect"));

        // The prompt is the first message, with the system role, and the body has no token limit.
        const json expected = {
            {"model", "test-model"},
            {"messages",
             json::array({{{"role", "system"}, {"content", promptText}},
                          {{"role", "user"},
                           {"content", json::array({text("P1"), chatImage(photos[0].jpeg), text("P2"),
                                                    chatImage(photos[1].jpeg),
                                                    text("Request: Portraits\nChoose up to 12 photos. Use only the "
                                                         "ids shown.")})}}})}};
        const json sent = json::parse(request.body);
        EXPECT_EQ(sent, expected);
        const std::string url = sent["messages"][1]["content"][1]["image_url"]["url"];
        // Skips the data URL prefix, leaving just the base64 text.
        EXPECT_EQ(decodedBase64(url.substr(std::string("data:image/jpeg;base64,").size())), photos[0].jpeg);
    }
}

TEST_F(AIClientTest, RefusesKeysThatAreEmptyOrCouldBreakAHeaderBeforeSending) {
    // Apart from the empty key, each holds a control character: a line break could start a header
    // of its own, and the last key has a zero byte in the middle, so its length is given
    // explicitly.
    for (const std::string& key : {std::string(), std::string("sk\nX-Injected: 1"), std::string("sk\r"),
                                  std::string("\t"), std::string("sk\x01", 3), std::string("sk\x7f"),
                                  std::string("sk\0k", 4)}) {
        for (const AIProvider provider : allAIProviders) {
            try {
                service.client(provider, key).choose(photos, "r", 1);
                // Reached only if nothing was thrown. It reports the length of the key, as its
                // characters may not print.
                ADD_FAILURE() << "sent with a key of " << key.size() << " bytes";
            } catch (const AIError& error) {
                // Such keys count as no key at all, whichever provider is asked.
                EXPECT_EQ(error, AIError::noKey());
            }
        }
    }
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(AIClientTest, SendsAKeyOfBlanks) {
    // A blank is printable and passes the client's check, so it is the service that turns the key
    // down.
    service.answer(CannedReply::json(R"({"error":"invalid key"})", 401));
    try {
        service.client(AIProvider::anthropic, " ").choose(photos, "r", 1);
        ADD_FAILURE() << "no error";
    } catch (const AIError& error) {
        EXPECT_EQ(error.status(), 401);
    }
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Looks for the name alone, since blanks around a header value carry no meaning in HTTP.
    EXPECT_TRUE(hasHeaderNamed(requests[0], "x-api-key"));
}

TEST(AIEndpoint, AllowsHTTPSAndPlainHTTPOnlyOnLoopback) {
    const std::pair<const char*, bool> rows[] = {
        {"https://api.anthropic.com/v1/messages", true}, {"https://127.0.0.1:8443/v1", true},
        {"http://127.0.0.1:8080/v1/messages", true},     {"http://[::1]:8080/v1", true},
        {"http://localhost/v1", true},                    {"http://api.openai.com/v1/chat/completions", false},
        {"http://127.0.0.1.example.com/v1", false},       {"http://127.0.0.1@example.com/v1", false},
        {"ftp://127.0.0.1/v1", false},                    {"not an address", false},
        {"", false}};
    for (const auto& [address, allowed] : rows) EXPECT_EQ(isAllowedAIEndpoint(address), allowed) << address;
}

TEST_F(AIClientTest, NeverSendsTheKeyOverPlainHTTPElsewhere) {
    AIClient client = service.client(AIProvider::openai);
    // Replaces the fake service's address with one that is neither HTTPS nor loopback.
    client.endpointOverride = "http://example.com/v1/chat/completions";
    try {
        client.choose(photos, "r", 1);
        ADD_FAILURE() << "no error";
    } catch (const AIError& error) {
        EXPECT_EQ(error.kind(), AIError::Kind::network);
        // The error text may be shown or logged, so the key must not appear in it.
        EXPECT_EQ(error.text().find("sk-test-key"), std::string::npos);
    }
}

namespace {

struct ReplyCase {
    const char* name;
    AIProvider provider;
    CannedReply reply;
    std::vector<AIPick> picks; // when no error
    // When set, the call must throw exactly this, and the picks of the row stay empty.
    std::optional<AIError> error;
};

std::vector<ReplyCase> replyCases() {
    // P2 comes before P1 to show that the reply's order is kept. The first reason must lose its
    // outer blanks and line break, and the missing one becomes an empty text.
    const std::string picks = R"({"picks":[{"id":"P2","reason":"  Eyes sharp, good light.\n"},{"id":"P1"}]})";
    const std::vector<AIPick> chosen{{"P2", "Eyes sharp, good light."}, {"P1", ""}};
    // The brace in the prose opens before the real answer, so the text from there on is not valid
    // JSON. The reply fails as a whole, without a search for a later object.
    const std::string stray = "I liked {the light} in these.\n" + picks;
    const std::string noBraces = "I can't choose from these.";
    // Neither text block is valid JSON alone. The answer appears only when the texts are joined in
    // order and the tool block between them is left out.
    const json splitBlocks = {
        {"content", json::array({{{"type", "text"}, {"text", R"({"picks":[{"id":"P1",)"}},
                                 {{"type", "tool_use"}, {"id", "t1"}, {"name", "x"}},
                                 {{"type", "text"}, {"text", R"("reason":"Light."}]})"}}})}};
    // Two entries survive. P9 was not sent, "p1" and " P1" do not match exactly, 1 is not a string
    // and {} has no id. The second P2 is dropped in favour of the first, and the last reason is
    // all blanks, so it becomes empty.
    const std::string labels = R"({"picks":[{"id":"P9"},{"id":"p1"},{"id":"P2","reason":"first"},)"
                               R"({"id":"P2","reason":"second"},{"id":1},{},{"id":" P1"},{"id":"P1","reason":" \n\t "}]})";
    // An unreadable reply carries the model's text if the body had the expected shape, and the
    // whole body if not: an empty list of choices gives "", while "[1,2]" gives itself. For a
    // status other than 200 the error keeps status and body, even when the body holds good picks,
    // as with 201.
    return {
        {"anthropic answer", AIProvider::anthropic, CannedReply::json(anthropicReply(picks)), chosen, {}},
        {"chat answer with prose around it", AIProvider::openai,
         CannedReply::json(chatReply("Here you are:\n" + picks + "\nEnjoy the album!")), chosen, {}},
        {"fenced answer", AIProvider::xai, CannedReply::json(chatReply("```json\n" + picks + "\n```")), chosen, {}},
        {"answer split over two text blocks", AIProvider::anthropic, CannedReply::json(splitBlocks.dump()),
         {{"P1", "Light."}}, {}},
        {"labels not sent, in lower case, twice, as numbers", AIProvider::anthropic,
         CannedReply::json(anthropicReply(labels)), {{"P2", "first"}, {"P1", ""}}, {}},
        {"empty list", AIProvider::openai, CannedReply::json(chatReply(R"({"picks":[]})")), {}, {}},
        {"stray brace in the prose", AIProvider::anthropic, CannedReply::json(anthropicReply(stray)), {},
         AIError::unreadableReply(stray)},
        {"no braces", AIProvider::anthropic, CannedReply::json(anthropicReply(noBraces)), {},
         AIError::unreadableReply(noBraces)},
        {"braces the wrong way round", AIProvider::openai, CannedReply::json(chatReply("} and {")), {},
         AIError::unreadableReply("} and {")},
        {"empty object", AIProvider::openai, CannedReply::json(chatReply("{}")), {}, AIError::unreadableReply("{}")},
        {"picks not a list", AIProvider::openai, CannedReply::json(chatReply(R"({"picks":"P1"})")), {},
         AIError::unreadableReply(R"({"picks":"P1"})")},
        {"picks not objects", AIProvider::openai, CannedReply::json(chatReply(R"({"picks":["P1"]})")), {},
         AIError::unreadableReply(R"({"picks":["P1"]})")},
        {"chat reply without choices", AIProvider::openai, CannedReply::json(R"({"id":"x","choices":[]})"), {},
         AIError::unreadableReply("")},
        {"anthropic reply without text blocks", AIProvider::anthropic,
         CannedReply::json(R"({"content":[{"type":"image"}]})"), {}, AIError::unreadableReply("")},
        {"body not JSON", AIProvider::anthropic, CannedReply::json("<html>Bad gateway</html>"), {},
         AIError::unreadableReply("<html>Bad gateway</html>")},
        {"body a JSON list", AIProvider::openai, CannedReply::json("[1,2]"), {}, AIError::unreadableReply("[1,2]")},
        {"key refused", AIProvider::anthropic, CannedReply::json(R"({"error":"invalid x-api-key"})", 401), {},
         AIError::http(401, R"({"error":"invalid x-api-key"})")},
        {"key forbidden", AIProvider::openai, CannedReply::json("forbidden", 403), {}, AIError::http(403, "forbidden")},
        {"unknown model", AIProvider::xai, CannedReply::json(R"({"error":"model not found"})", 404), {},
         AIError::http(404, R"({"error":"model not found"})")},
        {"rate limit", AIProvider::anthropic, CannedReply::json(R"({"error":"rate_limit"})", 429), {},
         AIError::http(429, R"({"error":"rate_limit"})")},
        {"server error with an empty body", AIProvider::openai, CannedReply::json("", 500), {}, AIError::http(500, "")},
        {"created is no success", AIProvider::anthropic, CannedReply::json(anthropicReply(picks), 201), {},
         AIError::http(201, anthropicReply(picks))},
        {"redirect is not followed", AIProvider::openai,
         [] {
             CannedReply moved = CannedReply::json("moved", 302);
             // Gives the client somewhere to go, so reporting the 302 as an error shows that it
             // chose not to follow.
             moved.headers.emplace_back("Location", "/elsewhere");
             return moved;
         }(),
         {}, AIError::http(302, "moved")},
    };
}

} // namespace

TEST_F(AIClientTest, ReadsRepliesAndTheirFailures) {
    for (const auto& row : replyCases()) {
        SCOPED_TRACE(row.name);
        service.answer(row.reply);
        try {
            // A throw skips the next line too, so that one is reached only when the call returned,
            // where an expected error means failure.
            EXPECT_EQ(service.client(row.provider).choose(photos, "r", 2), row.picks);
            EXPECT_FALSE(row.error) << "no error";
        } catch (const AIError& error) {
            // Stops the test if the row expected no error, as the lines below read the optional.
            ASSERT_TRUE(row.error) << error.what();
            EXPECT_EQ(error, *row.error);
            // Compares the message as well, so its wording for each kind of error is covered too.
            EXPECT_STREQ(error.what(), row.error->what());
        }
    }
    EXPECT_EQ(service.requests().size(), replyCases().size()); // no retries, no redirects followed
}

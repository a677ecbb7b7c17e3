#include "SelvoKit/AIError.h"

#include <gtest/gtest.h>

#include <string>

using SelvoKit::AIError;

namespace {

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

} // namespace

TEST(AIError, DescribesEachFailureInTheWordsTheInterfaceShows) {
    const std::string body500(500, 'x');
    struct Row {
        AIError error;
        std::string description;
    };
    const Row rows[] = {
        {AIError::http(401, "{\"error\":\"invalid x-api-key\"}"),
         "The AI service didn't accept the API key. Check it in Settings \u25B8 AI."},
        {AIError::http(403, "forbidden"), "The AI service didn't accept the API key. Check it in Settings \u25B8 AI."},
        {AIError::http(404, body500),
         "The AI service doesn't know that model. Check the model name in Settings \u25B8 AI. (" + std::string(160, 'x') +
             ")"},
        {AIError::http(404, "no such model"),
         "The AI service doesn't know that model. Check the model name in Settings \u25B8 AI. (no such model)"},
        {AIError::http(429, "{\"error\":\"slow down\"}"),
         "The AI service says you've hit a rate or spending limit. Try again in a minute, or check your account."},
        {AIError::http(500, ""), "The AI service returned an error (500): "},
        {AIError::http(0, "not HTTP"), "The AI service returned an error (0): not HTTP"},
        {AIError::http(502, body500), "The AI service returned an error (502): " + std::string(200, 'x')},
        {AIError::unreadableReply(body500),
         "The AI's reply couldn't be read as a list of picks: " + std::string(200, 'x')},
        {AIError::unreadableReply(""), "The AI's reply couldn't be read as a list of picks: "},
        {AIError::network(body500), "Couldn't reach the AI service: " + body500},
        {AIError::cancelled(), "Couldn't reach the AI service: The request was cancelled."},
        {AIError::noKey(), "Add your API key in Settings \u25B8 AI first."},
        {AIError::noPreviews(), "None of these photos could be previewed."},
    };
    for (const Row& row : rows) EXPECT_EQ(row.error.what(), row.description);
}

TEST(AIError, CutsAfterWholeUserPerceivedCharacters) {
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"; // one character
    const std::string flag = "\U0001F1E9\U0001F1EA";                                       // one character
    const std::string wave = "\U0001F44B\U0001F3FD";                                       // one character
    const std::string accented = "e\u0301";                                               // one character
    const std::string mixed = family + flag + wave + accented;
    const std::string prefix = "The AI service returned an error (500): ";

    EXPECT_EQ(AIError::http(500, repeated(mixed, 60)).what(), prefix + repeated(mixed, 50));
    EXPECT_EQ(AIError::http(500, repeated(family, 201)).what(), prefix + repeated(family, 200));
    EXPECT_EQ(AIError::http(500, repeated(flag, 200)).what(), prefix + repeated(flag, 200));
    EXPECT_EQ(AIError::http(404, repeated(wave, 170)).what(),
              "The AI service doesn't know that model. Check the model name in Settings \u25B8 AI. (" +
                  repeated(wave, 160) + ")");
}

TEST(AIError, KeepsBodiesAsValidText) {
    const AIError error = AIError::http(500, std::string("bad \xFF byte"));
    EXPECT_EQ(error.text(), "bad \uFFFD byte");
    EXPECT_EQ(error.what(), std::string("The AI service returned an error (500): bad \uFFFD byte"));
}

TEST(AIError, EqualWhenCaseAndPayloadsAre) {
    EXPECT_EQ(AIError::http(500, "a"), AIError::http(500, "a"));
    EXPECT_NE(AIError::http(500, "a"), AIError::http(500, "b"));
    EXPECT_NE(AIError::http(500, "a"), AIError::http(501, "a"));
    EXPECT_NE(AIError::network("a"), AIError::unreadableReply("a"));
    EXPECT_EQ(AIError::noKey(), AIError::noKey());
    EXPECT_EQ(AIError::http(401, "x").kind(), AIError::Kind::http);
    EXPECT_EQ(AIError::http(401, "x").status(), 401);
}

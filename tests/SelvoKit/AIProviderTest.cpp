/*
 * Pins the fixed facts about the AI services and the JSON forms of a provider and a pick. Expected
 * texts are spelled out as literals, so a changed id, name, model or address fails here. The raw
 * id ties the provider tests together: fromRaw parses it, encoding yields it and decoding accepts
 * it. A pick is tested separately, as an object with two text keys.
 */
#include "SelvoKit/AIPick.h"
#include "SelvoKit/AIProvider.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace SelvoKit;

TEST(AIProvider, ListsTheThreeServicesWithTheirNamesAndDefaultModels) {
    struct Row {
        AIProvider provider;
        const char *id, *name, *company, *model;
    };
    const Row rows[] = {{AIProvider::anthropic, "anthropic", "Claude (Anthropic)", "Anthropic", "claude-sonnet-5-5"},
                        {AIProvider::openai, "openai", "ChatGPT (OpenAI)", "OpenAI", "gpt-5"},
                        {AIProvider::xai, "xai", "Grok (xAI)", "xAI", "grok-4"}};
    // Asserted, not just expected, because the loop indexes allAIProviders by row number and a
    // shorter list would be read past its end. The order counts too: entry i must be row i.
    ASSERT_EQ(allAIProviders.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(allAIProviders[i], row.provider);
        EXPECT_EQ(AIProviders::id(row.provider), row.id);
        EXPECT_EQ(AIProviders::name(row.provider), row.name);
        EXPECT_EQ(AIProviders::company(row.provider), row.company);
        EXPECT_EQ(AIProviders::defaultModel(row.provider), row.model);
        EXPECT_EQ(fromRaw<AIProvider>(row.id), row.provider);
    }
}

TEST(AIProvider, RawValuesMatchExactly) {
    // Wrong case, empty text and a trailing space all fail, so parsing neither folds case nor
    // trims.
    for (const char* raw : {"Anthropic", "OpenAI", "XAI", "", "anthropic "}) {
        EXPECT_FALSE(fromRaw<AIProvider>(raw)) << raw;
    }
}

TEST(AIProvider, AddressesAreHTTPSOnEachServicesOwnHostWithTheFixedPaths) {
    struct Row {
        AIProvider provider;
        const char *keyPage, *privacyPage, *endpoint;
    };
    const Row rows[] = {
        {AIProvider::anthropic, "https://console.anthropic.com/settings/keys", "https://www.anthropic.com/legal/privacy",
         "https://api.anthropic.com/v1/messages"},
        {AIProvider::openai, "https://platform.openai.com/api-keys", "https://openai.com/policies/privacy-policy/",
         "https://api.openai.com/v1/chat/completions"},
        {AIProvider::xai, "https://console.x.ai", "https://x.ai/legal/privacy-policy",
         "https://api.x.ai/v1/chat/completions"}};
    // Addresses are compared whole, so even a trailing slash matters: one privacy page ends in one
    // and the other two do not.
    for (const Row& row : rows) {
        EXPECT_EQ(AIProviders::keyPage(row.provider), row.keyPage);
        EXPECT_EQ(AIProviders::privacyPage(row.provider), row.privacyPage);
        EXPECT_EQ(AIProviders::endpoint(row.provider), row.endpoint);
    }
}

TEST(AIProvider, CodesAsItsRawValue) {
    for (const AIProvider provider : allAIProviders) {
        const nlohmann::json json = provider;
        EXPECT_EQ(json, AIProviders::id(provider));
        EXPECT_EQ(json.get<AIProvider>(), provider);
    }
    // An unknown text and a non-text value both have to surface as the JSON library's exception,
    // so one catch covers either.
    EXPECT_THROW(nlohmann::json("OpenAI").get<AIProvider>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json(1).get<AIProvider>(), nlohmann::json::exception);
}

TEST(AIPick, CodesWithBothKeysRequiredAsText) {
    const AIPick pick{"P3", "Sharp and well lit."};
    const nlohmann::json json = pick;
    // Comparing parsed values, not text, leaves key order and spacing out of the test.
    EXPECT_EQ(json, nlohmann::json::parse(R"({"id":"P3","reason":"Sharp and well lit."})"));
    EXPECT_EQ(json.get<AIPick>(), pick);
    // In turn: a missing key, a number as id, a null reason, and an array in place of the object.
    for (const char* text : {R"({"id":"P3"})", R"({"id":3,"reason":""})", R"({"id":"P3","reason":null})", "[]"}) {
        EXPECT_THROW(nlohmann::json::parse(text).get<AIPick>(), nlohmann::json::exception) << text;
    }
    EXPECT_NE(pick, (AIPick{"P3", "Other."}));
    // The two picks differ only in id, so a hash that left the id out would give equal values
    // here.
    EXPECT_NE(std::hash<AIPick>{}(pick), std::hash<AIPick>{}(AIPick{"P4", "Sharp and well lit."}));
}

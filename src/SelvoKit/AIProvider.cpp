/*
 * Keeps what is known about each AI service in one constant table, which the accessors index by
 * the enumerator's value. The raw id doubles as the JSON form: toRaw writes it, and fromRaw finds
 * the provider again by comparing ids.
 */
#include "SelvoKit/AIProvider.h"

#include <nlohmann/json.hpp>

#include <cstddef>

namespace SelvoKit {
namespace {

// The views point at string literals, so what the accessors return stays valid for the whole run
// of the program.
struct Facts {
    std::string_view raw;
    std::string_view name;
    std::string_view company;
    std::string_view defaultModel;
    std::string_view keyPage;
    std::string_view privacyPage;
    std::string_view endpoint;
};

// The rows must stand in the order of the AIProvider enumerators, because the position is the only
// link between them: openai has value 1 and so reads the second row. Swapped rows would still
// compile, but pair a provider with another one's endpoint.
constexpr std::array<Facts, 3> facts{{
    {"anthropic", "Claude (Anthropic)", "Anthropic", "claude-sonnet-5-5", "https://console.anthropic.com/settings/keys",
     "https://www.anthropic.com/legal/privacy", "https://api.anthropic.com/v1/messages"},
    {"openai", "ChatGPT (OpenAI)", "OpenAI", "gpt-5", "https://platform.openai.com/api-keys",
     "https://openai.com/policies/privacy-policy/", "https://api.openai.com/v1/chat/completions"},
    {"xai", "Grok (xAI)", "xAI", "grok-4", "https://console.x.ai", "https://x.ai/legal/privacy-policy",
     "https://api.x.ai/v1/chat/completions"},
}};

const Facts& of(AIProvider provider) { return facts[static_cast<std::size_t>(provider)]; }

} // namespace

std::string_view toRaw(AIProvider provider) { return of(provider).raw; }

template <>
std::optional<AIProvider> fromRaw<AIProvider>(std::string_view raw) {
    // Searches the list of enumerators, so a provider left out of allAIProviders could be written
    // but not read back.
    for (const AIProvider provider : allAIProviders) {
        if (toRaw(provider) == raw) return provider;
    }
    return std::nullopt;
}

namespace AIProviders {

std::string_view name(AIProvider provider) { return of(provider).name; }
std::string_view company(AIProvider provider) { return of(provider).company; }
std::string_view defaultModel(AIProvider provider) { return of(provider).defaultModel; }
std::string_view keyPage(AIProvider provider) { return of(provider).keyPage; }
std::string_view privacyPage(AIProvider provider) { return of(provider).privacyPage; }
std::string_view endpoint(AIProvider provider) { return of(provider).endpoint; }

} // namespace AIProviders

void to_json(nlohmann::json& json, AIProvider provider) { json = toRaw(provider); }

void from_json(const nlohmann::json& json, AIProvider& provider) {
    // Checking for a string first gives a number and an unknown id the same error; provider is
    // assigned only after a match.
    const auto decoded = json.is_string() ? fromRaw<AIProvider>(json.get_ref<const std::string&>()) : std::nullopt;
    if (!decoded) throw nlohmann::json::type_error::create(302, "AI provider: unknown value", &json);
    provider = *decoded;
}

} // namespace SelvoKit

#include "SelvoKit/AIKeyStore.h"

#include "SelvoKit/Keyring.h"
#include "support/Files.h"
#include "support/PrivateKeyring.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

using namespace SelvoKit;

namespace {

class AIKeyStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = std::make_unique<TestSupport::TempDir>();
        keyring = std::make_unique<TestSupport::PrivateKeyring>(home->path());
    }
    static void TearDownTestSuite() {
        keyring.reset();
        home.reset();
    }
    void SetUp() override {
        if (!keyring->busFailure().empty()) GTEST_SKIP() << "no D-Bus session: " << keyring->busFailure();
        ASSERT_TRUE(keyring->running()) << keyring->keyringFailure();
        for (const AIProvider provider : allAIProviders) AIKeyStore::setKey(std::nullopt, provider);
    }

    // The labels of the keyring's items whose "service" attribute is the provider's.
    static std::vector<std::string> itemLabels(AIProvider provider) {
        GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
        const std::string service = AIKeyStore::service(provider);
        g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
        SecretService* secrets = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, nullptr);
        GList* items = secrets ? secret_service_search_sync(secrets, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, nullptr)
                               : nullptr;
        std::vector<std::string> labels;
        for (GList* item = items; item; item = item->next) {
            gchar* label = secret_item_get_label(SECRET_ITEM(item->data));
            labels.emplace_back(label ? label : "");
            g_free(label);
        }
        g_list_free_full(items, g_object_unref);
        if (secrets) g_object_unref(secrets);
        g_hash_table_unref(attributes);
        return labels;
    }

    static inline std::unique_ptr<TestSupport::TempDir> home;
    static inline std::unique_ptr<TestSupport::PrivateKeyring> keyring;
};

} // namespace

TEST(AIKeyStoreNames, ServiceIsTheApplicationIDThenAIThenTheProvider) {
    EXPECT_EQ(AIKeyStore::service(AIProvider::anthropic), "com.orvessa.selvo.ai.anthropic");
    EXPECT_EQ(AIKeyStore::service(AIProvider::openai), "com.orvessa.selvo.ai.openai");
    EXPECT_EQ(AIKeyStore::service(AIProvider::xai), "com.orvessa.selvo.ai.xai");
    EXPECT_EQ(AIKeyStore::label(AIProvider::openai), "Lumivex Selvo: OpenAI API key");
}

TEST(AIKeyStoreNames, SendableKeysHoldNoControlCharacters) {
    const std::pair<std::string, bool> rows[] = {
        {"sk-ant-api03-abc_DEF-123", true}, {" spaced key ", true}, {"ключ-ü", true}, {"", true},
        {"sk\n", false},  {"sk\r\nX-Other: 1", false}, {"sk\tkey", false}, {std::string("sk\0", 3), false},
        {"sk\x1f", false}, {"sk\x7f", false}};
    for (const auto& [key, sendable] : rows) EXPECT_EQ(AIKeyStore::isSendable(key), sendable) << key;
}

TEST_F(AIKeyStoreTest, KeepsAKeyByteForByte) {
    AIKeyStore::setKey(std::string("  sk-ant key with blanks \u00e9 "), AIProvider::anthropic);
    EXPECT_EQ(AIKeyStore::key(AIProvider::anthropic), "  sk-ant key with blanks \u00e9 ");
    EXPECT_EQ(itemLabels(AIProvider::anthropic), std::vector<std::string>{"Lumivex Selvo: Anthropic API key"});
}

TEST_F(AIKeyStoreTest, ASecondKeyReplacesTheFirstInOneItem) {
    AIKeyStore::setKey(std::string("first"), AIProvider::openai);
    AIKeyStore::setKey(std::string("second"), AIProvider::openai);
    EXPECT_EQ(AIKeyStore::key(AIProvider::openai), "second");
    EXPECT_EQ(itemLabels(AIProvider::openai).size(), 1u);
}

TEST_F(AIKeyStoreTest, AnEmptyOrAbsentKeyRemovesIt) {
    for (const std::optional<std::string>& removal : {std::optional<std::string>(""), std::optional<std::string>()}) {
        AIKeyStore::setKey(std::string("sk-xai"), AIProvider::xai);
        AIKeyStore::setKey(removal, AIProvider::xai);
        EXPECT_FALSE(AIKeyStore::key(AIProvider::xai));
        EXPECT_TRUE(itemLabels(AIProvider::xai).empty());
    }
    AIKeyStore::setKey(std::nullopt, AIProvider::xai); // nothing to remove is fine
}

TEST_F(AIKeyStoreTest, EachServiceKeepsItsOwnKey) {
    AIKeyStore::setKey(std::string("key-a"), AIProvider::anthropic);
    AIKeyStore::setKey(std::string("key-x"), AIProvider::xai);
    AIKeyStore::setKey(std::string("key-o"), AIProvider::openai);
    AIKeyStore::setKey(std::string("key-o2"), AIProvider::openai);
    EXPECT_EQ(AIKeyStore::key(AIProvider::anthropic), "key-a");
    EXPECT_EQ(AIKeyStore::key(AIProvider::openai), "key-o2");
    EXPECT_EQ(AIKeyStore::key(AIProvider::xai), "key-x");
    AIKeyStore::setKey(std::nullopt, AIProvider::openai);
    EXPECT_EQ(AIKeyStore::key(AIProvider::anthropic), "key-a");
    EXPECT_EQ(AIKeyStore::key(AIProvider::xai), "key-x");
}

TEST_F(AIKeyStoreTest, AServiceThatNeverHadAKeyHasNone) { EXPECT_FALSE(AIKeyStore::key(AIProvider::xai)); }

TEST_F(AIKeyStoreTest, RefusesAnUnsendableKeyAndKeepsTheOldOne) {
    AIKeyStore::setKey(std::string("good"), AIProvider::anthropic);
    try {
        AIKeyStore::setKey(std::string("pasted\nwith a line break"), AIProvider::anthropic);
        ADD_FAILURE() << "stored";
    } catch (const std::invalid_argument& refusal) {
        EXPECT_STREQ(refusal.what(), "An API key can't contain line breaks or control characters.");
    }
    EXPECT_EQ(AIKeyStore::key(AIProvider::anthropic), "good");
}

TEST_F(AIKeyStoreTest, AFailedSaveReportsWhyAndLeavesTheOldKey) {
    AIKeyStore::setKey(std::string("old"), AIProvider::anthropic);
    // Locked, with no way to ask for the password on this bus: the keyring refuses the new key.
    SecretService* secrets = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_LOAD_COLLECTIONS,
                                                      nullptr, nullptr);
    ASSERT_TRUE(secrets);
    GList* collections = secret_service_get_collections(secrets);
    const gint locked = secret_service_lock_sync(secrets, collections, nullptr, nullptr, nullptr);
    g_list_free_full(collections, g_object_unref);
    g_object_unref(secrets);
    ASSERT_GT(locked, 0);
    try {
        AIKeyStore::setKey(std::string("new"), AIProvider::anthropic);
        ADD_FAILURE() << "stored in a locked keyring";
    } catch (const Keyring::KeyringError& error) {
        EXPECT_EQ(error.kind(), Keyring::KeyringError::Kind::refused) << error.what();
    }
    EXPECT_EQ(itemLabels(AIProvider::anthropic).size(), 1u);
}

TEST_F(AIKeyStoreTest, TheKeyIsNeverWrittenInTheClear) {
    const std::string key = "sk-proj-unmistakable-4711";
    AIKeyStore::setKey(key, AIProvider::openai);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home->path())) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(TestSupport::fileText(entry.path()).find(key), std::string::npos) << entry.path();
    }
}

TEST(AIKeyStoreDeathTest, WithoutAKeyringSavingFailsAndReadingFindsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestSupport::TempDir nowhere;
    const std::string address = "unix:path=" + (nowhere / "no-bus").string();
    // In a fresh process, so that no earlier connection to a bus lingers.
    EXPECT_EXIT(
        {
            setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
            if (AIKeyStore::key(AIProvider::anthropic)) std::_Exit(2);
            try {
                AIKeyStore::setKey(std::string("sk-test"), AIProvider::anthropic);
            } catch (const Keyring::KeyringError& error) {
                std::cerr << error.what() << std::endl;
                std::_Exit(error.kind() == Keyring::KeyringError::Kind::unavailable ? 0 : 3);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "No keyring is available: ");
}

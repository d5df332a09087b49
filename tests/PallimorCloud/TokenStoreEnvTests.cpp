#include "PallimorCloud/Account/TokenStore.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"

#include <gtest/gtest.h>

using PallimorCloud::PallimorConfig;
using PallimorCloud::TokenStore;

namespace {

// Runs on the test keyring of scripts/test-env; each test starts signed out in its own scope.
class TokenStoreEnv : public testing::Test {
protected:
    void SetUp() override {
        env.set("PALLIMOR_BASE_URL", std::nullopt);
        env.set("PALLIMOR_PROFILE",
                "tokens-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        TokenStore::clear();
    }
    void TearDown() override {
        TokenStore::clear();
        PallimorConfig::setProfileOverride(std::nullopt);
    }

    CloudTests::ScopedEnvironment env;
};

TEST_F(TokenStoreEnv, savedTokenComesBackUntilCleared) {
    EXPECT_EQ(TokenStore::load(), std::nullopt);
    TokenStore::save("first");
    TokenStore::save("zweitér-Tøken ✓");
    EXPECT_EQ(TokenStore::load(), "zweitér-Tøken ✓");
    TokenStore::clear();
    EXPECT_EQ(TokenStore::load(), std::nullopt);
    EXPECT_NO_THROW(TokenStore::clear());
    TokenStore::save("");
    EXPECT_EQ(TokenStore::load(), "") << "an empty token is stored, not absent";
}

TEST_F(TokenStoreEnv, eachScopeKeepsItsOwnToken) {
    PallimorConfig::setProfileOverride("scope-a");
    TokenStore::save("token-a");
    PallimorConfig::setProfileOverride("scope-b");
    EXPECT_EQ(TokenStore::load(), std::nullopt);
    TokenStore::save("token-b");
    PallimorConfig::setProfileOverride("scope-a");
    EXPECT_EQ(TokenStore::load(), "token-a");
    TokenStore::clear();
    PallimorConfig::setProfileOverride("scope-b");
    EXPECT_EQ(TokenStore::load(), "token-b");
    TokenStore::clear();
}

TEST(TokenStoreErrorTest, describesTheStatusAndTheServicesMessage) {
    EXPECT_STREQ(TokenStore::StoreError(2, "The collection is locked").what(),
                 "keychain error 2: The collection is locked");
    EXPECT_STREQ(TokenStore::StoreError(-1, "").what(), "keychain error -1: unknown");
}

} // namespace

#include "PallimorCloud/Service/PallimorConfig.h"

#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using PallimorCloud::PallimorConfig;

namespace {

class PallimorConfigTest : public testing::Test {
protected:
    void SetUp() override {
        env.set("PALLIMOR_BASE_URL", std::nullopt);
        env.set("PALLIMOR_PROFILE", std::nullopt);
        env.set("XDG_DATA_HOME", (temp / "data").string());
        PallimorConfig::setProfileOverride(std::nullopt);
    }
    void TearDown() override { PallimorConfig::setProfileOverride(std::nullopt); }

    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment env;
};

TEST_F(PallimorConfigTest, withNothingSetEverythingBelongsToProduction) {
    EXPECT_EQ(PallimorConfig::baseURL().toString().toStdString(), PallimorConfig::defaultBaseURL);
    EXPECT_EQ(PallimorConfig::scope(), "prod");
    EXPECT_EQ(PallimorConfig::keychainAccount(), "desktop-token-prod");
    EXPECT_EQ(std::string(PallimorConfig::keychainService), "com.pallimor.desktop");
    EXPECT_EQ(std::string(PallimorConfig::callbackScheme), "pallimor");
    EXPECT_EQ(PallimorConfig::supportDirectory(), temp / "data" / "Pallimor");
    EXPECT_EQ(PallimorConfig::projectsDirectory(), temp / "data" / "Pallimor" / "projects-prod");
    EXPECT_EQ(PallimorConfig::pendingUploadsDirectory(), temp / "data" / "Pallimor" / "pending-uploads-prod");
    EXPECT_FALSE(std::filesystem::exists(temp / "data")) << "composing a folder must not create it";
}

TEST_F(PallimorConfigTest, dataFolderFallsBackToTheHomeFolder) {
    env.set("XDG_DATA_HOME", std::nullopt);
    env.set("HOME", temp.path().string());
    EXPECT_EQ(PallimorConfig::supportDirectory(), temp / ".local" / "share" / "Pallimor");
    env.set("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(PallimorConfig::supportDirectory(), temp / ".local" / "share" / "Pallimor");
}

TEST_F(PallimorConfigTest, baseAddressOverride) {
    struct Case {
        const char* value;
        const char* expected; // nullptr: the default address
    };
    const Case cases[] = {
        {"https://staging.example.com", "https://staging.example.com"},
        {"https://staging.example.com///", "https://staging.example.com"},
        {"https://example.com:8443/prefix/", "https://example.com:8443/prefix"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:9000/", "http://localhost:9000"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"///", nullptr},
        {"", nullptr},
        // Refused: an address nothing may be sent to (never the production service, which would get the
        // scope's token), and an error that names the rule.
        {"not an address", ""},
        {"https://", ""},
        {"http://staging.example.com", ""},
        {"http://127.0.0.1.example.com", ""},
        {"ftp://example.com", ""},
    };
    for (const auto& c : cases) {
        env.set("PALLIMOR_BASE_URL", c.value);
        auto expected = c.expected ? c.expected : PallimorConfig::defaultBaseURL;
        EXPECT_EQ(PallimorConfig::baseURL().toString().toStdString(), expected) << c.value;
        bool refused = c.expected && *c.expected == '\0';
        if (!refused) {
            EXPECT_NO_THROW(PallimorConfig::requireUsableBaseURL()) << c.value;
            continue;
        }
        EXPECT_NE(PallimorConfig::scope(), "prod") << c.value;
        try {
            PallimorConfig::requireUsableBaseURL();
            ADD_FAILURE() << c.value << " was not refused";
        } catch (const PallimorConfig::RefusedBaseURL& error) {
            EXPECT_NE(std::string(error.what()).find("must be an https address"), std::string::npos);
        }
    }
}

TEST_F(PallimorConfigTest, scopeFollowsTheHostOfTheBaseAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://pallimor.app", "prod"},
        {"https://API.Pallimor.APP/", "prod"},
        {"https://eu.api.pallimor.app", "prod"},
        {"https://notpallimor.app", "dev"},
        {"https://pallimor.app.example.com", "dev"},
        {"http://127.0.0.1:4000", "dev"},
    };
    for (const auto& [url, scope] : cases) {
        env.set("PALLIMOR_BASE_URL", url);
        EXPECT_EQ(PallimorConfig::scope(), scope) << url;
    }
    env.set("PALLIMOR_BASE_URL", "http://127.0.0.1:4000");
    EXPECT_EQ(PallimorConfig::keychainAccount(), "desktop-token-dev");
    EXPECT_EQ(PallimorConfig::pendingUploadsDirectory().filename(), "pending-uploads-dev");
}

TEST_F(PallimorConfigTest, profileNamesTheScope) {
    const std::pair<std::string, std::string> cases[] = {
        {"Team_QA 2", "teamqa2"},
        {"___", "dev"},
        {std::string(40, 'A'), std::string(32, 'a')},
        {"../../etc", "etc"},
        {"Équipe-Ünï", "équipe-ünï"},
        {"Ωmega.Δ/β", "ωmegaδβ"},
        {"日本語テスト", "日本語テスト"},
        {"٣٤-x", "٣٤-x"},
        {"a\xF0\x9F\x98\x80"
         "b",
         "ab"}, // an emoji is neither a letter nor a number
    };
    for (const auto& [profile, scope] : cases) {
        env.set("PALLIMOR_PROFILE", profile);
        EXPECT_EQ(PallimorConfig::scope(), scope) << profile;
    }
    // 32 characters, not 32 bytes.
    env.set("PALLIMOR_PROFILE", std::string(20, 'a') + "ééééééééééééééééééé");
    EXPECT_EQ(QString::fromStdString(PallimorConfig::scope()).size(), 32);
}

TEST_F(PallimorConfigTest, overrideWinsOverTheEnvironmentUnlessEmpty) {
    env.set("PALLIMOR_PROFILE", "staging");
    PallimorConfig::setProfileOverride("Local Box");
    EXPECT_EQ(PallimorConfig::scope(), "localbox");
    EXPECT_EQ(PallimorConfig::projectsDirectory().filename(), "projects-localbox");
    PallimorConfig::setProfileOverride("");
    EXPECT_EQ(PallimorConfig::scope(), "staging");
    env.set("PALLIMOR_PROFILE", "");
    EXPECT_EQ(PallimorConfig::scope(), "prod");
}

} // namespace

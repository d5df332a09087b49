#include "PallimorCloud/Account/AuthFlow.h"

#include "PallimorCloud/Account/TokenStore.h"
#include "PallimorCloud/Service/PallimorAPI.h"
#include "Platform/desktop/SchemeHandlerEntry.h"
#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/BlockOn.h"
#include "tests/support/LoopbackHttpService.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using PallimorCloud::AuthFlow;
using PallimorCloud::TokenStore;
using TestSupport::blockOn;
using Reply = TestSupport::LoopbackHttpService::Reply;

namespace {

// Signs in against the loopback service on the test keyring. The test plays the browser: it reads the sign-in
// address the flow opens and, as the desktop would, starts "a second instance" by forwarding callback addresses
// over the local channel.
class AuthFlowEnv : public testing::Test {
protected:
    void SetUp() override {
        env.set("PALLIMOR_BASE_URL", service.baseURL());
        env.set("PALLIMOR_PROFILE",
                "auth-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        AuthFlow::setCallbackChannel(temp / "sign-in");
        TokenStore::clear();
        service.answer("GET", "/api/me", Reply::json(200, R"({"id":"u1","email":"ada@example.com"})"));
    }
    void TearDown() override {
        TokenStore::clear();
        AuthFlow::setCallbackChannel(std::nullopt);
    }

    // A browser that, once the page opens, sends each callback built from the sign-in's state, in order.
    AuthFlow::Options browser(std::function<std::vector<std::string>(const std::string& state)> callbacks) {
        AuthFlow::Options options;
        options.installHandler = AuthFlow::HandlerInstall::never;
        options.callbackTimeout = std::chrono::seconds(20);
        options.openBrowser = [this, callbacks](const QUrl& page) {
            opened.push_back(page);
            auto state = QUrlQuery(page).queryItemValue("state").toStdString();
            auto addresses = callbacks(state);
            (void)QtConcurrent::run([addresses] {
                for (const auto& address : addresses) AuthFlow::forwardCallback(address);
            });
            return true;
        };
        return options;
    }

    template <typename Error>
    std::optional<Error> loginFailure(AuthFlow::Options options) {
        try {
            blockOn(AuthFlow::login(std::move(options)));
        } catch (const Error& error) {
            return error;
        }
        ADD_FAILURE() << "the sign-in did not fail as expected";
        return std::nullopt;
    }

    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment env;
    TestSupport::LoopbackHttpService service;
    std::vector<QUrl> opened;
};

TEST_F(AuthFlowEnv, onlyTheCallbackCarryingItsStateSignsIn) {
    auto options = browser([](const std::string& state) {
        return std::vector<std::string>{
            "pallimor://auth?token=forged-1&state=not-" + state,  "pallimor://auth?token=forged-2",
            "pallimor://elsewhere?token=forged-3&state=" + state, "other://auth?token=forged-4&state=" + state,
            "pallimor://auth?token=good%20token&state=" + state,
        };
    });
    EXPECT_EQ(blockOn(AuthFlow::login(options)), "ada@example.com");
    EXPECT_EQ(TokenStore::load(), "good token");
    auto confirmations = service.requests("GET", "/api/me");
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0].header("Authorization"), "Bearer good token");

    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path().toStdString(), "/auth/google");
    QUrlQuery query(opened[0]);
    EXPECT_EQ(query.queryItemValue("from"), "desktop");
    EXPECT_GE(query.queryItemValue("state").size(), 43) << "256 random bits, URL-safe";

    blockOn(AuthFlow::login(options));
    EXPECT_NE(QUrlQuery(opened[1]).queryItemValue("state"), query.queryItemValue("state"));
    EXPECT_FALSE(AuthFlow::forwardCallback("pallimor://auth?token=late")) << "nobody listens after the sign-in";
}

TEST_F(AuthFlowEnv, forgedCallbacksAloneStoreNothing) {
    TokenStore::save("earlier");
    auto options = browser([](const std::string&) {
        return std::vector<std::string>{"pallimor://auth?token=forged", "pallimor://auth?token=forged&state="};
    });
    options.callbackTimeout = std::chrono::milliseconds(1500);
    auto error = loginFailure<AuthFlow::AuthError>(options);
    EXPECT_EQ(error->kind(), AuthFlow::AuthError::Kind::cancelled);
    EXPECT_EQ(TokenStore::load(), "earlier");
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(AuthFlowEnv, tokenTheServiceRefusesIsNeverStored) {
    service.answer("GET", "/api/me", Reply::json(401, R"({"error":"unknown token"})"));
    auto options = browser([](const std::string& state) {
        return std::vector<std::string>{"pallimor://auth?token=stale&state=" + state};
    });
    auto error = loginFailure<PallimorCloud::PallimorAPI::APIError>(options);
    EXPECT_EQ(error->kind(), PallimorCloud::PallimorAPI::APIError::Kind::tokenExpired);
    EXPECT_EQ(TokenStore::load(), std::nullopt);
}

TEST_F(AuthFlowEnv, waitEndsAsCancelled) {
    auto noToken =
        browser([](const std::string& state) { return std::vector<std::string>{"pallimor://auth?state=" + state}; });
    EXPECT_EQ(loginFailure<AuthFlow::AuthError>(noToken)->kind(), AuthFlow::AuthError::Kind::noToken);

    AuthFlow::Options closed = browser([](const std::string&) { return std::vector<std::string>{}; });
    auto open = closed.openBrowser;
    closed.openBrowser = [open](const QUrl& page) {
        QTimer::singleShot(50, [] { AuthFlow::cancel(); });
        return open(page);
    };
    EXPECT_EQ(loginFailure<AuthFlow::AuthError>(closed)->kind(), AuthFlow::AuthError::Kind::cancelled);

    AuthFlow::Options noBrowser = browser([](const std::string&) { return std::vector<std::string>{}; });
    noBrowser.openBrowser = [](const QUrl&) { return false; };
    EXPECT_EQ(loginFailure<AuthFlow::AuthError>(noBrowser)->kind(), AuthFlow::AuthError::Kind::presentation);
    EXPECT_EQ(TokenStore::load(), std::nullopt);
    EXPECT_TRUE(service.requests().empty());
}

// The scheme goes to the application's D-Bus activatable entry, so the desktop hands the callback over the session
// bus; the scheme-only handler an older build registered (the address on its command line) is gone.
TEST_F(AuthFlowEnv, signInRegistersTheActivatableApplicationForTheScheme) {
    const auto applications = Platform::userApplicationsFolder();
    const std::filesystem::path executable = QCoreApplication::applicationFilePath().toStdString();
    std::filesystem::create_directories(applications);
    Platform::writeAtomically(
        applications / "pallimor-url-handler.desktop",
        Platform::schemeHandlerDesktopEntry({"pallimor", "pallimor-url-handler", "Pallimor", executable}));
    std::filesystem::create_directories(Platform::userConfigFolder());
    Platform::writeAtomically(Platform::userConfigFolder() / "mimeapps.list",
                              "[Default Applications]\nx-scheme-handler/pallimor=pallimor-url-handler.desktop\n");

    auto options = browser(
        [](const std::string& state) { return std::vector<std::string>{"pallimor://auth?token=t&state=" + state}; });
    options.installHandler = AuthFlow::HandlerInstall::always;
    blockOn(AuthFlow::login(options));

    auto entry =
        Platform::readRegularFile(applications / "com.pallimor.Pallimor.desktop", Platform::LinkPolicy::refuse);
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/pallimor;"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nDBusActivatable=true\n"), std::string::npos) << entry;
    auto service = Platform::readRegularFile(
        applications.parent_path() / "dbus-1/services/com.pallimor.Pallimor.service", Platform::LinkPolicy::refuse);
    EXPECT_NE(service.find("\nName=com.pallimor.Pallimor\n"), std::string::npos) << service;
    EXPECT_NE(service.find("PallimorCloudTests' --gapplication-service\n"), std::string::npos) << service;
    auto defaults =
        Platform::readRegularFile(Platform::userConfigFolder() / "mimeapps.list", Platform::LinkPolicy::refuse);
    EXPECT_NE(defaults.find("x-scheme-handler/pallimor=com.pallimor.Pallimor.desktop"), std::string::npos) << defaults;
    EXPECT_EQ(defaults.find("pallimor-url-handler"), std::string::npos) << defaults;
    EXPECT_FALSE(std::filesystem::exists(applications / "pallimor-url-handler.desktop"));
}

} // namespace

namespace {

// How a sign-in ended: the account, or the failure's kind.
template <typename Task>
std::string outcomeOf(Task task) {
    try {
        return "signed in as " + blockOn(std::move(task));
    } catch (const AuthFlow::AuthError& error) {
        const char* kinds[] = {"invalid callback", "presentation", "underlying", "cancelled", "no token"};
        return kinds[int(error.kind())];
    } catch (const PallimorCloud::PallimorAPI::APIError& error) {
        return std::string("refused by the service: ") + error.what();
    }
}

} // namespace

// The sign-in callback against hostile addresses, as any local program could send them: each row is the address
// (built from the waiting sign-in's state), how the sign-in ends, and what is left in the keyring.
TEST_F(AuthFlowEnv, HostileCallbacksNeverStoreATokenOfTheirChoosing) {
    struct Row {
        const char* name;
        std::function<std::string(const std::string& state)> address;
        std::string outcome;
        std::optional<std::string> stored;
    };
    const std::string overLimit(20'000, 'a');
    const Row rows[] = {
        {"another sign-in's state", [](const std::string& s) { return "pallimor://auth?token=forged&state=x" + s; },
         "cancelled", "earlier"},
        {"no state", [](const std::string&) { return std::string("pallimor://auth?token=forged"); }, "cancelled",
         "earlier"},
        {"an empty token", [](const std::string& s) { return "pallimor://auth?token=&state=" + s; }, "no token",
         "earlier"},
        {"a line longer than the channel takes",
         [&](const std::string& s) { return "pallimor://auth?token=" + overLimit + "&state=" + s; }, "cancelled",
         "earlier"},
        {"the state in the fragment", [](const std::string& s) { return "pallimor://auth?token=forged#state=" + s; },
         "cancelled", "earlier"},
        {"another host", [](const std::string& s) { return "pallimor://evil?token=forged&state=" + s; }, "cancelled",
         "earlier"},
        // Bytes that are not UTF-8 never reach the service as U+FFFD: as they are, they do not travel; percent-encoded,
        // the sign-in refuses them.
        {"a token that is not UTF-8",
         [](const std::string& s) { return "pallimor://auth?token=forged\xFF\xFE&state=" + s; }, "cancelled",
         "earlier"},
        {"a percent-encoded token that is not UTF-8",
         [](const std::string& s) { return "pallimor://auth?token=forged%FF%FE&state=" + s; }, "invalid callback",
         "earlier"},
        {"two tokens: the first counts",
         [](const std::string& s) { return "pallimor://auth?token=one&token=two&state=" + s; },
         "signed in as ada@example.com", "one"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TokenStore::save("earlier");
        auto options =
            browser([&row](const std::string& state) { return std::vector<std::string>{row.address(state)}; });
        options.callbackTimeout = std::chrono::milliseconds(1500);
        EXPECT_EQ(outcomeOf(AuthFlow::login(options)), row.outcome);
        EXPECT_EQ(TokenStore::load(), row.stored);
    }
}

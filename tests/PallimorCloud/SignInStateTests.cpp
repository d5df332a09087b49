#include "PallimorCloud/Account/SignInState.h"
#include "PallimorCloud/Account/TokenStore.h"
#include "tests/support/BlockOn.h"

#include "tests/support/LogCapture.h"

#include <QThread>

#include <gtest/gtest.h>

using PallimorCloud::SignInState;
using PallimorCloud::TokenStore;

namespace {

SignInState::Load storing(std::optional<std::string> token) {
    return [token] { return token; };
}

template <typename Error, typename... Arguments>
SignInState::Load failingWith(Arguments... arguments) {
    return [=]() -> std::optional<std::string> { throw Error(arguments...); };
}

} // namespace

// What the keyring answers, and where the sign-in then stands: "no keyring" is never taken for "signed out".
TEST(SignInState, TellsSignedInSignedOutNoKeyringAndAnUnreadableKeyringApart) {
    struct Case {
        const char* name;
        SignInState::Load load;
        SignInState::Kind kind;
        std::string token;
    };
    const Case cases[] = {
        {"a token", storing("tok"), SignInState::Kind::signedIn, "tok"},
        {"nothing stored", storing(std::nullopt), SignInState::Kind::signedOut, ""},
        {"an empty token, which no service accepts", storing(""), SignInState::Kind::signedOut, ""},
        {"no keyring", failingWith<TokenStore::NoKeyring>(), SignInState::Kind::noKeyring, ""},
        {"the keyring's error", failingWith<TokenStore::StoreError>(5, std::string("locked")),
         SignInState::Kind::unreadable, ""},
    };
    for (const auto& c : cases) {
        SignInState state = SignInState::readBlocking(c.load);
        EXPECT_EQ(state.kind(), c.kind) << c.name;
        EXPECT_EQ(state.isSignedIn(), c.kind == SignInState::Kind::signedIn) << c.name;
        EXPECT_EQ(state.token(), c.token) << c.name;
        EXPECT_EQ(state.problem().empty(),
                  c.kind == SignInState::Kind::signedIn || c.kind == SignInState::Kind::signedOut)
            << c.name;
    }
}

// A caller that needs the token gets the keyring's own error, not an empty token the service would refuse.
TEST(SignInState, ATokenAskedOfAnUnreadableKeyringRethrowsTheKeyringsError) {
    EXPECT_THROW(SignInState::readBlocking(failingWith<TokenStore::NoKeyring>()).tokenOrThrow(), TokenStore::NoKeyring);
    EXPECT_THROW(
        SignInState::readBlocking(failingWith<TokenStore::StoreError>(5, std::string("locked"))).tokenOrThrow(),
        TokenStore::StoreError);
    EXPECT_EQ(SignInState::readBlocking(storing(std::nullopt)).tokenOrThrow(), std::nullopt);
    EXPECT_EQ(SignInState::readBlocking(storing("tok")).tokenOrThrow(), "tok");
}

// A run of failed reads leaves one line, which never holds a token; a read that works starts a new run.
TEST(SignInState, ARunOfFailedReadsIsLoggedOnce) {
    TestSupport::LogCapture capture("pallimor.cloud.warning=true");
    SignInState::readBlocking(storing("secret-tok"));
    for (int i = 0; i < 3; ++i) SignInState::readBlocking(failingWith<TokenStore::NoKeyring>());
    EXPECT_EQ(capture.lines("pallimor.cloud").size(), 1u);
    SignInState::readBlocking(storing("secret-tok"));
    SignInState::readBlocking(failingWith<TokenStore::StoreError>(5, std::string("locked")));
    auto lines = capture.lines("pallimor.cloud");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("no keyring"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("locked"), std::string::npos) << lines[1];
    for (const auto& line : lines) EXPECT_EQ(line.find("secret-tok"), std::string::npos) << line;
}

// The read runs on the pool: the calling thread's loop turns while a slow keyring answers.
TEST(SignInState, TheReadRunsOffTheCallingThread) {
    const Qt::HANDLE caller = QThread::currentThreadId();
    Qt::HANDLE reader = caller;
    auto recording = [&reader]() -> std::optional<std::string> {
        reader = QThread::currentThreadId();
        return "tok";
    };
    SignInState state = TestSupport::blockOn(SignInState::read(recording));
    EXPECT_TRUE(state.isSignedIn());
    EXPECT_NE(reader, caller);
}

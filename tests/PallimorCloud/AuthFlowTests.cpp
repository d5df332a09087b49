#include "PallimorCloud/Account/AuthFlow.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/desktop/SchemeHandlerEntry.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using PallimorCloud::AuthFlow;
using AuthKind = AuthFlow::AuthError::Kind;

namespace {

std::optional<AuthKind> extractionFailure(const std::string& callback, std::string* description = nullptr) {
    try {
        AuthFlow::extractToken(callback);
    } catch (const AuthFlow::AuthError& error) {
        if (description) *description = error.what();
        return error.kind();
    }
    return std::nullopt;
}

TEST(AuthFlowTest, tokenComesFromTheFirstTokenItem) {
    const std::pair<const char*, const char*> taken[] = {
        {"pallimor://auth?token=abc", "abc"},
        {"pallimor://auth?state=s&token=a%20b%2Bc+d", "a b+c+d"},
        {"pallimor://elsewhere/path?token=xyz", "xyz"},
        {"pallimor://auth?token=first&token=second", "first"},
        {"pallimor://auth?token=caf%C3%A9", "caf\xC3\xA9"},
        {"pallimor://auth?token=caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& [callback, token] : taken) EXPECT_EQ(AuthFlow::extractToken(callback), token) << callback;

    for (const char* callback : {"pallimor://auth?token=", "pallimor://auth?token", "pallimor://auth",
                                 "pallimor://auth?Token=abc", "pallimor://auth?token=&token=later"}) {
        EXPECT_EQ(extractionFailure(callback), AuthKind::noToken) << callback;
    }
}

TEST(AuthFlowTest, unparsableCallbackIsDescribedWithoutItsParameters) {
    // The second and third carry the token without a "?" before it (the second as the fuzzer found it).
    const std::pair<const char*, const char*> described[] = {
        {"pallimor://au th?token=secret-value", "invalid callback URL: pallimor://au th"},
        {"palli|ate=x&token=secret-value#frag", "invalid callback URL: palli|ate"},
        {"pallimor://au th&token=secret-value", "invalid callback URL: pallimor://au th"},
        {"pallimor://au th;token=secret-value", "invalid callback URL: pallimor://au th"},
        // A token that is not UTF-8, raw or percent-encoded, is refused rather than sent on with U+FFFD for its bytes.
        {"pallimor://auth?token=secret-value%FF%FE", "invalid callback URL: pallimor://auth"},
        {"pallimor://auth?token=secret-value\xFF\xFE", "invalid callback URL: pallimor://auth"},
    };
    for (const auto& [callback, expected] : described) {
        std::string description;
        EXPECT_EQ(extractionFailure(callback, &description), AuthKind::invalidCallback) << callback;
        EXPECT_EQ(description, expected) << callback;
        EXPECT_EQ(description.find("secret-value"), std::string::npos) << callback;
    }
}

TEST(AuthFlowTest, errorTexts) {
    EXPECT_STREQ(AuthFlow::AuthError::cancelled().what(), "sign-in cancelled");
    EXPECT_STREQ(AuthFlow::AuthError::noToken().what(), "callback did not contain a token");
    EXPECT_STREQ(AuthFlow::AuthError::presentation("no browser").what(),
                 "could not present sign-in window: no browser");
    EXPECT_STREQ(AuthFlow::AuthError::underlying("boom").what(), "sign-in failed: boom");
}

TEST(AuthFlowTest, signInAddressUnderTheBaseAddress) {
    CloudTests::ScopedEnvironment env;
    env.set("PALLIMOR_BASE_URL", "https://example.com/prefix/");
    EXPECT_EQ(AuthFlow::authURL().toString().toStdString(), "https://example.com/prefix/auth/google?from=desktop");
    EXPECT_EQ(AuthFlow::authURL("s-1").toString().toStdString(),
              "https://example.com/prefix/auth/google?from=desktop&state=s-1");
    EXPECT_TRUE(AuthFlow::isCallbackArgument("PALLIMOR://auth?token=x"));
    EXPECT_FALSE(AuthFlow::isCallbackArgument("--profile"));
}

TEST(SchemeHandlerEntryTest, desktopEntryQuotesTheExecutable) {
    auto entry = Platform::schemeHandlerDesktopEntry(
        {"pallimor", "pallimor-url-handler", "Pallimor", "/opt/my apps/100%/pal\"li$mor\\x"});
    EXPECT_NE(entry.find("Exec=\"/opt/my apps/100%%/pal\\\\\"li\\\\$mor\\\\\\\\x\" %u\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/pallimor;\n"), std::string::npos);
}

TEST(SchemeHandlerEntryTest, defaultHandlerIsSetAndEverythingElseKept) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "[Default Applications]\nx-scheme-handler/pallimor=p.desktop\n"},
        {"[Added Associations]\ntext/plain=a.desktop\n",
         "[Added Associations]\ntext/plain=a.desktop\n[Default Applications]\nx-scheme-handler/pallimor=p.desktop\n"},
        {"[Default Applications]\nx-scheme-handler/pallimor=old.desktop\ntext/html=b.desktop\n[Other]\nk=v",
         "[Default Applications]\nx-scheme-handler/pallimor=p.desktop\ntext/html=b.desktop\n[Other]\nk=v\n"},
        {"[Default Applications]\ntext/html=b.desktop\n\n[Other]\nx-scheme-handler/pallimor=keep.desktop\n",
         "[Default Applications]\ntext/html=b.desktop\n\nx-scheme-handler/pallimor=p.desktop\n[Other]\n"
         "x-scheme-handler/pallimor=keep.desktop\n"},
    };
    for (const auto& [before, after] : cases) {
        EXPECT_EQ(Platform::withDefaultHandler(before, "pallimor", "p"), after) << before;
    }
}

} // namespace

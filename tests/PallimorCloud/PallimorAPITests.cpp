#include "PallimorCloud/Service/PallimorAPI.h"

#include "Platform/foundation/Json.h"
#include "tests/support/BlockOn.h"
#include "tests/support/LoopbackHttpService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

using PallimorCloud::CaptionsDeclaration;
using PallimorCloud::PallimorAPI;
using Platform::json;
using TestSupport::blockOn;
using Reply = TestSupport::LoopbackHttpService::Reply;
using APIKind = PallimorAPI::APIError::Kind;

namespace {

constexpr const char* reservationBody = R"({"video_id":"v1","slug":"abc","share_url":"https://s/abc",
    "put_video_url":"https://store/v","put_thumb_url":"https://store/t"})";
constexpr const char* refreshBody = R"({"video_id":"v1","slug":"abc","share_url":"https://s/abc",
    "put_video_url":"https://store/v","put_thumb_url":"https://store/t","video_present":true,"thumb_present":false,
    "captions_present":null})";
constexpr const char* completeBody = R"({"video_id":"v1","slug":"abc","status":"ready"})";

class PallimorAPITest : public testing::Test {
protected:
    PallimorAPI api() const { return PallimorAPI("tok-123", QUrl(QString::fromStdString(service.baseURL()))); }

    // The error a call ends with; fails the test when it succeeds.
    template <typename T>
    std::optional<PallimorAPI::APIError> failure(QCoro::Task<T> task) {
        try {
            blockOn(std::move(task));
        } catch (const PallimorAPI::APIError& error) {
            return error;
        }
        ADD_FAILURE() << "the call succeeded";
        return std::nullopt;
    }

    TestSupport::LoopbackHttpService service;
};

TEST_F(PallimorAPITest, accountCallIsABearerGet) {
    service.answer("GET", "/api/me", Reply::json(200, R"({"id":"u1","email":"a@b.c","extra":[1]})"));
    auto me = blockOn(api().me());
    EXPECT_EQ(me, (PallimorCloud::Me{"u1", "a@b.c", std::nullopt}));
    auto seen = service.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/api/me");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok-123");
    EXPECT_FALSE(seen[0].hasHeader("Content-Type"));
    EXPECT_TRUE(seen[0].body.empty());
}

TEST_F(PallimorAPITest, reservationSendsSizesAndATitleOnlyWhenThereIsOne) {
    service.answer("POST", "/api/uploads", Reply::json(201, reservationBody));
    auto reservation = blockOn(api().createUpload("My take", 5'000'000'000, 61'000, 1920, 1080));
    EXPECT_EQ(reservation, (PallimorCloud::UploadReservation{"v1", "abc", "https://s/abc", "https://store/v",
                                                             "https://store/t", std::nullopt}));
    blockOn(api().createUpload(std::string(), 1, 2, 3, 4));
    blockOn(api().createUpload(std::nullopt, 1, 2, 3, 4));

    auto seen = service.requests("POST", "/api/uploads");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(json::parse(seen[0].body), json::parse(R"({"size_bytes":5000000000,"duration_ms":61000,
        "width":1920,"height":1080,"title":"My take"})"));
    EXPECT_EQ(json::parse(seen[1].body), json::parse(R"({"size_bytes":1,"duration_ms":2,"width":3,"height":4})"));
    EXPECT_EQ(seen[2].body, seen[1].body);
}

TEST_F(PallimorAPITest, refreshPutsTheVideoIdIntoOneSegment) {
    service.answer("POST", "/api/uploads/v 1/x?y/presign", Reply::json(200, refreshBody));
    auto refreshed = blockOn(api().refreshPresign("v 1/x?y"));
    EXPECT_TRUE(refreshed.videoPresent);
    EXPECT_FALSE(refreshed.thumbPresent);
    EXPECT_EQ(refreshed.captionsPresent, std::nullopt);
    auto seen = service.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/api/uploads/v%201%2Fx%3Fy/presign");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].body, "{}");
}

TEST_F(PallimorAPITest, completionStatesCaptionsAsDeclared) {
    service.answer("POST", "/api/videos/v1/complete", Reply::json(200, completeBody));
    const std::pair<std::optional<CaptionsDeclaration>, const char*> cases[] = {
        {std::nullopt, R"({"size_bytes":42})"},
        {CaptionsDeclaration::unchanged(), R"({"size_bytes":42})"},
        {CaptionsDeclaration::none(), R"({"size_bytes":42,"captions":null})"},
        {CaptionsDeclaration::language("en-US"), R"({"size_bytes":42,"captions":{"language":"en-US"}})"},
    };
    for (const auto& [captions, body] : cases) {
        auto result =
            captions ? blockOn(api().completeUpload("v1", 42, *captions)) : blockOn(api().completeUpload("v1", 42));
        EXPECT_EQ(result, (PallimorCloud::CompleteResult{"v1", "abc", "ready"}));
        auto seen = service.requests();
        EXPECT_EQ(json::parse(seen.back().body), json::parse(body)) << body;
        EXPECT_EQ(seen.back().header("Authorization"), "Bearer tok-123");
    }
}

TEST_F(PallimorAPITest, pathsLandUnderTheBaseAddressPrefix) {
    service.answer("GET", "/prefix/api/me", Reply::json(200, R"({"id":"u","email":"e","name":"N"})"));
    service.answer("POST", "/prefix/api/uploads", Reply::json(200, reservationBody));
    PallimorAPI prefixed("t", QUrl(QString::fromStdString(service.baseURL() + "/prefix/")));
    EXPECT_EQ(blockOn(prefixed.me()).name, "N");
    blockOn(prefixed.createUpload(std::nullopt, 1, 1, 1, 1));
    EXPECT_EQ(service.requests().size(), 2u);
}

TEST_F(PallimorAPITest, answersBecomeErrorsByStatus) {
    struct Case {
        Reply reply;
        APIKind kind;
        std::string description;
        bool retryable;
    };
    const Case cases[] = {
        {Reply::json(401, R"({"error":"expired","code":"token"})"), APIKind::tokenExpired,
         "authentication expired \u2014 run `pallimor login` again", false},
        {Reply::json(500, R"({"error":"database down","code":"object_missing"})"), APIKind::http,
         "server error 500: database down code=object_missing", true},
        {Reply::json(503, R"({"code":"busy"})"), APIKind::http, "server error 503: code=busy", true},
        {Reply::json(429, R"({"error":"slow down"})"), APIKind::http, "server error 429: slow down", true},
        {Reply::json(404, "<html>not found</html>"), APIKind::http, "server error 404", false},
        {Reply::json(400, R"({"error":{"nested":true},"code":7})"), APIKind::http, "server error 400", false},
        {Reply::json(409, R"(["error"])"), APIKind::http, "server error 409", false},
        {Reply::json(302, ""), APIKind::http, "server error 302", false},
        {Reply::json(200, ""), APIKind::decoding, "", false},
        {Reply::json(204, ""), APIKind::decoding, "", false},
        {Reply::json(200, R"({"id":"u"})"), APIKind::decoding, "", false},
        {Reply::json(200, R"({"id":"u","email":5})"), APIKind::decoding, "", false},
        {Reply::json(200, R"({"id":"u","email":"e","name":5})"), APIKind::decoding, "", false},
        {Reply::json(200, R"([1,2])"), APIKind::decoding, "", false},
    };
    for (const auto& c : cases) {
        service.answer("GET", "/api/me", c.reply);
        auto error = failure(api().me());
        ASSERT_TRUE(error) << c.reply.status << " " << c.reply.body;
        EXPECT_EQ(error->kind(), c.kind) << c.reply.body;
        if (c.kind == APIKind::decoding) {
            EXPECT_EQ(std::string(error->what()).rfind("could not parse server response: ", 0), 0u) << error->what();
        } else {
            EXPECT_EQ(error->what(), c.description);
        }
        EXPECT_EQ(error->isRetryable(), c.retryable) << error->what();
    }
    service.answer("GET", "/api/me", Reply::json(500, R"({"error":"database down","code":"object_missing"})"));
    auto error = failure(api().me());
    EXPECT_EQ(error->status(), 500);
    EXPECT_EQ(error->serverMessage(), "database down");
    EXPECT_EQ(error->code(), "object_missing");
}

TEST_F(PallimorAPITest, requiredAndOptionalMembersOfEachRecord) {
    auto reservationWithout = [](const char* key) {
        auto body = json::parse(reservationBody);
        body.erase(key);
        return body.dump();
    };
    service.answer("POST", "/api/uploads", Reply::json(200, reservationWithout("put_thumb_url")));
    EXPECT_EQ(failure(api().createUpload(std::nullopt, 1, 1, 1, 1))->kind(), APIKind::decoding);

    auto refresh = json::parse(refreshBody);
    refresh.erase("captions_present");
    refresh["put_captions_url"] = "https://store/c";
    service.answer("POST", "/api/uploads/v1/presign", Reply::json(200, refresh.dump()));
    auto refreshed = blockOn(api().refreshPresign("v1"));
    EXPECT_EQ(refreshed.putCaptionsURL, "https://store/c");
    EXPECT_EQ(refreshed.captionsPresent, std::nullopt);
    refresh.erase("video_present");
    service.answer("POST", "/api/uploads/v1/presign", Reply::json(200, refresh.dump()));
    EXPECT_EQ(failure(api().refreshPresign("v1"))->kind(), APIKind::decoding);

    service.answer("POST", "/api/videos/v1/complete", Reply::json(200, R"({"video_id":"v1","slug":"abc"})"));
    EXPECT_EQ(failure(api().completeUpload("v1", 1))->kind(), APIKind::decoding);
}

TEST_F(PallimorAPITest, brokenConnectionsAreRetryableTransportErrors) {
    service.answer("GET", "/api/me", Reply::closingHalfway(R"({"id":"u1","email":"a@b.c","name":"long enough"})"));
    auto cut = failure(api().me());
    EXPECT_EQ(cut->kind(), APIKind::transport);
    EXPECT_TRUE(cut->isRetryable());

    int closedPort = 0;
    {
        TestSupport::LoopbackHttpService gone;
        closedPort = gone.port();
    }
    PallimorAPI unreachable("t", QUrl(QString("http://127.0.0.1:%1").arg(closedPort)));
    auto refused = failure(unreachable.me());
    EXPECT_EQ(refused->kind(), APIKind::transport);
    EXPECT_TRUE(refused->isRetryable());
    EXPECT_EQ(std::string(refused->what()).rfind("network error: ", 0), 0u);
}

TEST_F(PallimorAPITest, silentServerTimesOut) {
    EXPECT_EQ(PallimorAPI::Limits{}.timeout, std::chrono::seconds(60));
    service.answer("GET", "/api/me", Reply::silence());
    auto error = failure(api().withLimits({std::chrono::milliseconds(1500)}).me());
    EXPECT_EQ(error->kind(), APIKind::transport);
    EXPECT_STREQ(error->what(), "network error: The request timed out.");
}

TEST_F(PallimorAPITest, answersThatWouldNeverEndAreCutOff) {
    EXPECT_EQ(PallimorAPI::Limits{}.maximumAnswerBytes, 4'000'000);
    struct Case {
        Reply reply;
        const char* text;
    };
    const Case cases[] = {
        {Reply::endless(), "network error: the server's answer was larger than the 100 KB allowed"},
        // Never idle for the time-out, but never done either.
        {Reply::trickling(std::chrono::milliseconds(100)),
         "network error: the server did not finish answering within 1500 ms"},
    };
    for (const auto& c : cases) {
        service.answer("GET", "/api/me", c.reply);
        auto error = failure(api().withLimits({std::chrono::milliseconds(1500), 100'000}).me());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), APIKind::transport);
        EXPECT_STREQ(error->what(), c.text);
    }
}

TEST_F(PallimorAPITest, identifiersThatWouldLeaveTheirSegmentAreRefused) {
    for (const char* id : {"", ".", ".."}) {
        EXPECT_THROW(blockOn(api().refreshPresign(id)), PallimorAPI::InvalidIdentifier) << id;
        EXPECT_THROW(blockOn(api().completeUpload(id, 1)), PallimorAPI::InvalidIdentifier) << id;
    }
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(PallimorAPI::pathSegment("..."), "...");
    EXPECT_EQ(PallimorAPI::pathSegment("a/../b"), "a%2F..%2Fb");
}

TEST_F(PallimorAPITest, tokenNeverTravelsInClearTextOrAcrossARedirect) {
    PallimorAPI plain("secret-token", QUrl("http://example.invalid"));
    auto refused = failure(plain.me());
    EXPECT_EQ(refused->kind(), APIKind::transport);
    EXPECT_EQ(std::string(refused->what()).find("secret-token"), std::string::npos);

    Reply redirect = Reply::json(307, "");
    redirect.headers = {{"Location", service.baseURL() + "/elsewhere"}};
    service.answer("GET", "/api/me", redirect);
    service.answer("GET", "/elsewhere", Reply::json(200, R"({"id":"u","email":"e"})"));
    EXPECT_EQ(failure(api().me())->status(), 307);
    EXPECT_TRUE(service.requests("GET", "/elsewhere").empty());

    PallimorAPI injected("tok\r\nX-Evil: 1", QUrl(QString::fromStdString(service.baseURL())));
    EXPECT_EQ(failure(injected.me())->kind(), APIKind::transport);
    EXPECT_TRUE(service.requests("GET", "/api/me").size() == 1);
}

} // namespace

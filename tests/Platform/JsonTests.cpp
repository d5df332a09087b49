#include "Platform/foundation/Json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>

using namespace Platform;

namespace {

// Runs a read and returns the kind and key path of the error it throws.
std::pair<JsonError::Kind, std::string> readFailure(const std::function<void()>& read) {
    try {
        read();
    } catch (const JsonError& error) {
        return {error.kind(), error.path()};
    }
    ADD_FAILURE() << "the read did not fail";
    return {};
}

} // namespace

TEST(Json, ReaderTellsMissingKeysFromWrongTypesAndNamesThePath) {
    const json document = parseJson(R"({"clips": [{"speed": 1.5, "count": 2.0, "name": null, "title": 7}],
                                        "big": 18446744073709551615})");
    JsonReader clip = JsonReader(document).at("clips").elements()[0];
    EXPECT_EQ(clip.number("speed"), 1.5);
    EXPECT_EQ(clip.integer("count"), 2);
    EXPECT_EQ(clip.optionalString("name"), std::nullopt); // null counts as absent
    EXPECT_EQ(clip.stringIfPresent("title"), std::nullopt);

    using Kind = JsonError::Kind;
    using Failure = std::pair<Kind, std::string>;
    EXPECT_EQ(readFailure([&] { clip.string("missing"); }), Failure(Kind::missingKey, "$.clips[0].missing"));
    EXPECT_EQ(readFailure([&] { clip.string("name"); }), Failure(Kind::missingKey, "$.clips[0].name"));
    EXPECT_EQ(readFailure([&] { clip.string("title"); }), Failure(Kind::wrongType, "$.clips[0].title"));
    EXPECT_EQ(readFailure([&] { clip.integer("speed"); }), Failure(Kind::notWhole, "$.clips[0].speed"));
    EXPECT_EQ(readFailure([&] { clip.at("speed").elements(); }), Failure(Kind::wrongType, "$.clips[0].speed"));
    EXPECT_EQ(readFailure([&] { JsonReader(document).integer("big"); }), Failure(Kind::outOfRange, "$.big"));
    EXPECT_EQ(readFailure([&] { parseJson("{\"a\": }"); }), Failure(Kind::syntax, "$"));
}

TEST(Json, WritersRefuseNonFiniteNumbersWhereverTheyAre) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    json nested = {{"track", {{"times", {0.5, infinity}}}}};
    EXPECT_EQ(readFailure([&] { dumpDocument(nested); }),
              std::make_pair(JsonError::Kind::notFinite, std::string("$.track.times[1]")));
    EXPECT_EQ(readFailure([&] { dumpCompact(json{{"speed", nan}}); }).first, JsonError::Kind::notFinite);
    EXPECT_EQ(readFailure([&] { dumpCompact(ordered_json{{"speed", -infinity}}); }).first, JsonError::Kind::notFinite);
}

TEST(Json, DocumentsArePrettySortedAndCompactFormKeepsMemberOrder) {
    json document = {{"title", "A"}, {"b", {{"z", 1}, {"a", true}}}, {"createdAt", "2025-01-31T09:05:00Z"}};
    EXPECT_EQ(dumpDocument(document), "{\n"
                                      "  \"b\": {\n"
                                      "    \"a\": true,\n"
                                      "    \"z\": 1\n"
                                      "  },\n"
                                      "  \"createdAt\": \"2025-01-31T09:05:00Z\",\n"
                                      "  \"title\": \"A\"\n"
                                      "}");
    ordered_json marker;
    marker["startedAt"] = 759999999.5;
    marker["pid"] = 4242;
    EXPECT_EQ(dumpCompact(marker), R"({"startedAt":759999999.5,"pid":4242})");
}

TEST(Json, InvalidUtf8IsReplacedNotThrown) {
    json window = {{"title", std::string("Caf\xC3\xA9 \xFF\xFE end")}};
    EXPECT_EQ(dumpCompact(window), "{\"title\":\"Caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD end\"}");
    EXPECT_NO_THROW(dumpDocument(window));
}

TEST(Json, DeeplyNestedTextIsRefusedWhileParsing) {
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    EXPECT_NO_THROW(parseJson(nested(64)));
    for (int depth : {65, 50000}) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(readFailure([&] { parseJson(nested(depth)); }).first, JsonError::Kind::syntax);
        EXPECT_EQ(readFailure([&] { parseOrderedJson(nested(depth)); }).first, JsonError::Kind::syntax);
    }
}

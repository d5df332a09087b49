#include "Platform/foundation/Json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// A reader's place in its document is one step below its parent's, however long the key above it or deep the
// path: walking a long array under a long key takes no memory beyond the document's. (A copy of the whole path per
// element would make a 20 MB array of numbers take gigabytes.)
TEST(Json, ReadingALongArrayTakesNoMemoryOfItsOwn) {
    const std::string key(8 * 1024, 'k');
    json document = {{key, json::array()}};
    for (int i = 0; i < 10'000; ++i) document[key].push_back(i);
    const JsonReader array = JsonReader(document).at(key);
    const auto inUse = [] {
        struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const std::size_t before = inUse();
    auto elements = array.elements();
    double sum = 0;
    for (const JsonReader& element : elements) sum += element.number();
    const std::size_t during = inUse();
    EXPECT_EQ(sum, 9'999.0 * 10'000 / 2);
    EXPECT_LT(during - std::min(during, before), std::size_t(1) << 20);

    EXPECT_EQ(elements.size(), 10'000u);
    EXPECT_EQ(readFailure([&] { elements[9'999].string(); }),
              std::make_pair(JsonError::Kind::wrongType, "$." + key + "[9999]"));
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

// Whatever lies inside 64 open arrays and objects is refused where it is met, and an error met before it is the
// one told, as the library tells it.
TEST(Json, DepthAndSyntaxErrorsAreToldInTheOrderTheyAreMet) {
    auto inside = [](int arrays, const std::string& value) {
        return std::string(size_t(arrays), '[') + value + std::string(size_t(arrays), ']');
    };
    const std::string tooDeep = "invalid JSON at $: nested deeper than 64 levels";
    struct Case {
        std::string text;
        std::string error; // "" when the text reads
    };
    const Case cases[] = {
        {inside(63, "1"), ""},
        {inside(64, "1"), tooDeep},
        {inside(63, "{}"), ""},
        {inside(63, R"({"a":1})"), tooDeep}, // the key is inside 64
        {inside(64, R"("a")"), tooDeep},
        {"[1 2," + inside(70, ""),
         "invalid JSON at $: [json.exception.parse_error.101] parse error at line 1, column 4: "
         "syntax error while parsing array - unexpected number literal; expected ']'"},
        {inside(70, "") + " 2", tooDeep},
        {"\"caf\xC3\"", "invalid JSON at $: [json.exception.parse_error.101] parse error at line 1, column 6: syntax "
                        "error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"caf\xC3\"'"},
        {"[1] [2]", "invalid JSON at $: [json.exception.parse_error.101] parse error at line 1, column 5: syntax error "
                    "while parsing value - unexpected '['; expected end of input"},
    };
    for (const auto& c : cases) {
        for (bool ordered : {false, true}) {
            std::string error;
            try {
                if (ordered)
                    parseOrderedJson(c.text);
                else
                    parseJson(c.text);
            } catch (const JsonError& thrown) {
                error = thrown.what();
            }
            EXPECT_EQ(error, c.error) << c.text.substr(0, 80) << (ordered ? " (ordered)" : "");
        }
    }
    EXPECT_EQ(parseJson(R"({"b": [1, {"c": null}], "a": "x"})"), json::parse(R"({"a": "x", "b": [1, {"c": null}]})"));
    EXPECT_EQ(parseOrderedJson(R"({"b": 1, "a": 2})").dump(), R"({"b":1,"a":2})");
}

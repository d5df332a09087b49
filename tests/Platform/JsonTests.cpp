#include "Platform/foundation/Json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    EXPECT_NO_THROW(JsonReader::parse(nested(64)));
    for (int depth : {65, 50000}) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(readFailure([&] { parseJson(nested(depth)); }).first, JsonError::Kind::syntax);
        EXPECT_EQ(readFailure([&] { parseOrderedJson(nested(depth)); }).first, JsonError::Kind::syntax);
        EXPECT_EQ(readFailure([&] { JsonReader::parse(nested(depth)); }).first, JsonError::Kind::syntax);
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
    const std::pair<const char*, std::function<void(const std::string&)>> parsers[] = {
        {"tree", [](const std::string& text) { parseJson(text); }},
        {"ordered tree", [](const std::string& text) { parseOrderedJson(text); }},
        {"reader", [](const std::string& text) { JsonReader::parse(text); }},
    };
    for (const auto& c : cases) {
        for (const auto& [parser, parse] : parsers) {
            std::string error;
            try {
                parse(c.text);
            } catch (const JsonError& thrown) {
                error = thrown.what();
            }
            EXPECT_EQ(error, c.error) << c.text.substr(0, 80) << " (" << parser << ")";
        }
    }
    EXPECT_EQ(parseJson(R"({"b": [1, {"c": null}], "a": "x"})"), json::parse(R"({"a": "x", "b": [1, {"c": null}]})"));
    EXPECT_EQ(parseOrderedJson(R"({"b": 1, "a": 2})").dump(), R"({"b":1,"a":2})");
}

// What a reader of text gives is what a reader of the tree `parseJson` builds gave: stored files and their readers rely
// on nlohmann's meaning of a document, whose objects are maps.
TEST(Json, ReadingTextKeepsTheMeaningOfTheTree) {
    const char* texts[] = {
        R"({"b": 1, "a": {"z": [], "y": {}}, "c": [1, "x", {}, [], null, true, -2, 2.5]})",
        R"({"a": 1, "b": [2], "a": {"k": [3, 4]}})", // a repeated key keeps its last value, in its key's place
        R"([[1, 2], {"m": [{"n": "\u00e9\n"}]}, [], [[[]]], 18446744073709551615, -9223372036854775808, 1e300])",
        R"({"\u0000": 0, "": 1, "\u00ff": 2, "~": 3, "A": 4})", // keys in byte order, a NUL in one
        R"("just a text")",
        "7",
        "{}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JsonReader::parse(text).toJson(), parseJson(text));
        EXPECT_EQ(JsonReader(parseJson(text)).toJson(), parseJson(text));
    }

    const JsonReader document = JsonReader::parse(R"({"b": 1, "a": 2, "b": [3], "n": 0, "n": null, "c": {"x": 4}})");
    std::vector<std::string> names;
    for (const auto& [name, value] : document.members()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "n"}));
    EXPECT_EQ(document.memberCount(), 4u);
    EXPECT_EQ(document.members(2).size(), 2u);
    EXPECT_EQ(document.members(2)[1].second.path(), "$.b");
    EXPECT_EQ(document.at("b").elements()[0].integer(), 3);
    EXPECT_FALSE(document.has("n")); // its last value is null, which counts as absent
    EXPECT_FALSE(document.optional("n").has_value());
    EXPECT_TRUE(document.has("a"));
    EXPECT_FALSE(document.at("c").has("a"));
    EXPECT_FALSE(document.at("a").has("a")); // not an object: nothing is present
}

TEST(Json, IntegersUnsignedAndFloatsStayToldApart) {
    using Kind = JsonError::Kind;
    struct Case {
        std::string text;
        std::optional<int64_t> integer; // or else the error
        Kind error = Kind::syntax;
    };
    const Case cases[] = {
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", std::nullopt, Kind::outOfRange}, // unsigned, above the largest integer
        {"18446744073709551615", std::nullopt, Kind::outOfRange},
        {"2.0", 2},
        {"-0.0", 0},
        {"1e3", 1000},
        {"1.5", std::nullopt, Kind::notWhole},
        {"9.3e18", std::nullopt, Kind::outOfRange},
        {"-9.3e18", std::nullopt, Kind::outOfRange},
        {R"("7")", std::nullopt, Kind::wrongType},
        {"true", std::nullopt, Kind::wrongType},
        {"null", std::nullopt, Kind::wrongType},
        {"[7]", std::nullopt, Kind::wrongType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const JsonReader& value : {JsonReader::parse(c.text), JsonReader(parseJson(c.text))}) {
            if (c.integer)
                EXPECT_EQ(value.integer(), *c.integer);
            else
                EXPECT_EQ(readFailure([&] { value.integer(); }), std::make_pair(c.error, std::string("$")));
        }
        const JsonReader member = JsonReader::parse(R"({"v": )" + c.text + "}");
        EXPECT_EQ(member.integerIfPresent("v"), c.integer);
        if (c.error == Kind::wrongType)
            EXPECT_EQ(member.numberIfPresent("v"), std::nullopt);
        else
            EXPECT_EQ(member.numberIfPresent("v"), parseJson(c.text).get<double>());
    }
    EXPECT_EQ(JsonReader::parse("18446744073709551615").number(), 18446744073709551615.0);
    EXPECT_EQ(JsonReader::parse("-3").number(), -3.0);

    // A value built in memory can hold what no text does.
    const JsonReader built(json{{"speed", std::numeric_limits<double>::quiet_NaN()}});
    EXPECT_EQ(readFailure([&] { built.number("speed"); }), std::make_pair(Kind::notFinite, std::string("$.speed")));
    EXPECT_EQ(built.numberIfPresent("speed"), std::nullopt);
}

// Arrays of scalars and arrays of containers are kept apart in a document: both tell their elements and paths alike.
TEST(Json, ErrorsNameThePathThroughEveryKindOfContainer) {
    const JsonReader document = JsonReader::parse(
        R"({"rows": [[1, 2], [3, {"a": [true]}], []], "flat": [1, "x", {}, [], null], "": {"x": 1}})");
    const auto rows = document.at("rows").elements();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].elements()[1].integer(), 2);
    EXPECT_TRUE(rows[2].elements().empty());
    const auto flat = document.at("flat").elements();
    ASSERT_EQ(flat.size(), 5u);
    EXPECT_EQ(flat[1].string(), "x");
    EXPECT_EQ(flat[2].memberCount(), 0u);
    EXPECT_TRUE(flat[3].elements().empty());
    EXPECT_TRUE(flat[4].isNull());

    using Kind = JsonError::Kind;
    using Failure = std::pair<Kind, std::string>;
    const auto a = rows[1].elements()[1].at("a");
    EXPECT_EQ(readFailure([&] { a.elements()[0].integer(); }), Failure(Kind::wrongType, "$.rows[1][1].a[0]"));
    EXPECT_EQ(readFailure([&] { a.at("b"); }), Failure(Kind::wrongType, "$.rows[1][1].a"));
    EXPECT_EQ(readFailure([&] { flat[1].number(); }), Failure(Kind::wrongType, "$.flat[1]"));
    EXPECT_EQ(readFailure([&] { flat[2].string("k"); }), Failure(Kind::missingKey, "$.flat[2].k"));
    EXPECT_EQ(readFailure([&] { flat[0].memberCount(); }), Failure(Kind::wrongType, "$.flat[0]"));
    EXPECT_EQ(readFailure([&] { document.at("").at("x").boolean(); }), Failure(Kind::wrongType, "$..x"));
    EXPECT_EQ(readFailure([&] { document.members()[0].second.at("y"); }), Failure(Kind::missingKey, "$..y"));

    // What is made from a reader keeps its document, once the reader is gone.
    const auto elements = JsonReader::parse(R"([{"k": ["kept"]}])").elements();
    EXPECT_EQ(elements[0].at("k").elements()[0].string(), "kept");
}

// Members are found by their name in an object of any size, in any order of the text.
TEST(Json, AnyMemberOfAWideObjectIsFound) {
    std::vector<int> order(5'000);
    for (int i = 0; i < int(order.size()); ++i) order[std::size_t(i)] = (i * 2'003) % int(order.size());
    std::string text = "{";
    for (int i : order)
        text +=
            std::string(text.size() > 1 ? "," : "") + R"("k)" + std::to_string(i) + R"(":[)" + std::to_string(i) + "]";
    const JsonReader object = JsonReader::parse(text + "}");
    ASSERT_EQ(object.memberCount(), order.size());
    for (int i = 0; i < int(order.size()); ++i)
        ASSERT_EQ(object.at("k" + std::to_string(i)).elements()[0].integer(), i) << i;
    EXPECT_FALSE(object.has("k"));
    EXPECT_FALSE(object.has("k5000"));
    const auto members = object.members();
    EXPECT_TRUE(std::is_sorted(members.begin(), members.end(),
                               [](const auto& left, const auto& right) { return left.first < right.first; }));
}

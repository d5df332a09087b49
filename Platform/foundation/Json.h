#pragma once

// Strict JSON reading and the two written forms of the system's documents.
//
// Reading goes through `JsonReader`, which carries the key path ("$.clips[2].speed") into its errors, tells a
// missing key from a wrong type, and refuses a non-whole number where an integer is expected. Text is read with
// `JsonReader::parse` into a compact document (`JsonDocument`) rather than a tree of values, so that a document at the
// readers' size limit costs a few times its text, not tens of times; `parseJson` builds the tree for those who change
// or write the value. Writing goes
// through `dumpDocument` (stored documents: pretty-printed, keys sorted) and `dumpCompact` (small capture files,
// member order as built with `ordered_json`). Both refuse NaN and infinity and replace invalid UTF-8.
//
// Only the declarations of nlohmann/json come with this header, so that the many headers naming `json` do not
// compile the whole library into every file; a source file that builds or inspects values includes
// <nlohmann/json.hpp> itself.

#include "Platform/foundation/Error.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

class JsonError : public ErrorOf<JsonError> {
public:
    enum class Kind { syntax, missingKey, wrongType, notWhole, outOfRange, notFinite };
    JsonError(Kind kind, std::string path, std::string detail);

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }

private:
    Kind kind_;
    std::string path_;
};

class JsonDocument;

// A reader shares its document with every reader made from it: the document lives as long as any of them.
class JsonReader {
public:
    class Elements;

    // Reads text; throws JsonError(syntax) as `parseJson` does, also for nesting deeper than `jsonMaximumDepth`.
    static JsonReader parse(const std::string& text);
    // Reads a value built in memory, through a compact copy of it.
    explicit JsonReader(const json& value, std::string path = "$");

    // "$.clips[2].speed". Made when asked (an error names it), so that a reader deep in a document, or under a long
    // key, costs what one at the top costs.
    std::string path() const;
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;

    // A key counts as present when it exists and is not null.
    bool has(const std::string& key) const;
    JsonReader at(const std::string& key) const;                      // throws missingKey / wrongType
    std::optional<JsonReader> optional(const std::string& key) const; // absent or null: nullopt
    Elements elements() const;                                        // throws wrongType unless an array
    // An object's members in key order, the first `limit` of them; throws wrongType unless an object.
    std::vector<std::pair<std::string, JsonReader>> members(std::size_t limit = SIZE_MAX) const;
    std::size_t memberCount() const; // throws wrongType unless an object

    std::string string() const;
    bool boolean() const;
    double number() const;
    int64_t integer() const; // whole numbers only

    // Shorthands for `at(key).string()` and friends.
    std::string string(const std::string& key) const { return at(key).string(); }
    bool boolean(const std::string& key) const { return at(key).boolean(); }
    double number(const std::string& key) const { return at(key).number(); }
    int64_t integer(const std::string& key) const { return at(key).integer(); }
    std::optional<std::string> optionalString(const std::string& key) const;
    std::optional<bool> optionalBoolean(const std::string& key) const;
    std::optional<double> optionalNumber(const std::string& key) const;
    std::optional<int64_t> optionalInteger(const std::string& key) const;

    // Lenient forms for readers that fall back to defaults: absent, null or the wrong type give nullopt.
    std::optional<std::string> stringIfPresent(const std::string& key) const;
    std::optional<bool> booleanIfPresent(const std::string& key) const;
    std::optional<double> numberIfPresent(const std::string& key) const;
    std::optional<int64_t> integerIfPresent(const std::string& key) const;

    // The value rebuilt as nlohmann's `json`, for a reader that keeps what it cannot read.
    json toJson() const;

    [[noreturn]] void fail(JsonError::Kind kind, const std::string& detail) const;

private:
    // Where a value lies: one step below its parent's place, kept by every reader below it. The top place holds the
    // document, whose own texts name the members on the way.
    struct Place;
    struct Top;

    JsonReader(std::shared_ptr<const JsonDocument> document, std::string path);
    JsonReader(const JsonDocument* document, std::uint32_t node, std::shared_ptr<const Place> place);
    JsonReader member(std::uint32_t name) const;

    const JsonDocument* document_;
    std::uint32_t node_;
    std::shared_ptr<const Place> place_;
};

// An array's elements, each reader made when it is asked for: a long array costs no memory beyond the document,
// which it keeps.
class JsonReader::Elements {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = JsonReader;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = JsonReader;

        JsonReader operator*() const { return (*elements_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        friend class Elements;
        Iterator(const Elements* elements, std::size_t index) : elements_(elements), index_(index) {}

        const Elements* elements_;
        std::size_t index_;
    };

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // `index` below `size()`.
    JsonReader operator[](std::size_t index) const;
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

private:
    friend class JsonReader;
    Elements(const JsonDocument* document, std::uint32_t array, std::shared_ptr<const Place> place)
        : document_(document), array_(array), place_(std::move(place)) {}

    const JsonDocument* document_;
    std::uint32_t array_;
    std::shared_ptr<const Place> place_;
};

// How deep arrays and objects nest in a document that parses: stored documents nest a handful of levels, and one
// nested thousands deep would cost recursion in every later copy, comparison, dump and destruction of the value.
inline constexpr int jsonMaximumDepth = 64;

// Parses text into a tree of values, for code that changes or writes it (readers use `JsonReader::parse`); throws
// JsonError(syntax), also for a document nested deeper than `jsonMaximumDepth`.
json parseJson(const std::string& text);
ordered_json parseOrderedJson(const std::string& text);

// Pretty-printed with two spaces, keys sorted. Throws JsonError(notFinite) for NaN or infinity.
std::string dumpDocument(const json& value);
// Compact, keys in the order they were inserted.
std::string dumpCompact(const ordered_json& value);
std::string dumpCompact(const json& value);

} // namespace Platform

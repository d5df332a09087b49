#include "Platform/foundation/Json.h"

#include "Platform/foundation/JsonDocument.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {
namespace {

std::string kindText(JsonError::Kind kind) {
    switch (kind) {
    case JsonError::Kind::syntax:
        return "invalid JSON";
    case JsonError::Kind::missingKey:
        return "missing key";
    case JsonError::Kind::wrongType:
        return "wrong type";
    case JsonError::Kind::notWhole:
        return "not a whole number";
    case JsonError::Kind::outOfRange:
        return "number out of range";
    case JsonError::Kind::notFinite:
        return "number is not finite";
    }
    return "invalid JSON";
}

// The path below `value` of its first number that is not finite. The path is made only once one is found, so a
// document with long keys or many elements costs one walk.
template <typename Json>
std::optional<std::string> nonFinitePath(const Json& value) {
    if (value.is_number_float() && !std::isfinite(value.template get<double>())) return std::string();
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (auto below = nonFinitePath(it.value())) return "." + it.key() + *below;
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            if (auto below = nonFinitePath(value[i])) return "[" + std::to_string(i) + "]" + *below;
    }
    return std::nullopt;
}

template <typename Json>
void requireFinite(const Json& value) {
    if (auto path = nonFinitePath(value)) throw JsonError(JsonError::Kind::notFinite, "$" + *path, "");
}

} // namespace

JsonError::JsonError(Kind kind, std::string path, std::string detail)
    : ErrorOf(kindText(kind) + " at " + path + (detail.empty() ? "" : ": " + detail)), kind_(kind),
      path_(std::move(path)) {}

struct JsonReader::Place {
    std::shared_ptr<const Place> parent; // none at the top
    std::string_view key;                // a member's name, in the document
    std::size_t index = 0;               // an element's index
    bool isMember = false;
};

struct JsonReader::Top : Place {
    std::shared_ptr<const JsonDocument> document;
    std::string name; // the document's own name
};

JsonReader::JsonReader(std::shared_ptr<const JsonDocument> document, std::string path)
    : document_(document.get()), node_(0) {
    auto top = std::make_shared<Top>();
    top->document = std::move(document);
    top->name = std::move(path);
    place_ = std::move(top);
}

JsonReader::JsonReader(const json& value, std::string path) : JsonReader(JsonDocument::of(value), std::move(path)) {}

JsonReader::JsonReader(const JsonDocument* document, std::uint32_t node, std::shared_ptr<const Place> place)
    : document_(document), node_(node), place_(std::move(place)) {}

JsonReader JsonReader::member(std::uint32_t name) const {
    return JsonReader(document_, name + 1,
                      std::make_shared<const Place>(Place{place_, document_->string(name), 0, true}));
}

std::string JsonReader::path() const {
    std::vector<const Place*> steps;
    for (const Place* place = place_.get(); place; place = place->parent.get()) steps.push_back(place);
    std::string path;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        const Place& place = **step;
        if (!place.parent)
            path += static_cast<const Top&>(place).name;
        else if (place.isMember)
            path.append(".").append(place.key);
        else
            path += "[" + std::to_string(place.index) + "]";
    }
    return path;
}

using Type = JsonDocument::Type;

bool JsonReader::isNull() const { return document_->type(node_) == Type::null; }
bool JsonReader::isObject() const { return document_->type(node_) == Type::object; }
bool JsonReader::isArray() const { return document_->type(node_) == Type::array; }

void JsonReader::fail(JsonError::Kind kind, const std::string& detail) const { throw JsonError(kind, path(), detail); }

bool JsonReader::has(const std::string& key) const {
    if (!isObject()) return false;
    auto value = document_->member(node_, key);
    return value && document_->type(*value) != Type::null;
}

JsonReader JsonReader::at(const std::string& key) const {
    if (!isObject()) fail(JsonError::Kind::wrongType, "expected an object");
    auto value = document_->member(node_, key);
    if (!value || document_->type(*value) == Type::null)
        throw JsonError(JsonError::Kind::missingKey, path() + "." + key, "");
    return member(*value - 1);
}

std::optional<JsonReader> JsonReader::optional(const std::string& key) const {
    if (!has(key)) {
        if (!isObject()) fail(JsonError::Kind::wrongType, "expected an object");
        return std::nullopt;
    }
    return at(key);
}

JsonReader::Elements JsonReader::elements() const {
    if (!isArray()) fail(JsonError::Kind::wrongType, "expected an array");
    return Elements(document_, node_, place_);
}

std::size_t JsonReader::Elements::size() const { return document_->size(array_); }

JsonReader JsonReader::Elements::operator[](std::size_t index) const {
    return JsonReader(document_, document_->element(array_, index),
                      std::make_shared<const Place>(Place{place_, {}, index, false}));
}

std::size_t JsonReader::memberCount() const {
    if (!isObject()) fail(JsonError::Kind::wrongType, "expected an object");
    return document_->size(node_);
}

std::vector<std::pair<std::string, JsonReader>> JsonReader::members(std::size_t limit) const {
    const std::size_t count = std::min(memberCount(), limit);
    std::vector<std::pair<std::string, JsonReader>> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto name = document_->memberName(node_, i);
        result.emplace_back(std::string(document_->string(name)), member(name));
    }
    return result;
}

json JsonReader::toJson() const { return document_->toJson(node_); }

std::string JsonReader::string() const {
    if (document_->type(node_) != Type::string) fail(JsonError::Kind::wrongType, "expected a string");
    return std::string(document_->string(node_));
}

bool JsonReader::boolean() const {
    if (document_->type(node_) != Type::boolean) fail(JsonError::Kind::wrongType, "expected a boolean");
    return document_->boolean(node_);
}

namespace {

// A number as a double, as nlohmann's `get<double>` gives it; nullopt for any other value.
std::optional<double> numberOf(const JsonDocument& document, JsonDocument::Index node) {
    switch (document.type(node)) {
    case Type::integer:
        return double(document.integer(node));
    case Type::unsignedInteger:
        return double(document.unsignedInteger(node));
    case Type::floating:
        return document.floating(node);
    default:
        return std::nullopt;
    }
}

} // namespace

// Text cannot carry NaN or infinity (a number too large to hold fails to parse), but a value built in memory can:
// no reader takes one in.
double JsonReader::number() const {
    const auto number = numberOf(*document_, node_);
    if (!number) fail(JsonError::Kind::wrongType, "expected a number");
    if (!std::isfinite(*number)) fail(JsonError::Kind::notFinite, "expected a finite number");
    return *number;
}

int64_t JsonReader::integer() const {
    switch (document_->type(node_)) {
    case Type::integer:
        return document_->integer(node_);
    case Type::unsignedInteger:
        if (document_->unsignedInteger(node_) > uint64_t(std::numeric_limits<int64_t>::max()))
            fail(JsonError::Kind::outOfRange, "");
        return int64_t(document_->unsignedInteger(node_));
    case Type::floating:
        break;
    default:
        fail(JsonError::Kind::wrongType, "expected an integer");
    }
    double number = document_->floating(node_);
    if (!std::isfinite(number) || std::floor(number) != number) fail(JsonError::Kind::notWhole, "");
    if (number < -9.223372036854775808e18 || number >= 9.223372036854775808e18) fail(JsonError::Kind::outOfRange, "");
    return static_cast<int64_t>(number);
}

std::optional<std::string> JsonReader::optionalString(const std::string& key) const {
    auto value = optional(key);
    return value ? std::optional(value->string()) : std::nullopt;
}
std::optional<bool> JsonReader::optionalBoolean(const std::string& key) const {
    auto value = optional(key);
    return value ? std::optional(value->boolean()) : std::nullopt;
}
std::optional<double> JsonReader::optionalNumber(const std::string& key) const {
    auto value = optional(key);
    return value ? std::optional(value->number()) : std::nullopt;
}
std::optional<int64_t> JsonReader::optionalInteger(const std::string& key) const {
    auto value = optional(key);
    return value ? std::optional(value->integer()) : std::nullopt;
}

std::optional<std::string> JsonReader::stringIfPresent(const std::string& key) const {
    if (!isObject()) return std::nullopt;
    auto value = document_->member(node_, key);
    if (!value || document_->type(*value) != Type::string) return std::nullopt;
    return std::string(document_->string(*value));
}
std::optional<bool> JsonReader::booleanIfPresent(const std::string& key) const {
    if (!isObject()) return std::nullopt;
    auto value = document_->member(node_, key);
    if (!value || document_->type(*value) != Type::boolean) return std::nullopt;
    return document_->boolean(*value);
}
std::optional<double> JsonReader::numberIfPresent(const std::string& key) const {
    if (!isObject()) return std::nullopt;
    auto value = document_->member(node_, key);
    auto number = value ? numberOf(*document_, *value) : std::nullopt;
    return number && std::isfinite(*number) ? number : std::nullopt;
}
std::optional<int64_t> JsonReader::integerIfPresent(const std::string& key) const {
    if (!has(key)) return std::nullopt;
    try {
        return at(key).integer();
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

namespace {

constexpr int maximumDepth = jsonMaximumDepth;

struct TooDeep {};

// A SAX handler behind a count of the arrays and objects open around each value, so that anything at the maximum
// depth is refused as it is met. (A parse callback could count them too, but with one nlohmann 3.11 walks the
// enclosing container at the end of every object, which makes an array of n objects cost n² and a long pointer track
// minutes.)
template <typename Document, typename Handler>
class DepthLimited {
public:
    using Integer = typename Document::number_integer_t;
    using Unsigned = typename Document::number_unsigned_t;
    using Float = typename Document::number_float_t;
    using String = typename Document::string_t;
    using Binary = typename Document::binary_t;

    explicit DepthLimited(Handler& handler) : handler_(handler) {}

    bool null() { return admit() && handler_.null(); }
    bool boolean(bool value) { return admit() && handler_.boolean(value); }
    bool number_integer(Integer value) { return admit() && handler_.number_integer(value); }
    bool number_unsigned(Unsigned value) { return admit() && handler_.number_unsigned(value); }
    bool number_float(Float value, const String& text) { return admit() && handler_.number_float(value, text); }
    bool string(String& value) { return admit() && handler_.string(value); }
    bool binary(Binary& value) { return admit() && handler_.binary(value); }
    bool key(String& name) { return admit() && handler_.key(name); }
    bool start_object(std::size_t size) { return admit() && open() && handler_.start_object(size); }
    bool start_array(std::size_t size) { return admit() && open() && handler_.start_array(size); }
    bool end_object() { return close() && handler_.end_object(); }
    bool end_array() { return close() && handler_.end_array(); }

    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
        return handler_.parse_error(position, token, error); // throws the library's own error
    }

private:
    // The outermost value is at depth 0; a key or value inside 64 open arrays and objects is one too many.
    bool admit() const {
        if (open_ >= maximumDepth) throw TooDeep{};
        return true;
    }
    bool open() {
        ++open_;
        return true;
    }
    bool close() {
        --open_;
        return true;
    }

    Handler& handler_;
    int open_ = 0;
};

// Every parse of text, into a tree or a document, refuses the same depth and tells the same errors.
template <typename Document, typename Handler>
void parseLimited(const std::string& text, Handler& handler) {
    DepthLimited<Document, Handler> limited(handler);
    try {
        // The handler throws on every error: a parse that returns false is one this code does not know.
        if (!Document::sax_parse(text, &limited)) throw JsonError(JsonError::Kind::syntax, "$", "");
    } catch (const TooDeep&) {
        throw JsonError(JsonError::Kind::syntax, "$", "nested deeper than " + std::to_string(maximumDepth) + " levels");
    } catch (const json::exception& error) {
        throw JsonError(JsonError::Kind::syntax, "$", error.what());
    } catch (const std::length_error& error) {
        throw JsonError(JsonError::Kind::syntax, "$", error.what());
    }
}

// nlohmann's own builder of values, the one `parse` uses.
template <typename Document>
Document parseTree(const std::string& text) {
    Document result;
    nlohmann::detail::json_sax_dom_parser<Document> builder(result);
    parseLimited<Document>(text, builder);
    return result;
}

// The parser's events handed to a document's builder.
class DocumentEvents {
public:
    explicit DocumentEvents(JsonDocument::Builder& builder) : builder_(builder) {}

    bool null() {
        builder_.null();
        return true;
    }
    bool boolean(bool value) {
        builder_.boolean(value);
        return true;
    }
    bool number_integer(json::number_integer_t value) {
        builder_.integer(value);
        return true;
    }
    bool number_unsigned(json::number_unsigned_t value) {
        builder_.unsignedInteger(value);
        return true;
    }
    bool number_float(json::number_float_t value, const json::string_t&) {
        builder_.floating(value);
        return true;
    }
    bool string(json::string_t& value) {
        builder_.string(value);
        return true;
    }
    bool binary(json::binary_t&) { // text holds none
        builder_.other();
        return true;
    }
    bool key(json::string_t& name) {
        builder_.key(name);
        return true;
    }
    bool start_object(std::size_t) {
        builder_.startObject();
        return true;
    }
    bool start_array(std::size_t) {
        builder_.startArray();
        return true;
    }
    bool end_object() {
        builder_.endObject();
        return true;
    }
    bool end_array() {
        builder_.endArray();
        return true;
    }

    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

private:
    JsonDocument::Builder& builder_;
};

} // namespace

JsonReader JsonReader::parse(const std::string& text) {
    JsonDocument::Builder builder(text.size());
    DocumentEvents events(builder);
    parseLimited<json>(text, events);
    return JsonReader(builder.finish(), "$");
}

json parseJson(const std::string& text) { return parseTree<json>(text); }

ordered_json parseOrderedJson(const std::string& text) { return parseTree<ordered_json>(text); }

std::string dumpDocument(const json& value) {
    requireFinite(value);
    return value.dump(2, ' ', false, json::error_handler_t::replace);
}

std::string dumpCompact(const ordered_json& value) {
    requireFinite(value);
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string dumpCompact(const json& value) {
    requireFinite(value);
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace Platform

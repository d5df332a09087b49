#include "Platform/foundation/JsonDocument.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace Platform {

struct JsonDocument::Node {
    Type type;
    bool tabled; // a container whose elements or members are listed in the table
    // A number's bytes; a text's offset in the arena and length; a container's count (or, tabled, its place in the
    // table) and the index past its last descendant.
    std::uint32_t word[2];
};

namespace {

constexpr unsigned chunkShift = 12;
constexpr std::size_t chunkSize = std::size_t(1) << chunkShift;
constexpr JsonDocument::Index placeLimit = std::numeric_limits<JsonDocument::Index>::max();

[[noreturn]] void tooLarge() { throw std::length_error("a document too large to read"); }

template <typename Value>
Value bitsOf(const std::uint32_t (&word)[2]) {
    static_assert(sizeof(Value) == sizeof(word));
    Value value;
    std::memcpy(&value, word, sizeof value);
    return value;
}

void addValue(JsonDocument::Builder& builder, const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return builder.null();
    case nlohmann::json::value_t::boolean:
        return builder.boolean(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return builder.integer(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        return builder.unsignedInteger(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
        return builder.floating(value.get<double>());
    case nlohmann::json::value_t::string:
        return builder.string(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array:
        builder.startArray();
        for (const nlohmann::json& element : value) addValue(builder, element);
        return builder.endArray();
    case nlohmann::json::value_t::object:
        builder.startObject();
        for (auto it = value.begin(); it != value.end(); ++it) {
            builder.key(it.key());
            addValue(builder, it.value());
        }
        return builder.endObject();
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
        break;
    }
    builder.other();
}

} // namespace

JsonDocument::JsonDocument() = default;
JsonDocument::~JsonDocument() = default;

std::shared_ptr<const JsonDocument> JsonDocument::of(const nlohmann::json& value) {
    Builder builder;
    addValue(builder, value);
    return builder.finish();
}

const JsonDocument::Node& JsonDocument::node(Index index) const {
    return chunks_[index >> chunkShift][index & (chunkSize - 1)];
}

JsonDocument::Node& JsonDocument::node(Index index) { return chunks_[index >> chunkShift][index & (chunkSize - 1)]; }

JsonDocument::Index JsonDocument::append(const Node& value) {
    static_assert(sizeof(Node) == 12, "a node's size is most of a document's");
    if (count_ == placeLimit) tooLarge();
    // Left uninitialised: a chunk's nodes are written as they come.
    if ((count_ & (chunkSize - 1)) == 0) chunks_.emplace_back(new Node[chunkSize]);
    node(count_) = value;
    return count_++;
}

// The node after `index` and everything below it.
JsonDocument::Index JsonDocument::after(Index index) const {
    const Node& value = node(index);
    return value.type == Type::array || value.type == Type::object ? value.word[1] : index + 1;
}

bool JsonDocument::isTabled(Index container) const { return node(container).tabled; }

JsonDocument::Type JsonDocument::type(Index index) const { return node(index).type; }

bool JsonDocument::boolean(Index index) const { return node(index).word[0] != 0; }

std::int64_t JsonDocument::integer(Index index) const { return bitsOf<std::int64_t>(node(index).word); }

std::uint64_t JsonDocument::unsignedInteger(Index index) const { return bitsOf<std::uint64_t>(node(index).word); }

double JsonDocument::floating(Index index) const { return bitsOf<double>(node(index).word); }

std::string_view JsonDocument::string(Index index) const {
    const Node& value = node(index);
    return std::string_view(arena_.data() + value.word[0], value.word[1]);
}

std::size_t JsonDocument::size(Index container) const {
    const Node& value = node(container);
    return value.tabled ? table_[value.word[0]] : value.word[0];
}

JsonDocument::Index JsonDocument::element(Index array, std::size_t index) const {
    const Node& value = node(array);
    return value.tabled ? table_[value.word[0] + 1 + index] : Index(array + 1 + index);
}

JsonDocument::Index JsonDocument::memberName(Index object, std::size_t index) const {
    return table_[node(object).word[0] + 1 + index];
}

std::optional<JsonDocument::Index> JsonDocument::member(Index object, std::string_view name) const {
    const Node& value = node(object);
    if (!value.tabled) return std::nullopt; // an empty object
    const auto first = table_.begin() + value.word[0] + 1;
    const auto last = first + table_[value.word[0]];
    const auto found = std::lower_bound(first, last, name,
                                        [this](Index member, std::string_view key) { return string(member) < key; });
    if (found == last || string(*found) != name) return std::nullopt;
    return *found + 1;
}

nlohmann::json JsonDocument::toJson(Index index) const {
    switch (type(index)) {
    case Type::null:
    case Type::other:
        return nullptr;
    case Type::boolean:
        return boolean(index);
    case Type::integer:
        return integer(index);
    case Type::unsignedInteger:
        return unsignedInteger(index);
    case Type::floating:
        return floating(index);
    case Type::string:
        return std::string(string(index));
    case Type::array: {
        nlohmann::json array = nlohmann::json::array();
        for (std::size_t i = 0; i < size(index); ++i) array.push_back(toJson(element(index, i)));
        return array;
    }
    case Type::object:
        break;
    }
    nlohmann::json object = nlohmann::json::object();
    for (std::size_t i = 0; i < size(index); ++i) {
        const Index name = memberName(index, i);
        object.emplace(std::string(string(name)), toJson(name + 1));
    }
    return object;
}

JsonDocument::Builder::Builder(std::size_t textBytes) : document_(new JsonDocument) {
    // Reserved, not touched: the arena never moves, and only the pages its texts fill take memory.
    document_->arena_.reserve(std::min<std::size_t>(textBytes, placeLimit));
}

void JsonDocument::Builder::null() { document_->append(Node{Type::null, false, {0, 0}}); }

void JsonDocument::Builder::boolean(bool value) { document_->append(Node{Type::boolean, false, {value, 0}}); }

void JsonDocument::Builder::integer(std::int64_t value) {
    Node node{Type::integer, false, {}};
    std::memcpy(node.word, &value, sizeof value);
    document_->append(node);
}

void JsonDocument::Builder::unsignedInteger(std::uint64_t value) {
    Node node{Type::unsignedInteger, false, {}};
    std::memcpy(node.word, &value, sizeof value);
    document_->append(node);
}

void JsonDocument::Builder::floating(double value) {
    Node node{Type::floating, false, {}};
    std::memcpy(node.word, &value, sizeof value);
    document_->append(node);
}

JsonDocument::Index JsonDocument::Builder::text(std::string_view value) {
    std::string& arena = document_->arena_;
    if (value.size() > placeLimit - arena.size()) tooLarge();
    const auto offset = Index(arena.size());
    arena.append(value);
    return offset;
}

void JsonDocument::Builder::string(std::string_view value) {
    const Index offset = text(value);
    document_->append(Node{Type::string, false, {offset, Index(value.size())}});
}

void JsonDocument::Builder::key(std::string_view name) { string(name); }

void JsonDocument::Builder::other() { document_->append(Node{Type::other, false, {0, 0}}); }

void JsonDocument::Builder::startArray() { open_.push_back(document_->append(Node{Type::array, false, {0, 0}})); }

void JsonDocument::Builder::startObject() { open_.push_back(document_->append(Node{Type::object, false, {0, 0}})); }

void JsonDocument::Builder::endArray() {
    const Index array = open_.back();
    open_.pop_back();
    document_->node(array).word[1] = document_->count_;
    listElements(array);
}

void JsonDocument::Builder::endObject() {
    const Index object = open_.back();
    open_.pop_back();
    document_->node(object).word[1] = document_->count_;
    sortMembers(object);
}

// An array whose elements are each one node needs no list: they are the nodes that follow it.
void JsonDocument::Builder::listElements(Index array) {
    JsonDocument& document = *document_;
    const Index end = document.node(array).word[1];
    Index count = 0;
    for (Index element = array + 1; element < end; element = document.after(element)) ++count;
    if (count == end - array - 1) {
        document.node(array).word[0] = count;
        return;
    }
    if (document.table_.size() + count + 1 > placeLimit) tooLarge();
    const auto offset = Index(document.table_.size());
    document.table_.push_back(count);
    for (Index element = array + 1; element < end; element = document.after(element))
        document.table_.push_back(element);
    document.node(array) = Node{Type::array, true, {offset, end}};
}

// The members' names sorted, a repeated name keeping its last value, as in a map filled member by member.
void JsonDocument::Builder::sortMembers(Index object) {
    JsonDocument& document = *document_;
    const Index end = document.node(object).word[1];
    if (end == object + 1) return; // an empty object, of no members and no list
    std::vector<Index>& table = document.table_;
    const std::size_t offset = table.size();
    table.push_back(0);
    for (Index name = object + 1; name < end; name = document.after(name + 1)) table.push_back(name);
    if (table.size() > placeLimit) tooLarge();
    const auto first = table.begin() + std::ptrdiff_t(offset) + 1;
    std::sort(first, table.end(), [&document](Index left, Index right) {
        const std::string_view leftName = document.string(left), rightName = document.string(right);
        return leftName != rightName ? leftName < rightName : left < right;
    });
    auto kept = first;
    for (auto it = first; it != table.end(); ++it)
        if (it + 1 == table.end() || document.string(it[1]) != document.string(*it)) *kept++ = *it;
    table.erase(kept, table.end());
    table[offset] = Index(table.size() - offset - 1);
    document.node(object) = Node{Type::object, true, {Index(offset), end}};
}

std::shared_ptr<const JsonDocument> JsonDocument::Builder::finish() {
    if (!open_.empty() || document_->count_ == 0) throw std::logic_error("a JSON document finished before its end");
    return std::move(document_);
}

} // namespace Platform

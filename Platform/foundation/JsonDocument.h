#pragma once

// A JSON value kept for reading only, in a few bytes more than its text: what `JsonReader` walks.
//
// A tree of nlohmann values costs 6 to 34 times its text (a map per object, a vector per array, a heap string per
// key), which for a document at the readers' size limit is gigabytes. Here every value and every member's name is one
// node of 12 bytes in one flat list, in the order the text holds them (each container before what it holds); texts
// are unescaped into one arena; and a container whose elements are not each one node, or an object, lists its
// elements or members in one shared table. An array of scalars, the commonest long thing in a document, needs no
// table at all: its elements are the nodes that follow it.
//
// The values read as nlohmann's `json` reads them, since stored files and callers rely on that: an object's members
// come in key order, a repeated key keeps its last value, and integers, unsigned integers and floats stay told apart.
// A member is found by a binary search of its object's sorted members.
//
// A document is built once (`Builder`, or `of` from a value in memory) and never changes after: any thread may read
// it at once.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class JsonDocument {
public:
    // A node's place in the document; the outermost value is node 0.
    using Index = std::uint32_t;
    enum class Type : std::uint8_t { null, boolean, integer, unsignedInteger, floating, string, array, object, other };
    class Builder;

    // The document of a value built in memory (`other` stands for nlohmann's binary values, which no reader takes).
    static std::shared_ptr<const JsonDocument> of(const nlohmann::json& value);

    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;
    ~JsonDocument();

    Type type(Index node) const;
    bool boolean(Index node) const;
    std::int64_t integer(Index node) const;          // of an `integer`
    std::uint64_t unsignedInteger(Index node) const; // of an `unsignedInteger`
    double floating(Index node) const;               // of a `floating`
    std::string_view string(Index node) const;       // valid as long as the document is

    // The count of an array's elements or of an object's members (a repeated key counted once).
    std::size_t size(Index container) const;
    // `index` below `size(array)`.
    Index element(Index array, std::size_t index) const;
    // The name of an object's member `index` (below `size(object)`), in key order; its value is the node after it.
    Index memberName(Index object, std::size_t index) const;
    // The value of the member named `name`, if the object has one.
    std::optional<Index> member(Index object, std::string_view name) const;

    // The value below `node` rebuilt as nlohmann's `json`, for the few who keep what they cannot read.
    nlohmann::json toJson(Index node) const;

private:
    struct Node;

    JsonDocument();
    const Node& node(Index index) const;
    Node& node(Index index);
    Index append(const Node& node);
    Index after(Index node) const;
    bool isTabled(Index container) const;

    // Nodes live in chunks of a fixed count, so that a growing document never holds two copies of its list at once
    // (a vector that doubles would, at the moment it moves).
    std::vector<std::unique_ptr<Node[]>> chunks_;
    Index count_ = 0;
    std::string arena_;
    // For each tabled container: its count, then its elements, or its members' names in key order.
    std::vector<Index> table_;
};

// Takes a document's values in the order the text holds them, as a parser meets them: a container's start, what it
// holds (an object's members each as `key` and then its value), its end. Throws std::length_error should a document
// outgrow the 32-bit places of its nodes (text of some gigabytes).
class JsonDocument::Builder {
public:
    // `textBytes` bounds the texts the document will hold: unescaping never lengthens a text.
    explicit Builder(std::size_t textBytes = 0);

    void null();
    void boolean(bool value);
    void integer(std::int64_t value);
    void unsignedInteger(std::uint64_t value);
    void floating(double value);
    void string(std::string_view value);
    void key(std::string_view name);
    void other();
    void startArray();
    void endArray();
    void startObject();
    void endObject();

    // The document, once its outermost value is complete.
    std::shared_ptr<const JsonDocument> finish();

private:
    Index text(std::string_view value);
    void sortMembers(Index object);
    void listElements(Index array);

    std::shared_ptr<JsonDocument> document_;
    std::vector<Index> open_; // the containers not yet ended, outermost first
};

} // namespace Platform

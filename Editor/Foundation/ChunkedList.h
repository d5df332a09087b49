#pragma once

// A read-only list stored in chunks that other lists can share, for keeping many versions of a long list that
// differ in a few elements (the undo history's states).
//
// Where a chunk ends depends on the elements themselves (the hash of an element decides whether a chunk ends
// after it, with at most `maximumChunk` elements per chunk), so changing, inserting or removing one element
// changes only the chunk or two around it; the chunks of a neighbouring version that hold the same elements are
// then shared instead of stored again. Elements need `==` and `std::hash`.
//
// A value never changes after it is built, so it may be copied and read from any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Editor {

template <typename T>
class ChunkedList {
public:
    // Chunks end after an element whose mixed hash is 0 modulo this (8 elements on average) …
    static constexpr std::size_t averageChunk = 8;
    // … or after this many, so a run of unlucky hashes still gives small chunks.
    static constexpr std::size_t maximumChunk = 32;

    ChunkedList() = default;

    // The items in chunks, sharing every chunk that `reference` (a neighbouring version) holds with equal items.
    ChunkedList(const std::vector<T>& items, const ChunkedList* reference) {
        if (items.empty()) return;
        auto known = reference ? reference->chunksByHash() : ChunkIndex{};
        Chunks chunks;
        std::vector<T> pending;
        std::size_t pendingHash = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::size_t hash = mixed(std::hash<T>{}(items[i]));
            pending.push_back(items[i]);
            pendingHash = mixed(pendingHash ^ hash);
            if (hash % averageChunk == 0 || pending.size() == maximumChunk || i + 1 == items.size()) {
                chunks.push_back(sharedChunk(known, pendingHash, std::move(pending)));
                pending = {};
                pendingHash = 0;
            }
        }
        if (reference && reference->chunks_ && *reference->chunks_ == chunks)
            chunks_ = reference->chunks_; // the same list: share the chunk table too
        else
            chunks_ = std::make_shared<const Chunks>(std::move(chunks));
    }

    std::vector<T> items() const {
        std::vector<T> result;
        result.reserve(size());
        if (chunks_)
            for (const auto& chunk : *chunks_) result.insert(result.end(), chunk->items.begin(), chunk->items.end());
        return result;
    }

    std::size_t size() const {
        std::size_t count = 0;
        if (chunks_)
            for (const auto& chunk : *chunks_) count += chunk->items.size();
        return count;
    }

    // How many chunks the two lists hold in common; for tests.
    std::size_t sharedChunks(const ChunkedList& other) const {
        std::size_t count = 0;
        if (!chunks_ || !other.chunks_) return 0;
        for (const auto& chunk : *chunks_)
            for (const auto& theirs : *other.chunks_)
                if (chunk == theirs) {
                    ++count;
                    break;
                }
        return count;
    }
    std::size_t chunkCount() const { return chunks_ ? chunks_->size() : 0; }

private:
    struct Chunk {
        std::size_t hash = 0;
        std::vector<T> items;
    };
    using Chunks = std::vector<std::shared_ptr<const Chunk>>;
    using ChunkIndex = std::unordered_multimap<std::size_t, std::shared_ptr<const Chunk>>;

    // A 64-bit finalizer, so that the low bits that decide chunk ends depend on every bit of the element's hash.
    static std::size_t mixed(std::size_t value) {
        uint64_t x = value;
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        x ^= x >> 31;
        return std::size_t(x);
    }

    ChunkIndex chunksByHash() const {
        ChunkIndex index;
        if (chunks_)
            for (const auto& chunk : *chunks_) index.emplace(chunk->hash, chunk);
        return index;
    }

    static std::shared_ptr<const Chunk> sharedChunk(const ChunkIndex& known, std::size_t hash, std::vector<T> items) {
        auto [first, last] = known.equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (it->second->items == items) return it->second;
        items.shrink_to_fit(); // kept for as long as the history lasts: no spare capacity
        return std::make_shared<const Chunk>(Chunk{hash, std::move(items)});
    }

    std::shared_ptr<const Chunks> chunks_;
};

} // namespace Editor

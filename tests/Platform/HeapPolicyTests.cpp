#include "Platform/foundation/HeapPolicy.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Bytes the heap has mapped on their own, which go back to the system as each is freed.
std::size_t separatelyMappedBytes() { return mallinfo2().hblkhd; }

// Keeps the compiler from leaving out an allocation whose contents nobody reads.
void* touched(std::size_t bytes) {
    void* block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

} // namespace

TEST(HeapPolicy, LargeBlocksStayMappedOnTheirOwnAfterALargerOneIsFreed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#endif
    Platform::HeapPolicy::apply();
    // On a thread of its own, as a decoder's: its blocks come from an arena that is not the main thread's.
    std::thread([] {
        std::free(touched(std::size_t(12) << 20)); // a picture larger than 4K, decoded and let go
        for (std::size_t bytes : {std::size_t(256) << 10, std::size_t(2) << 20, std::size_t(8) << 20}) {
            const std::size_t before = separatelyMappedBytes();
            void* block = touched(bytes);
            EXPECT_GE(separatelyMappedBytes(), before + bytes) << bytes << " bytes came from an arena";
            std::free(block);
        }
    }).join();
}

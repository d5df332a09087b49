#include "Platform/foundation/HeapPolicy.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <barrier>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The arenas the heap has made so far, as its own report lists them.
std::size_t heapArenas() {
    char* text = nullptr;
    std::size_t length = 0;
    FILE* report = open_memstream(&text, &length);
    malloc_info(0, report);
    std::fclose(report);
    const std::string reported(text, length);
    std::free(text);
    std::size_t arenas = 0;
    for (std::size_t at = reported.find("<heap nr="); at != std::string::npos; at = reported.find("<heap nr=", at + 1))
        ++arenas;
    return arenas;
}

} // namespace

// Threads allocating at once, as a window's decoders do: each would otherwise take an arena of its own.
TEST(HeapPolicy, ThreadsAllocatingAtOnceAddNoArena) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#endif
    Platform::HeapPolicy::apply();
    const std::size_t before = heapArenas();
    constexpr int threadCount = 8;
    std::barrier allHolding(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&] {
            void* block = std::malloc(std::size_t(1) << 20);
            std::memset(block, 1, std::size_t(1) << 20);
            asm volatile("" : : "r"(block) : "memory");
            allHolding.arrive_and_wait();
            std::free(block);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(heapArenas(), before);
}

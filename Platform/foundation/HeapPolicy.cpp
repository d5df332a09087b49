#include "Platform/foundation/HeapPolicy.h"

#include <malloc.h>

namespace Platform::HeapPolicy {

namespace {

// The C library's own starting threshold; setting it, even to this, is what keeps it from rising.
constexpr int largeBlockBytes = 128 * 1024;

} // namespace

void apply() { mallopt(M_MMAP_THRESHOLD, largeBlockBytes); }

} // namespace Platform::HeapPolicy

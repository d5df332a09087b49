#include "Platform/foundation/HeapPolicy.h"

#include <malloc.h>

namespace Platform::HeapPolicy {

void apply() { mallopt(M_ARENA_MAX, 1); }

} // namespace Platform::HeapPolicy

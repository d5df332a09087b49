#pragma once

namespace Platform::HeapPolicy {

// Keeps the C library's heap from holding on to large blocks the process has freed. By default, once a large block
// (a decoded picture, a decoder's frame buffers) is freed, blocks up to its size are no longer mapped on their own but
// carved from the arena of the thread that asks, and stay with that arena when freed; a decoder's threads come and
// go with each window, so every editor opened on the same project found its arenas taken and raised the process's
// peak again. With the threshold held where it starts, large blocks are mapped on their own and go back to the system
// when freed; the pools that reuse pictures keep what they reuse. Call once, first thing in `main`, before any thread
// starts. Never throws; a refusal leaves the heap as it was.
void apply();

} // namespace Platform::HeapPolicy

#pragma once

namespace Platform::HeapPolicy {

// Keeps the C library's heap from growing with every editor opened on the same project. By default each thread that
// allocates while others hold the heap gets an arena of its own, and an arena keeps what was freed in it; a
// decoder's threads come and go with each window, so every opening found earlier arenas holding their freed pictures
// in pieces too small to reuse, and raised the process's peak again. With one arena the freed memory of one opening
// is what the next one takes. The pools that reuse pictures keep a thread's allocations rare, so the shared lock
// costs playback and export nothing measurable. Call once, first thing in `main`, before any thread starts. Never
// throws; a refusal leaves the heap as it was.
void apply();

} // namespace Platform::HeapPolicy

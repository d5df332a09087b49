#pragma once

// How the library lays out a picture's rows: each row's stride is its width padded to an alignment of at most
// `largestAlignment` pixels. Its check of a picture against a decoder's pixel limit, made before the picture's memory
// is given, measures the rows at that stride.

namespace Platform::libav::RowStride {

inline constexpr int largestAlignment = 64;

} // namespace Platform::libav::RowStride

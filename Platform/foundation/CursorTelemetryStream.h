#pragma once

// The pointer track's text read straight into its payload, one value at a time, without building the document first.
//
// A track's document built whole as a tree took some 33 times the file's size (a 198 MB track kept 4.3 GB), so the
// largest track the recorder writes could not be opened at all. Read as it streams, a track costs its payload and
// the text. What it accepts, and every error it gives, are those of `CursorTelemetryPayload::fromJson` over the parsed
// document: the same kinds at the same key paths, syntax and depth first, then the size, then the samples; a fault in
// the clicks costs the clicks only. A text in the recorder's own form is read first by the reader of that form
// (CursorTelemetryWrittenForm), many times faster; any other comes here whole.

#include "Platform/foundation/CursorTelemetry.h"

#include <string>

namespace Platform {

// Throws JsonError.
CursorTelemetryPayload streamCursorTelemetry(const std::string& text);

} // namespace Platform

#pragma once

// The pointer track read at the speed of its bytes when it is in the form the recorder writes it: one object whose
// members are "width", "height", "samples" and "clicks" in that order, each sample's and click's members in the
// writer's order, every number a plain integer of at most 18 digits and every name printable ASCII without escapes
// (white space between the tokens is allowed). A take of a day is half a gigabyte of such text, and the general JSON
// reader takes most of a minute over it.
//
// Anything else (another order, a repeated or unknown member, a fraction, an escape, a fault anywhere) is declined,
// not judged: the caller reads that text through the general reader, whose verdict and errors stand. So whatever
// this accepts, the general reader accepts into the same payload.

#include "Platform/foundation/CursorTelemetry.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The payload of a text in the writer's form; nullopt for any other text. Never throws but for memory.
std::optional<CursorTelemetryPayload> readWrittenCursorTelemetry(std::string_view text);

// The same of a text that arrives in pieces, so that a track costs its payload and a piece, not its whole text too:
// `more` appends at most the given count of the text's next bytes to its argument and returns false at the end.
// `sizeHint` is the text's expected length (room is kept for the samples it could hold). Throws what `more` throws.
std::optional<CursorTelemetryPayload>
readWrittenCursorTelemetry(const std::function<bool(std::string&, std::size_t)>& more, std::size_t sizeHint);

} // namespace Platform

#include "Editor/Captions/TranscriptItem.h"

#include "Editor/Foundation/CaptionTime.h"

#include <fmt/format.h>

#include <algorithm>

namespace Editor {
namespace {

template <typename... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

using CaptionTime::milliseconds;

} // namespace

std::string TranscriptItem::id() const {
    return std::visit(
        Overloaded{
            [](const TranscriptWordItem& w) {
                return fmt::format("w-{}-{}-{}", w.transcript, w.word, milliseconds(w.start));
            },
            [](const Pause& p) { return fmt::format("p-{}", milliseconds(p.start)); },
            [](const TranscriptRemovedItem& r) { return fmt::format("r-{}-{}", r.transcript, r.words.lower); },
            [](const Pending& q) { return fmt::format("q-{}", milliseconds(q.start)); },
        },
        value);
}

std::optional<TranscriptSpan> TranscriptItem::span() const {
    if (auto* word = std::get_if<TranscriptWordItem>(&value))
        return TranscriptSpan{word->start, std::max(word->start, word->end)};
    if (auto* pause = std::get_if<Pause>(&value))
        return TranscriptSpan{pause->start, std::max(pause->start, pause->end)};
    return std::nullopt;
}

} // namespace Editor

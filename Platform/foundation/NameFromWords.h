#pragma once

// Names made from a person's words: a project's title, and the file names made from one. A title comes from a bundle
// or a document that any program may have written, so it can hold what no name should: a NUL (which ends a path where
// the system reads it, so a name checked as a whole is written cut short), a newline, a right-to-left override that
// makes a name read as another (a program passed off as a movie), a leading dot that hides the file. And a title may
// hold more bytes than a file name can (255), so a name made from one is fitted before any work starts, never found too
// long at its end.
//
// Safe from any thread.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::NameFromWords {

// Bytes a file name holds at most on the file systems a person saves to.
inline constexpr std::size_t maximumFileNameBytes = 255;

// `text` without the characters that change how a name reads or where it ends: NUL and the other C0 controls (the
// newline and tab among them), DEL, the C1 controls, the line and paragraph separators, the interlinear annotation
// marks, and every character that shows nothing of its own (Unicode's default-ignorable ones: the bidirectional marks,
// embeddings, overrides and isolates, the zero-width space, the word joiner, the byte-order mark, the soft hyphen, the
// invisible operators, the Hangul fillers, …), which make a name that reads as another's (and a window drops a
// byte-order mark at a name's start, so that it shows and saves another name than the one checked). Of those, the
// ones that shape their neighbours stay where they shape them, so that a word or an emoji keeps its form: the
// zero-width joiner and non-joiner between two letters or marks of the scripts they shape (from U+0600 on) or two
// emoji; a variation selector right after an emoji (a digit only in a keycap) or a letter of those scripts (an
// ideograph's variant, a Mongolian letter's form); the tags of a flag (some, ended by the cancel tag) right after its
// emoji. Anything else of them goes, wherever it stands, and one dropped between the pieces of an emoji sequence leaves
// the sequence whole. Bytes that are not UTF-8 are left as they are.
std::string withoutControls(std::string_view text);

// `base` cut at the last whole UTF-8 character that lets `base` + `tail` fit in `limit` bytes (and before what the
// cut would leave last shaping nothing: a joiner, a flag's tags without their cancel tag, a keycap's selector without
// its cap), then `tail`: the extension and a number " 2" are never the part that is cut.
std::string fitted(std::string_view base, std::string_view tail, std::size_t limit = maximumFileNameBytes);

// `name` when it has at most `limit` bytes; else its beginning, cut at a whole character, then "~" and 16 hexadecimal
// digits of the whole name's SHA-256, at most `limit` bytes in all: two long names that begin alike stay two. For a
// name made from another that has no room left for what it adds (`limit` of at least `shortenedMarkBytes`).
std::string shortened(std::string_view name, std::size_t limit);
inline constexpr std::size_t shortenedMarkBytes = 17;

// A file name of `words` and `extension` (".mp4"): bytes that are not UTF-8 made U+FFFD as a window shows them,
// without controls, "/" made "-", a double quote made a single one (a save dialog takes quotes to enclose several
// names, and would save under the quoted part alone), no leading dot or space, fitted to `maximumFileNameBytes`. So
// the name a dialog is handed is the very name it shows and saves. Words that leave nothing give `fallback` in their
// place.
std::string fileName(std::string_view words, std::string_view extension, std::string_view fallback);

// Whether `path` holds a NUL: no file has such a name, and the system would take the path as cut short there.
bool holdsNul(std::string_view path);

// Whether `path` names no file the system can open as named: one of PATH_MAX bytes or more, or one holding a NUL (a
// "%00" decoded from an address), which would be opened cut short there, another file than the one named.
bool namesNoFile(std::string_view path);

// Why no file can be written at `target`, in words for the person who chose it: a NUL in the path, or a name over
// `maximumFileNameBytes`; nullopt when its name can be a file's. Checked before any work, so that a long export or
// copy never runs only to fail at its name.
std::optional<std::string> nameRefusal(const std::filesystem::path& target);

} // namespace Platform::NameFromWords

#pragma once

// A document's lists are read up to a bound. A project's document or bundle may come from elsewhere, and a crafted one
// holds a hundred thousand clips or regions in a few megabytes, each of which the editor would then draw, plan and keep
// in its undo history: opening it held the application for minutes. Each reader bounds its lists at a count no real
// project reaches (and says why); what lies beyond is dropped with one line in the log, so the rest of the project
// still opens as it was.

#include "Platform/foundation/Json.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Editor {

// The first `limit` elements of the array at `reader`, each carrying its key path as `JsonReader::elements` gives it.
// Throws JsonError(wrongType) unless it is an array.
std::vector<Platform::JsonReader> boundedElements(const Platform::JsonReader& reader, std::size_t limit);

// The first `limit` members of the object at `reader`, in the object's order. Throws JsonError(wrongType) unless it is
// an object.
std::vector<std::pair<std::string, Platform::JsonReader>> boundedMembers(const Platform::JsonReader& reader,
                                                                         std::size_t limit);

} // namespace Editor

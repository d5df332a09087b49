#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace Platform {

using Date = std::chrono::system_clock::time_point;

// "2025-01-31T09:05:00Z": UTC, whole seconds (fractions are dropped, toward the past).
std::string formatIso8601(Date date);
// Accepts "Z" or a "+hh:mm"/"-hh:mm" offset and optional fractional seconds; nullopt for anything else, and for a
// date the clock cannot hold (before 1677-09-21 or after 2262-04-11).
std::optional<Date> parseIso8601(const std::string& text);

// Seconds since 2001-01-01T00:00:00Z, the epoch of the take marker's "startedAt".
double secondsSinceReferenceDate(Date date);
Date dateFromReferenceSeconds(double seconds);

} // namespace Platform

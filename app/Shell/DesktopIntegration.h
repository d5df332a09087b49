#pragma once

// The application's desktop entry ("pallimor.desktop": opens "pallimor:" addresses and project bundles) and
// the project bundle's MIME type, put in place or brought up to date at each launch.

#include "Platform/ApplicationEntry.h"

namespace App::DesktopIntegration {

inline constexpr const char* bundleMimeType = "application/x-pallimor-project";

// For this executable.
Platform::ApplicationEntry entry(const std::filesystem::path& executable);

// Returns at once; the files are checked and written on the thread pool. A failure leaves one line on stderr.
void refresh();

} // namespace App::DesktopIntegration

#pragma once

// The application's desktop entry ("pallimor.desktop": opens "pallimor:" addresses and project bundles) and
// the project bundle's MIME type, put in place or brought up to date at each launch of a program that may register
// them for the user (Platform/HandlerRegistration.h): an installed one leaves them to its package.

#include "Platform/ApplicationEntry.h"

namespace App::DesktopIntegration {

inline constexpr const char* bundleMimeType = "application/x-pallimor-project";

// For this executable.
Platform::ApplicationEntry entry(const std::filesystem::path& executable);

// Returns at once; the files are checked and written on the thread pool. A failure, or a refusal for folders other
// users can write, leaves one line on stderr.
void refresh();

} // namespace App::DesktopIntegration

#pragma once

// The ScreenCast portal's restore tokens, kept with the user's settings: with one, the desktop shares the same
// monitor (or window) again without asking, so the user confirms its dialog once rather than at every take. One
// token for monitors and areas, one for windows. A token the portal no longer honours is simply replaced by the
// one the next confirmed dialog gives.
//
// Threads: any; reads and writes the settings file.

#include "Platform/portal/ScreenCastPortal.h"

#include <string>

namespace CaptureEngine {

struct ScreenCastTokens {
    static std::string load(Platform::ScreenCastPortal::Source source);
    // An empty token removes the stored one.
    static void store(Platform::ScreenCastPortal::Source source, const std::string& token);
};

} // namespace CaptureEngine

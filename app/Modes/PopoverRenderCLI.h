#pragma once

// "render-popover [folder] [--live]": draws the recording popover in each of its fixture states, light then dark,
// at two pixels per point on the offscreen platform, into "build/popover-shots" unless a folder is given, as
// "popover-<state>-<light|dark>.png", and prints "rendered <n> popover screenshots → <folder>". With "--live" it
// samples the real displays and microphone level for about three seconds and draws the idle popover from them
// once, as "popover-live-light.png" and "popover-live-dark.png".
//
// Exit status: 0, or 73 when not one image could be written (the reason is on standard error).

#include "app/Common/PMPalette.h"
#include "app/Modes/WindowRenderMode.h"
#include "app/Popover/PopoverViewState.h"

#include <string>
#include <string_view>
#include <vector>

namespace App {

class PopoverRenderCLI {
public:
    static constexpr std::string_view word = "render-popover";
    static constexpr const char* defaultFolder = "build/popover-shots";
    static constexpr double liveSeconds = 3.0;
    static constexpr int liveTurnMs = 250;

    static bool shouldRun(const std::vector<std::string>& arguments);
    static int run(const std::vector<std::string>& arguments);

    // The mode's layout: 24 points of padding over the popover's backdrop colours.
    static WindowRenderMode mode();
    // One fixture per popover fixture state.
    static std::vector<WindowRenderMode::Fixture> fixtures();
    static WindowRenderMode::Fixture fixture(std::string name, PopoverViewState state);

private:
    static int runLive(const std::vector<std::string>& arguments);
};

} // namespace App

#pragma once

// A readable JSON picture of what a composition build made (tracks in creation order with their edits as
// value/timescale, the audio mix's steps and ramps, the video composition and its instructions), and the check of
// such a picture against one kept under tests/fixtures/composition. Run with PALLIMOR_UPDATE_GOLDENS=1 to write the
// pictures anew; read them before committing them.

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Media/VideoComposition.h"
#include "Platform/foundation/Json.h"

#include "Platform/foundation/MediaTime.h"
#include "Platform/media/composition/AudioMix.h"
#include "Platform/media/composition/Composition.h"
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace CompositionDump {

// "value/timescale", or "invalid", "+inf", "-inf", "indefinite".
std::string time(Platform::MediaTime time);
// Tracks in creation order; every segment as "start+duration <- file#track start+duration", file names only.
Platform::ordered_json composition(const Platform::Composition& composition);
// Per track, its changes as "at: level" steps and "from-to: a -> b" ramps (seconds); null without a mix.
Platform::ordered_json audioMix(const std::optional<Platform::AudioMix>& mix);

// Size, frame duration, colour tags and every instruction.
Platform::ordered_json videoComposition(const Editor::VideoComposition& composition);
// Every field of the instruction; the snapshot as its zoom regions (source and span), annotation and camera clip
// counts; plans as their segments; captions as their block count; source instructions nested by key.
Platform::ordered_json instruction(const Editor::VideoBackgroundCompositionInstruction& instruction);

// Compares the picture with tests/fixtures/composition/<name>.json (or writes it, see above).
void expectMatchesFixture(const Platform::ordered_json& picture, const std::string& name);

} // namespace CompositionDump

#pragma once

#include "Platform/foundation/ElidedName.h"
#include "Platform/foundation/Error.h"

#include <string>

namespace Editor {

// Why an export with captions on refuses to start: a track's transcript is still being made.
class CaptionsNotReady : public Platform::ErrorOf<CaptionsNotReady> {
public:
    explicit CaptionsNotReady(std::string name)
        : ErrorOf("Captions for " + Platform::quotedElidedName(name) +
                  " aren't ready yet. Wait for them in the Captions tab, or turn captions off."),
          name_(std::move(name)) {}

    // The display name of the first target without a transcript.
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

} // namespace Editor

#pragma once

// What went wrong while authoring the editor's fixture. Printed as its case name, `writerFailed` with the
// writer's error (or nil) in parentheses.

#include "Platform/foundation/Error.h"

#include <optional>
#include <string>

namespace App {

class FixtureAuthoringError : public Platform::ErrorOf<FixtureAuthoringError> {
public:
    enum class Kind { writerFailed, writerRejectedInput, noPool, noPixelBuffer, noContext, analysisFailed };

    explicit FixtureAuthoringError(Kind kind, std::optional<std::string> writerError = std::nullopt);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

} // namespace App

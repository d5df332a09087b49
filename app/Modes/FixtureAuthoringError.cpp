#include "app/Modes/FixtureAuthoringError.h"

namespace App {
namespace {

std::string errorText(FixtureAuthoringError::Kind kind, const std::optional<std::string>& writerError) {
    using Kind = FixtureAuthoringError::Kind;
    switch (kind) {
    case Kind::writerFailed:
        return "writerFailed(" + writerError.value_or("nil") + ")";
    case Kind::writerRejectedInput:
        return "writerRejectedInput";
    case Kind::noPool:
        return "noPool";
    case Kind::noPixelBuffer:
        return "noPixelBuffer";
    case Kind::noContext:
        return "noContext";
    case Kind::analysisFailed:
        return "analysisFailed";
    }
    return "unknown";
}

} // namespace

FixtureAuthoringError::FixtureAuthoringError(Kind kind, std::optional<std::string> writerError)
    : ErrorOf(errorText(kind, writerError)), kind_(kind) {}

} // namespace App

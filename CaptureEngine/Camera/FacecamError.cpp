#include "CaptureEngine/Camera/FacecamError.h"

namespace CaptureEngine {

std::string FacecamError::description(Kind kind) {
    switch (kind) {
    case Kind::permissionDenied:
        return "camera access denied (add your user to the \"video\" group)";
    case Kind::noCamera:
        return "no camera device available";
    case Kind::cannotConfigure:
        return "could not configure camera capture session";
    }
    return {};
}

} // namespace CaptureEngine

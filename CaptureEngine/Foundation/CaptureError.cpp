#include "CaptureEngine/Foundation/CaptureError.h"

namespace CaptureEngine {

CaptureError::CaptureError(Kind kind, std::string text) : ErrorOf(std::move(text)), kind_(kind) {}

CaptureError CaptureError::permissionDenied(const std::string& underlying) {
    return {Kind::permissionDenied,
            "cannot enumerate displays \u2014 Screen Recording permission is likely missing for this process's "
            "responsible app (allow this user on the X display with xhost): " +
                underlying};
}

CaptureError CaptureError::displayNotFound(std::optional<uint32_t> requested, const std::vector<uint32_t>& available) {
    std::string list;
    for (uint32_t id : available) list += (list.empty() ? "" : ", ") + std::to_string(id);
    return {Kind::displayNotFound, "display " + (requested ? std::to_string(*requested) : std::string("main")) +
                                       " not found; available: [" + list + "]"};
}

CaptureError CaptureError::windowNotFound(uint32_t requested) {
    return {Kind::windowNotFound, "window " + std::to_string(requested) +
                                      " is no longer on screen \u2014 it was closed or hidden between picking it "
                                      "and pressing Record"};
}

CaptureError CaptureError::outputExists(const std::filesystem::path& url) {
    return {Kind::outputExists,
            "output file already exists: " + url.string() + " \u2014 refusing to overwrite (never lose a recording)"};
}

CaptureError CaptureError::areaDisplayUnavailable(uint32_t displayID) {
    return {Kind::areaDisplayUnavailable,
            "area capture requested but display " + std::to_string(displayID) +
                " has no matching NSScreen \u2014 cannot map the crop; refusing to capture the wrong region (rule "
                "11/13)"};
}

CaptureError CaptureError::areaOutsideDisplay(uint32_t displayID) {
    return {Kind::areaOutsideDisplay, "area capture requested but the area lies wholly outside display " +
                                          std::to_string(displayID) + " \u2014 there is nothing of it to record"};
}

} // namespace CaptureEngine

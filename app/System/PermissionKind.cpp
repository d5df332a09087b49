#include "app/System/PermissionKind.h"

namespace App::PermissionKinds {

const std::vector<PermissionKind>& all() {
    static const std::vector<PermissionKind> list = {PermissionKind::screen, PermissionKind::microphone,
                                                     PermissionKind::camera};
    return list;
}

std::string rawValue(PermissionKind kind) {
    switch (kind) {
    case PermissionKind::screen:
        return "screen";
    case PermissionKind::microphone:
        return "microphone";
    case PermissionKind::camera:
        return "camera";
    }
    return "screen";
}

std::optional<PermissionKind> fromRawValue(const std::string& text) {
    for (PermissionKind kind : all())
        if (rawValue(kind) == text) return kind;
    return std::nullopt;
}

std::string grantHint(PermissionKind kind) {
    switch (kind) {
    case PermissionKind::screen:
        return "Run Pallimor in an X11 session whose display lets this user in, or on a Wayland desktop that offers "
               "screen sharing (xdg-desktop-portal with the desktop's backend).";
    case PermissionKind::microphone:
        return "Start the sound server (PulseAudio or PipeWire) and connect a microphone.";
    case PermissionKind::camera:
        return "Add your user to the \u201cvideo\u201d group (sudo usermod -aG video $USER), then log out and back "
               "in.";
    }
    return {};
}

} // namespace App::PermissionKinds

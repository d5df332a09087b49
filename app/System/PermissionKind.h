#pragma once

// The three things a take may need to be allowed, and how each stands. Here no privacy settings exist: each kind
// is "granted" when the system part behind it answers (the X display, the sound server, a camera node), and the
// texts say what the user does on this system when it does not.

#include <optional>
#include <string>
#include <vector>

namespace App {

enum class PermissionKind { screen, microphone, camera };
enum class PermissionState { granted, denied, notDetermined };

namespace PermissionKinds {
const std::vector<PermissionKind>& all();
// "screen", "microphone", "camera".
std::string rawValue(PermissionKind kind);
std::optional<PermissionKind> fromRawValue(const std::string& text);
// What the user does on this system to allow the kind, one full sentence.
std::string grantHint(PermissionKind kind);
} // namespace PermissionKinds

} // namespace App

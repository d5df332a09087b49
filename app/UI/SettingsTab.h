#pragma once

namespace App {

// The tabs of the Settings window, in its order.
enum class SettingsTab { general, recording, account, storage, updates };

} // namespace App

#pragma once

// The name of the device in use, offering the devices to choose from: the popover's and the voiceover panel's
// microphone. While two or more devices are offered it opens a menu of them, one item each in the order given, the
// device in use carrying the menu's check mark (none carries it when that one is not offered); with one or none it
// is only the name, with nothing to open. A pick with the pointer, the keys or a screen reader closes the menu and
// calls `pick` with the device's identifier, the device in use's too. The menu is named after the picker
// ("<objectName>Menu").
//
// Offering the same devices again keeps the menu and its items, so a screen reader or a pointer holding one keeps
// it, and moves only the check mark; other devices (or other names) make a new menu.
//
// GUI thread only.

#include "app/Common/PopupLookButton.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace App {

class DevicePicker : public PopupLookButton {
public:
    struct Device {
        std::string id;
        std::string name;
        bool operator==(const Device&) const = default;
    };
    using Pick = std::function<void(const std::string& deviceID)>;

    DevicePicker(const PMPalette& palette, Look look, Pick pick, QWidget* parent = nullptr);

    // Shows `title` over `devices`, `inUse` checked.
    void offer(const QString& title, const std::vector<Device>& devices, const std::optional<std::string>& inUse);

    // Any list of values with an `id` and a `name` as the picker's devices.
    template <typename Options>
    static std::vector<Device> devicesOf(const Options& options) {
        std::vector<Device> devices;
        for (const auto& option : options) devices.push_back({option.id, option.name});
        return devices;
    }

private:
    void makeMenu();
    // The check mark on the device in use alone: a checkable item flips its own mark when it is picked.
    void markInUse();

    Pick pick_;
    std::vector<Device> devices_;
    std::optional<std::string> inUse_;
};

} // namespace App

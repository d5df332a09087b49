#pragma once

// Everything the recording popover shows, as one value. The recorder model builds a whole new value on every
// change and the popover's views read it; nothing changes a state in place.

#include "app/System/PermissionKind.h"
#include "app/System/SourceMode.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace App {

struct PopoverViewState {
    struct Banner {
        struct Updating {
            std::string version;
            double fraction = 0; // 0 … 1 filled; NaN equals nothing, as a number does
            bool operator==(const Updating&) const = default;
        };
        struct DiskWarn {
            std::string free; // already formatted for display
            bool operator==(const DiskWarn&) const = default;
        };
        struct DiskBlock {
            std::string free;
            bool operator==(const DiskBlock&) const = default;
        };
        struct None {
            bool operator==(const None&) const = default;
        };
        std::variant<Updating, DiskWarn, DiskBlock, None> value = None{};

        static Banner updating(std::string version, double fraction) {
            return {Updating{std::move(version), fraction}};
        }
        static Banner diskWarn(std::string free) { return {DiskWarn{std::move(free)}}; }
        static Banner diskBlock(std::string free) { return {DiskBlock{std::move(free)}}; }
        static Banner none() { return {}; }
        template <typename Case>
        const Case* as() const {
            return std::get_if<Case>(&value);
        }
        bool operator==(const Banner&) const = default;
    };

    struct PermissionRow {
        PermissionKind kind = PermissionKind::screen;
        PermissionState state = PermissionState::notDetermined;
        // "screen", "microphone" or "camera".
        std::string identity() const { return PermissionKinds::rawValue(kind); }
        bool operator==(const PermissionRow&) const = default;
    };

    struct DisplayTile {
        uint32_t id = 0;
        std::string name;
        bool isMain = false;
        bool isSelected = false;
        // The latest still of the display; null until one was taken.
        QImage thumbnail;
        bool isLive = false;
        // Two tiles are equal only when they share the very same picture (or both have none): a new still is a
        // change even with the same pixels.
        bool operator==(const DisplayTile& other) const {
            return id == other.id && name == other.name && isMain == other.isMain && isSelected == other.isSelected &&
                   isLive == other.isLive && thumbnail.isNull() == other.thumbnail.isNull() &&
                   (thumbnail.isNull() || thumbnail.cacheKey() == other.thumbnail.cacheKey());
        }
    };

    struct WindowRow {
        uint32_t id = 0;
        std::string title;
        std::string appName;
        bool isSelected = false;
        bool operator==(const WindowRow&) const = default;
    };

    struct MicOption {
        std::string id;
        std::string name;
        bool operator==(const MicOption&) const = default;
    };

    struct RecordButton {
        std::string title;
        bool enabled = false;
        bool isRecording = false;
        bool operator==(const RecordButton&) const = default;
    };

    Banner banner;
    SourceMode mode = SourceMode::display;
    bool showPermissions = false;
    std::vector<PermissionRow> permissions;
    bool showRestartCard = false;
    std::vector<DisplayTile> displays;
    std::vector<WindowRow> windows;
    bool micOn = false;
    bool systemAudioOn = false;
    bool cameraOn = false;
    std::string micDeviceName;
    std::vector<MicOption> micDevices;
    // The microphone in use (the chosen one, or the default input): its menu item carries the check mark.
    std::optional<std::string> selectedMicID;
    bool micNeedsPermission = false;
    double micLevel = 0;
    std::string cameraDeviceName;
    bool cameraPreviewActive = false;
    RecordButton record;
    std::string shortcutLabel;

    bool operator==(const PopoverViewState&) const = default;
};

} // namespace App

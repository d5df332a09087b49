#pragma once

// A screen-sharing session of the desktop's ScreenCast portal (org.freedesktop.portal.ScreenCast), the way a
// program records the screen of a Wayland desktop: the portal asks the user what to share (a monitor or a window)
// in the desktop's own dialog, then hands over a PipeWire stream of it.
//
// A restore token from an earlier session lets the portal share the same thing again without asking; the session
// asks for a new one that lasts until the user revokes it (persist mode 2, where the portal offers it) and
// `restoreToken()` tells it, for the caller to keep with the user's settings.
//
// The pointer comes as metadata beside the frames where the portal offers that, so the pictures stay free of it
// as on X11; otherwise it is drawn into the pictures.
//
// The session lasts as long as the object: the portal ends it when its private bus connection closes.
//
// Threads: construct, use and destroy it on one thread other than the main one (see PortalRequest).

#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Platform {

class ScreenCastPortalError : public ErrorOf<ScreenCastPortalError> {
public:
    enum class Kind { unavailable, cancelled, failed };
    ScreenCastPortalError(Kind kind, std::string message) : ErrorOf(std::move(message)), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class ScreenCastPortal {
public:
    enum class Source { monitor, window };
    struct Choice {
        Source source = Source::monitor;
        std::string restoreToken; // empty: the portal asks
    };
    struct Stream {
        uint32_t node = 0;
        // Where the shared monitor lies in the desktop's coordinates, and its size there, when the portal says.
        std::optional<int> x, y;
        std::optional<int> width, height;
        bool pointerAsMetadata = false;
    };

    // True when the portal is on the session bus and offers ScreenCast. Blocks for a round trip.
    static bool available();

    // Opens a session and starts sharing what the user picks (or what the token names). Throws
    // ScreenCastPortalError: unavailable (no portal, or it cannot share that kind of source), cancelled (the user
    // closed the dialog), failed.
    explicit ScreenCastPortal(Choice choice);
    ~ScreenCastPortal();
    ScreenCastPortal(const ScreenCastPortal&) = delete;
    ScreenCastPortal& operator=(const ScreenCastPortal&) = delete;

    const Stream& stream() const;
    // The token that shares the same source next time; empty when the portal gave none.
    const std::string& restoreToken() const;
    // A connection to the PipeWire server that carries the stream, for the caller to own. Throws
    // ScreenCastPortalError.
    UniqueFd openPipeWireRemote();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform

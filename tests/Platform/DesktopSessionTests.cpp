#include "Platform/desktop/DesktopSession.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopSession, TheSessionTypeDecidesAndAWaylandDisplayDecidesWhenItIsSilent) {
    struct Row {
        const char* type;
        const char* waylandDisplay;
        bool wayland;
    };
    const Row rows[] = {
        {"wayland", "wayland-0", true},
        {"wayland", "", true},       // a desktop that names no socket is Wayland still
        {"x11", "wayland-0", false}, // an X11 session that happens to run a nested compositor
        {"x11", "", false},
        {"", "wayland-1", true},
        {"", "", false},
        {"tty", "", false},
    };
    for (const Row& row : rows) {
        const Platform::DesktopSession session{row.type, row.waylandDisplay};
        EXPECT_EQ(session.isWayland(), row.wayland) << row.type << " / " << row.waylandDisplay;
    }
}

} // namespace

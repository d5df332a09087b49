#include "Platform/x11/X11Pointer.h"
#include "tests/support/PrivateXDisplay.h"

#include <gtest/gtest.h>

using Platform::Point;
using Platform::X11Pointer;

TEST(X11PointerEnv, ReadsThePositionAndButtonsThatXTestSets) {
    TestSupport::PrivateXDisplay display;
    X11Pointer pointer(display.name());

    ASSERT_EQ(display.run("xdotool", {"mousemove", "123", "456"}), 0);
    auto state = pointer.query();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->location, (Point{123, 456}));
    EXPECT_FALSE(state->leftDown);
    EXPECT_FALSE(state->rightDown);

    ASSERT_EQ(display.run("xdotool", {"mousedown", "3"}), 0);
    state = pointer.query();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->leftDown);
    EXPECT_TRUE(state->rightDown);

    ASSERT_EQ(display.run("xdotool", {"mouseup", "3", "mousedown", "1"}), 0);
    state = pointer.query();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->leftDown);
    EXPECT_FALSE(state->rightDown);
    display.run("xdotool", {"mouseup", "1"});
}

TEST(X11PointerEnv, NoServerIsAClearError) {
    try {
        X11Pointer pointer(":987654");
        FAIL() << "connected to a display that does not exist";
    } catch (const Platform::X11Error& error) {
        EXPECT_NE(std::string(error.what()).find(":987654"), std::string::npos) << error.what();
    }
}

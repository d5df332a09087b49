#pragma once

// Plain X windows filled with one colour, for tests that record the screen: on a connection of their own to a
// given display (a PrivateXDisplay, so nothing else on that screen changes). Every call waits until the server
// has done it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace TestSupport {

class TestWindows {
public:
    explicit TestWindows(const std::string& displayName);
    ~TestWindows();
    TestWindows(const TestWindows&) = delete;
    TestWindows& operator=(const TestWindows&) = delete;

    // Whether a window manager may give the window the keyboard focus; one that refuses it (a desktop's panel, a
    // band behind the window under test) never takes it from another.
    enum class Focus { taken, refused };

    // A mapped top-level window of that colour (0xRRGGBB), above the others; returns its id. Under a window manager
    // it shows only once the manager has put it in its frame, a moment later (`showsWhole`).
    uint32_t create(int x, int y, int width, int height, uint32_t rgb, Focus focus = Focus::taken);
    // Repaints the whole window in a new colour.
    void fill(uint32_t window, uint32_t rgb);
    // Moves the window's top-left corner to (x, y) of its parent.
    void move(uint32_t window, int x, int y);
    // Runs `changes` (calls of this object) with the server grabbed: no other client, such as a stream under test,
    // sees the screen between two of them.
    void together(const std::function<void()>& changes);
    void destroy(uint32_t window);
    // Whether the window is mapped and wholly inside the frame a window manager put it in: not so while the manager
    // animates minimising or restoring it (the frame shrunk to its title bar), when a take of it keeps its last
    // picture.
    bool showsWhole(uint32_t window);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace TestSupport

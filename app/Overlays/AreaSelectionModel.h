#pragma once

// The rectangle the user draws on one screen while choosing the area of a take, and every geometry rule for
// drawing, moving, resizing and nudging it. Each overlay window owns one; the overlay view feeds it the drags and
// draws from it, the controller nudges it from the arrow keys and reads the committed rectangle on confirming.
//
// Space: overlay points, origin at the screen's top-left corner, y down; the bounds are (0, 0, viewSize). The
// frame of the screen is kept in global points (y up) only for the hand-back. Nothing is rounded here.
//
// States: empty (no rect) → drawing (rect, not committed) → committed (rect of at least minSize when committed).
// Only a committed selection moves, resizes, nudges or confirms. Clipping a resized rectangle to the screen can
// leave a side shorter than minSize; it is grown back inside the screen, so every committed rectangle can be
// confirmed (`canConfirm()` still refuses one under minSize, for a screen smaller than minSize).
//
// Main thread only. `onChanged` runs after every change of `rect` or `isCommitted`.

#include "Platform/foundation/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace App {

enum class SelectionHandle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

inline constexpr std::array<SelectionHandle, 8> allSelectionHandles = {
    SelectionHandle::topLeft,     SelectionHandle::top,    SelectionHandle::topRight,   SelectionHandle::right,
    SelectionHandle::bottomRight, SelectionHandle::bottom, SelectionHandle::bottomLeft, SelectionHandle::left};

Platform::Point handleCenter(SelectionHandle handle, Platform::Rect r);
// `r` with the edges this handle moves shifted by `t`; a handle dragged past the opposite edge turns the rectangle
// over, and no side becomes shorter than `minSize`.
Platform::Rect resizedByHandle(SelectionHandle handle, Platform::Rect r, Platform::Size t, double minSize);

class AreaSelectionModel {
public:
    static constexpr double minSize = 16;

    AreaSelectionModel(Platform::Rect screenFrame, uint32_t displayID);

    const std::optional<Platform::Rect>& rect() const { return rect_; }
    bool isCommitted() const { return isCommitted_; }
    bool isDrawing() const { return drawing_; }
    Platform::Rect screenFrame() const { return screenFrame_; }
    Platform::Size viewSize() const { return viewSize_; }
    uint32_t displayID() const { return displayID_; }
    // A committed selection at least minSize on both sides.
    bool canConfirm() const;

    // Runs once per drawing drag, at its first change: the controller clears the other screens then.
    std::function<void()> onSelectionBegan;
    std::function<void()> onChanged;

    void updateDraw(Platform::Point start, Platform::Point current);
    void endDraw();
    // Translations are measured from the drag's start, so the anchor taken at its first change is what moves.
    void move(Platform::Size translation);
    void resize(SelectionHandle handle, Platform::Size translation);
    // Ends a move or resize drag.
    void endAdjusting();
    void nudge(double dx, double dy);
    void reset();

private:
    Platform::Rect clampedInside(Platform::Rect r) const;
    Platform::Rect clippedToBounds(Platform::Rect r) const;
    void publish(std::optional<Platform::Rect> rect, bool committed);

    std::optional<Platform::Rect> rect_;
    bool isCommitted_ = false;
    Platform::Rect screenFrame_;
    Platform::Size viewSize_;
    uint32_t displayID_ = 0;
    bool drawing_ = false;
    std::optional<Platform::Rect> moveAnchor_;
    std::optional<Platform::Rect> resizeAnchor_;
};

} // namespace App

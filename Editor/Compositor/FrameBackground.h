#pragma once

// The picture behind the video: a solid colour, a gradient of a preset, the wallpaper's gray stand-in (wallpaper
// images are not drawn into frames) or nothing.

#include "Editor/Look/BackgroundStyle.h"

#include <QImage>
#include <QSize>

namespace Editor::FrameBackground {

// A new Format_ARGB32_Premultiplied image of `size` (each side at least 1), top-left origin.
QImage make(const BackgroundStyle& style, QSize size);

// Whether every pixel of the background is the same, so blurring it changes nothing.
bool isUniform(const BackgroundStyle& style);

} // namespace Editor::FrameBackground

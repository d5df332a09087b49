#pragma once

// A Gaussian blur approximated by three successive box blurs per axis, whose cost does not grow with the radius.
// The radius is the Gaussian's standard deviation in pixels, the meaning the compositor's blur radii were tuned
// for (a blur of radius r reaches about 3 r pixels). Beyond the image's edges its edge pixels repeat, so a uniform
// image stays uniform and an edge is never darkened by the transparent outside.

#include <QImage>

namespace Editor::GaussianBlur {

// Blurs in place an image of Format_ARGB32_Premultiplied, Format_RGB32 or Format_Alpha8 (the premultiplied
// components are blurred, which is the correct form). A radius that is not above 0 (or not finite) leaves it; one
// above the image's larger side counts as that side.
void blur(QImage& image, double radius);

} // namespace Editor::GaussianBlur

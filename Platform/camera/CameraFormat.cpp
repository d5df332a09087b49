#include "Platform/camera/CameraFormat.h"

#include <algorithm>
#include <array>

namespace Platform {

namespace {

constexpr std::array preferenceOrder{CameraPixelFormat::mjpeg, CameraPixelFormat::yuyv, CameraPixelFormat::nv12,
                                     CameraPixelFormat::yuv420, CameraPixelFormat::uyvy};
constexpr CameraFrameSize fallbackBound{1280, 720};

bool onStep(int value, int minimum, int maximum, int step) {
    if (value < minimum || value > maximum) return false;
    return step <= 1 || (value - minimum) % step == 0;
}

int largestStepWithin(int bound, int minimum, int maximum, int step) {
    int top = std::min(bound, maximum);
    if (top < minimum) return minimum;
    int stride = std::max(step, 1);
    return minimum + (top - minimum) / stride * stride;
}

std::optional<CameraFormat> inFirstLayoutCovering(const std::vector<CameraFormatOffer>& offers, CameraFrameSize size) {
    for (CameraPixelFormat layout : preferenceOrder) {
        for (const CameraFormatOffer& offer : offers) {
            if (offer.pixelFormat == layout && offer.covers(size)) return CameraFormat{layout, size};
        }
    }
    return std::nullopt;
}

} // namespace

bool CameraFormatOffer::covers(CameraFrameSize size) const {
    return onStep(size.width, minSize.width, maxSize.width, step.width) &&
           onStep(size.height, minSize.height, maxSize.height, step.height);
}

CameraFrameSize CameraFormatOffer::sizeWithin(CameraFrameSize bound) const {
    return {largestStepWithin(bound.width, minSize.width, maxSize.width, step.width),
            largestStepWithin(bound.height, minSize.height, maxSize.height, step.height)};
}

std::optional<CameraFormat> chooseCameraFormat(const std::vector<CameraFormatOffer>& offers,
                                               std::optional<CameraFormat> active,
                                               std::optional<CameraFrameSize> wanted) {
    if (wanted) {
        if (auto format = inFirstLayoutCovering(offers, *wanted)) return format;
    }
    if (active) {
        bool activeOffered = std::any_of(offers.begin(), offers.end(), [&](const CameraFormatOffer& offer) {
            return offer.pixelFormat == active->pixelFormat && offer.covers(active->size);
        });
        if (activeOffered) return active;
        if (auto format = inFirstLayoutCovering(offers, active->size)) return format;
    }
    for (CameraPixelFormat layout : preferenceOrder) {
        for (const CameraFormatOffer& offer : offers) {
            if (offer.pixelFormat == layout) return CameraFormat{layout, offer.sizeWithin(fallbackBound)};
        }
    }
    return std::nullopt;
}

} // namespace Platform

#pragma once

#include <cstddef>
#include <functional>

namespace CaptureEngine {

// The output-size rule of a take. Output sides are even and at least 2 pixels; `p1080` fits the source inside a
// 1920 × 1080 box (in that orientation, also for a portrait source) without ever enlarging it. A small value type
// around the two cases, so the rule reads `resolution.fit(width, height)`; it converts to `Value` for switches and
// comparisons.
class CaptureResolution {
public:
    enum Value { native, p1080 };

    constexpr CaptureResolution(Value value = native) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // The factor applied to both sides: 1 for `native`; for `p1080` the smallest of 1, 1920 / width and
    // 1080 / height, where a side of 1 or less takes no part.
    double fit(double sourceWidth, double sourceHeight) const;

    // Halves, truncates toward zero and doubles, giving at least 2: 1921 → 1920, 3 → 2, 0.4 → 2. Expects a finite
    // value; one beyond the int range gives the largest even int.
    static int evenDown(double value);

    // The even output size of a source of this many pixels, and the fit factor it was scaled by.
    struct OutputSize {
        int width = 2;
        int height = 2;
        double fit = 1;
        bool operator==(const OutputSize&) const = default;
    };
    OutputSize outputSize(double pixelWidth, double pixelHeight) const;

    // Compared through the conversion to Value: `resolution == CaptureResolution::p1080`.

private:
    Value value_;
};

} // namespace CaptureEngine

template <>
struct std::hash<CaptureEngine::CaptureResolution> {
    size_t operator()(CaptureEngine::CaptureResolution resolution) const noexcept {
        return std::hash<int>()(static_cast<int>(CaptureEngine::CaptureResolution::Value(resolution)));
    }
};

#include "Editor/Look/VideoCropSelection.h"

#include "Editor/Foundation/JsonCases.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Editor {

using Platform::json;
using Platform::JsonReader;

namespace {

constexpr double minimumNormalizedSide = 0.0001;

// A pair stored as a two-element array, the form of a point or a size.
std::pair<double, double> readPair(const JsonReader& reader) {
    auto elements = reader.elements();
    if (elements.size() != 2) reader.fail(Platform::JsonError::Kind::wrongType, "expected two numbers");
    return {elements[0].number(), elements[1].number()};
}

Rect readRect(const JsonReader& reader) {
    auto elements = reader.elements();
    if (elements.size() != 2) reader.fail(Platform::JsonError::Kind::wrongType, "expected [[x, y], [width, height]]");
    auto [x, y] = readPair(elements[0]);
    auto [width, height] = readPair(elements[1]);
    return {x, y, width, height};
}

} // namespace

VideoCropSizing VideoCropSizing::fromJson(const JsonReader& reader) {
    auto [name, payload] = readSingleCase(reader, {"preset", "custom"});
    if (name == "preset") return preset(readRawValue<VideoExportResolution>(payload.at("_0")));
    return custom(payload.integer("width"), payload.integer("height"));
}

json VideoCropSizing::toJson() const {
    if (auto* preset = std::get_if<Preset>(&value))
        return caseObject("preset", unnamedPayload(rawValue(preset->resolution)));
    const auto& custom = std::get<Custom>(value);
    return caseObject("custom", json{{"width", custom.width}, {"height", custom.height}});
}

const VideoCropSelection& VideoCropSelection::fullFrame() {
    static const VideoCropSelection selection{clampedNormalizedRect({0, 0, 1, 1}),
                                              VideoCropSizing::preset(VideoExportResolution::source)};
    return selection;
}

Rect VideoCropSelection::clampedNormalizedRect(const Rect& rect) {
    for (double value : {rect.x, rect.y, rect.width, rect.height})
        if (!std::isfinite(value)) return {0, 0, 1, 1};
    Rect r = rect.standardized();
    double width = std::min(r.width > minimumNormalizedSide ? r.width : minimumNormalizedSide, 1.0);
    double height = std::min(r.height > minimumNormalizedSide ? r.height : minimumNormalizedSide, 1.0);
    double x = std::min(1 - width, r.x > 0 ? r.x : 0.0);
    double y = std::min(1 - height, r.y > 0 ? r.y : 0.0);
    return {x, y, width, height};
}

namespace {

constexpr double wholeFrameTolerance = 0.0001;
constexpr double minimumPixelSide = 8;

double usableSide(double value, double fallback) { return std::isfinite(value) && value > 0 ? value : fallback; }

Size usableFrameSize(Size size) { return {usableSide(size.width, 1920), usableSide(size.height, 1080)}; }

// The longer side of the largest picture the export's presets make of a usual recording (4K): a custom size may
// ask for this much of a smaller recording, as a portrait 1080 × 1920 of a small window does.
constexpr double largestPresetSide = 3840;

double evenSide(double value) {
    if (!std::isfinite(value)) return 2;
    return std::max(std::floor(std::max(value, 2.0) / 2) * 2, 2.0);
}

} // namespace

bool VideoCropSelection::coversWholeFrame() const {
    const Rect r = normalizedRect.standardized();
    // Written so that a NaN anywhere fails a comparison and so the test.
    return std::abs(r.x) < wholeFrameTolerance && std::abs(r.y) < wholeFrameTolerance &&
           std::abs(r.width - 1) < wholeFrameTolerance && std::abs(r.height - 1) < wholeFrameTolerance;
}

bool VideoCropSelection::isPassthrough() const {
    return coversWholeFrame() && sizing == VideoCropSizing::preset(VideoExportResolution::source);
}

VideoCropSizing VideoCropSizing::heldWithin(Size sourceSize) const {
    const auto* size = std::get_if<Custom>(&value);
    if (!size) return *this;
    Size frame = usableFrameSize(sourceSize);
    double longest = std::max({frame.width, frame.height, largestPresetSide});
    double asked = double(std::max(size->width, size->height));
    if (!(asked > longest)) return *this;
    double scale = longest / asked;
    return custom(std::int64_t(std::floor(double(size->width) * scale)),
                  std::int64_t(std::floor(double(size->height) * scale)));
}

Rect VideoCropSelection::pixelRect(Size sourceSize) const {
    Size frame = usableFrameSize(sourceSize);
    const Rect& r = normalizedRect;
    return {frame.width * r.minX(), frame.height * r.minY(), frame.width * std::abs(r.width),
            frame.height * std::abs(r.height)};
}

Rect VideoCropSelection::clampedPixelRect(const Rect& rect, Size frameSize) {
    Size frame = usableFrameSize(frameSize);
    for (double value : {rect.x, rect.y, rect.width, rect.height})
        if (!std::isfinite(value)) return {0, 0, frame.width, frame.height};
    Rect r = rect.standardized();
    double width = std::min(frame.width, std::max(r.width, std::min(frame.width, minimumPixelSide)));
    double height = std::min(frame.height, std::max(r.height, std::min(frame.height, minimumPixelSide)));
    double x = std::min(std::max(frame.width - width, 0.0), std::max(r.x, 0.0));
    double y = std::min(std::max(frame.height - height, 0.0), std::max(r.y, 0.0));
    return {x, y, width, height};
}

Size VideoCropGeometry::evenSize(Size size) { return {evenSide(size.width), evenSide(size.height)}; }

VideoCropSelection VideoCropSelection::fromJson(const JsonReader& reader) {
    return {readRect(reader.at("normalizedRect")), VideoCropSizing::fromJson(reader.at("sizing"))};
}

json VideoCropSelection::toJson() const {
    return {{"normalizedRect", json::array({json::array({normalizedRect.x, normalizedRect.y}),
                                            json::array({normalizedRect.width, normalizedRect.height})})},
            {"sizing", sizing.toJson()}};
}

} // namespace Editor

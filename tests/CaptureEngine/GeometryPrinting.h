#pragma once

// Readable failure messages for the geometry values.

#include "CaptureEngine/Screen/AreaCapture.h"
#include "CaptureEngine/Screen/WindowCapture.h"
#include "Platform/foundation/Geometry.h"

#include <ostream>

namespace Platform {
inline void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* out) { *out << s.width << " x " << s.height; }
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
} // namespace Platform

namespace CaptureEngine {
inline void PrintTo(const AreaCaptureGeometry& g, std::ostream* out) {
    *out << "source ";
    Platform::PrintTo(g.sourceRect, out);
    *out << " region ";
    Platform::PrintTo(g.telemetryRegion, out);
    *out << " output " << g.outputWidth << " x " << g.outputHeight;
}
inline void PrintTo(const WindowCaptureGeometry& g, std::ostream* out) {
    *out << "region ";
    Platform::PrintTo(g.telemetryRegion, out);
    *out << " output " << g.outputWidth << " x " << g.outputHeight;
}
inline void PrintTo(const CaptureArea& a, std::ostream* out) {
    *out << "area (" << a.x << ", " << a.y << ", " << a.width << ", " << a.height << ")";
}
} // namespace CaptureEngine

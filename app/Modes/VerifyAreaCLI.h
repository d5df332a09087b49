#pragma once

// "verify-area [display index]": proves that an area take records exactly the chosen part of a display. It takes
// the centre half of the display (by default the main one) as the area, screenshots the rectangle the capture will
// copy and a neighbouring rectangle of the same size, records 2.5 s of the area, pulls the frame at 1 s out of the
// take and passes when that frame is closer to the chosen rectangle than to the neighbour and its MSE is below
// 400. Writes its pictures and the take into "build/area".
//
// When the two screenshots are alike (a uniform screen), no frame can be closer to one than to the other: the run
// says that the screen cannot tell the crops apart and exits with `indistinguishableStatus`, neither PASS nor FAIL.
//
// Exit status: as "verify-display", and `indistinguishableStatus` for screens that prove nothing.

#include "Platform/foundation/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace App {

class VerifyAreaCLI {
public:
    static constexpr std::string_view word = "verify-area";
    static constexpr double threshold = 400.0;
    // Two references closer than this (grayscale MSE) show the same picture: a frame cannot choose between them.
    static constexpr double indistinguishableReferences = 1.0;
    static constexpr int indistinguishableStatus = 2;

    enum class Outcome { pass, fail, indistinguishable };

    static bool shouldRun(const std::vector<std::string>& arguments);
    static int run(const std::vector<std::string>& arguments);

    // The neighbour one crop up and to the left, clamped to the display; moved right by one width instead when
    // clamping lands it on the chosen crop.
    static Platform::Rect wrongCrop(const Platform::Rect& chosen);
    static bool passes(double mseChosen, double mseWrong) { return mseChosen < mseWrong && mseChosen < threshold; }
    // `mseReferences` is the error between the two screenshots themselves.
    static Outcome outcome(double mseChosen, double mseWrong, double mseReferences);
};

} // namespace App

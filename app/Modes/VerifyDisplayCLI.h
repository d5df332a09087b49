#pragma once

// "verify-display [display index]": proves that a display take records the chosen display and no other. With two
// or more displays it takes a reference screenshot of every display, records 2.5 s of the chosen one (by default
// the first that is not the main display), pulls the frame at 1 s out of the take and passes when the reference
// closest to that frame is the chosen display's own. Writes its pictures and the take into "build/rule12".
//
// Exit status: 0 PASS; 1 FAIL, fewer than two displays or an index out of range; 70 when the take, the frame or a
// screenshot failed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

namespace App {

class VerifyDisplayCLI {
public:
    static constexpr std::string_view word = "verify-display";

    static bool shouldRun(const std::vector<std::string>& arguments);
    static int run(const std::vector<std::string>& arguments);

    struct Reference {
        uint32_t displayID = 0;
        QImage image;
    };
    struct Match {
        uint32_t displayID = 0;
        size_t index = 0;
        double mse = 0;
    };
    // The MSE of `frame` against every reference, in their order.
    static std::vector<Match> matches(const QImage& frame, const std::vector<Reference>& references);
    // The smallest MSE; the earliest on equal values.
    static Match closest(const std::vector<Match>& matches);
};

} // namespace App

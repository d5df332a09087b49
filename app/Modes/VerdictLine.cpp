#include "app/Modes/VerdictLine.h"

#include <cstdio>

namespace App::VerdictLine {

void printStep(const std::string& mode, const std::string& detail, bool pass) {
    std::printf("%s: %s -> %s\n", mode.c_str(), detail.c_str(), pass ? "PASS" : "FAIL");
    std::fflush(stdout);
}

void printCheck(const std::string& name, bool pass, const std::string& detail) {
    std::printf("%s  %s  (%s)\n", pass ? "PASS" : "FAIL", name.c_str(), detail.c_str());
    std::fflush(stdout);
}

void printVerdict(const std::string& mode, const std::string& check, bool pass, const std::string& passed,
                  const std::string& failed) {
    std::printf("%s: %s %s\n", mode.c_str(), check.c_str(),
                (pass ? "PASS \u2713 \u2014 " + passed : "FAIL \u2717 \u2014 " + failed).c_str());
    std::fflush(stdout);
}

} // namespace App::VerdictLine

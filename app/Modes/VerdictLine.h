#pragma once

// The lines the proof and verify modes print for their checks, so every mode words PASS and FAIL alike. Each line
// goes to stdout and is flushed at once: a log shows every step as it ends, also when a later one hangs.

#include <string>

namespace App::VerdictLine {

// "<mode>: <detail> -> PASS", or FAIL.
void printStep(const std::string& mode, const std::string& detail, bool pass);

// "PASS  <name>  (<detail>)", or FAIL: the line of one named check of a run of several.
void printCheck(const std::string& name, bool pass, const std::string& detail);

// "<mode>: <check> PASS ✓ — <passed>", or "<mode>: <check> FAIL ✗ — <failed>".
void printVerdict(const std::string& mode, const std::string& check, bool pass, const std::string& passed,
                  const std::string& failed);

} // namespace App::VerdictLine

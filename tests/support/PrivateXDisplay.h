#pragma once

#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// An X server (Xvfb, 1920 × 1080) of the test's own, for tests that move the pointer, click or change root
// properties: on the shared test-env display those would disturb tests running beside them. Stopped when the
// value dies, which also puts DISPLAY back as it was. Throws std::runtime_error when Xvfb cannot start.
class PrivateXDisplay {
public:
    PrivateXDisplay();
    ~PrivateXDisplay();
    PrivateXDisplay(const PrivateXDisplay&) = delete;
    PrivateXDisplay& operator=(const PrivateXDisplay&) = delete;

    // ":N"
    const std::string& name() const { return name_; }

    // Runs a program with DISPLAY set to this display and waits for it; returns its exit status.
    int run(const std::string& program, const std::vector<std::string>& arguments) const;

private:
    int pid_ = -1;
    std::string name_;
    std::optional<std::string> displayBefore_;
};

} // namespace TestSupport

#pragma once

// A sine-wave source of its own on the test environment's sound server, with a name no other test uses, so a
// test may unplug it (unload its module) without disturbing tests that run at the same time. Removed when the
// value dies, unless the test already removed it.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

class PulseTestSource {
public:
    explicit PulseTestSource(int frequencyHz = 440);
    ~PulseTestSource();
    PulseTestSource(const PulseTestSource&) = delete;
    PulseTestSource& operator=(const PulseTestSource&) = delete;

    const std::string& id() const { return id_; }
    // Unplugs the source, as pulling out a USB microphone would.
    void remove();

private:
    std::string id_;
    std::string module_;
};

// Runs `pactl` with the arguments and returns what it printed; throws when it fails.
std::string pactl(const std::vector<std::string>& arguments);

// Polls `condition` until it holds or `timeout` passes; returns its last answer.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));

} // namespace TestSupport

#pragma once

// A microphone of its own on the test environment's sound server, with a name no other test uses, so a test may
// unplug it without disturbing tests that run at the same time. Removed when the value dies.
//
// It hears a steady sine tone in real time, like a real microphone: a tone played into a private null output,
// whose monitor is remapped into an ordinary source. (The server's own sine source renders two seconds at a time,
// which no real microphone does.)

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
    const std::string& name() const { return name_; }
    // Unplugs the microphone, as pulling out a USB microphone would.
    void remove();

private:
    void unloadAll();

    std::string id_;
    std::string name_;
    std::vector<std::string> modules_; // in the order they were loaded
};

// Runs `pactl` with the arguments and returns what it printed; throws when it fails.
std::string pactl(const std::vector<std::string>& arguments);

} // namespace TestSupport

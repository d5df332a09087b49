#pragma once

#include <filesystem>
#include <functional>

namespace TestSupport {

// A FIFO where a file is expected, for showing that what opens files from elsewhere never waits on one: opening a
// FIFO for reading blocks until a writer comes, which for a user's file is never.
class Fifo {
public:
    // Makes the FIFO; throws std::runtime_error when it cannot.
    explicit Fifo(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // Runs `attempt` on the calling thread. One still blocked on the FIFO after a few seconds is set free (a writer
    // comes and goes until the attempt ends), so the test fails rather than hangs. True when the attempt ended
    // without a writer. The attempt's own exception is rethrown.
    bool endsWithoutAWriter(const std::function<void()>& attempt) const;

private:
    std::filesystem::path path_;
};

} // namespace TestSupport

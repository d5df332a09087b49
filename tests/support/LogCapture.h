#pragma once

#include <QLoggingCategory>

#include <string>
#include <vector>

namespace TestSupport {

// The lines the program logged while the value lives, by category, under the filter `rules` (the test's own
// QT_LOGGING_RULES still wins). Each line is passed on to the handler before it, so a run still shows it. One at a
// time; lines may come from any thread.
class LogCapture {
public:
    explicit LogCapture(const char* rules);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines(const std::string& category) const;
};

} // namespace TestSupport

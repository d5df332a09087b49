#pragma once

// The browser of an application under test: its "xdg-open" only notes the page it was asked to open, for the test
// to read back. A child process finds it through the environment `addTo` gives it.

#include <QProcessEnvironment>
#include <QUrl>

#include <filesystem>

namespace TestSupport {

class FakeBrowser {
public:
    // Writes the browser into `folder`/bin; the page it is asked to open is noted in `folder`/opened.
    explicit FakeBrowser(const std::filesystem::path& folder);

    // Puts the browser first on the environment's PATH and tells it where to note the page.
    void addTo(QProcessEnvironment& environment) const;

    // The page it was asked to open, once it has been (polled for up to 30 s); empty when it never was.
    QUrl openedPage() const;

private:
    std::filesystem::path bin_;
    std::filesystem::path opened_;
};

} // namespace TestSupport

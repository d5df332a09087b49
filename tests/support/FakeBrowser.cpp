#include "tests/support/FakeBrowser.h"

#include "Platform/files/FileWriting.h"

#include <QThread>

#include <fstream>
#include <sstream>

namespace TestSupport {

FakeBrowser::FakeBrowser(const std::filesystem::path& folder) : bin_(folder / "bin"), opened_(folder / "opened") {
    std::filesystem::create_directories(bin_);
    Platform::writeAtomically(bin_ / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$PALLIMOR_OPENED\"\n");
    std::filesystem::permissions(bin_ / "xdg-open", std::filesystem::perms::owner_all);
}

void FakeBrowser::addTo(QProcessEnvironment& environment) const {
    environment.insert("PATH", QString::fromStdString(bin_.string()) + ":" + environment.value("PATH"));
    environment.insert("PALLIMOR_OPENED", QString::fromStdString(opened_.string()));
}

QUrl FakeBrowser::openedPage() const {
    for (int tries = 0; tries < 600; ++tries) {
        std::ifstream file(opened_);
        std::stringstream text;
        text << file.rdbuf();
        if (!text.str().empty()) return QUrl(QString::fromStdString(text.str()));
        QThread::msleep(50);
    }
    return {};
}

} // namespace TestSupport

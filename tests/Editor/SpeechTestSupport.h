#pragma once

// Sound fixtures for the speech suites, made on the spot: espeak-ng speaking a sentence, and the temporary folder
// of one test pointed at a fresh folder so that what the transcriber leaves there can be listed.

#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QtGlobal>

#include <filesystem>
#include <string>
#include <vector>

namespace SpeechTest {

// A voice and pace the installed recogniser follows well enough to show real words.
inline std::string speak(const std::string& text, const std::filesystem::path& wav) {
    return TestSupport::runTool(
        "espeak-ng", {"-v", "en-us+klatt2", "-s", "120", "-w", TestSupport::arg(wav), QString::fromStdString(text)});
}

// Points TMPDIR at a fresh folder for the life of the value.
class TemporaryFolderScope {
public:
    TemporaryFolderScope() : previous_(qgetenv("TMPDIR")), hadPrevious_(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", QByteArray::fromStdString(folder_.path().string()));
    }
    ~TemporaryFolderScope() {
        if (hadPrevious_)
            qputenv("TMPDIR", previous_);
        else
            qunsetenv("TMPDIR");
    }
    const std::filesystem::path& path() const { return folder_.path(); }

    // Names in the folder that begin with the given prefix.
    std::vector<std::string> entriesStartingWith(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            std::string name = entry.path().filename().string();
            if (name.starts_with(prefix)) names.push_back(name);
        }
        return names;
    }

private:
    TestSupport::TempDir folder_;
    QByteArray previous_;
    bool hadPrevious_;
};

// Word accuracy of a hypothesis against the reference sentence: 1 − (substitutions + deletions + insertions) /
// reference words, by the edit distance over lower-case words.
inline double wordAccuracy(const std::vector<std::string>& reference, const std::vector<std::string>& hypothesis) {
    std::vector<std::vector<std::size_t>> distance(reference.size() + 1,
                                                   std::vector<std::size_t>(hypothesis.size() + 1));
    for (std::size_t i = 0; i <= reference.size(); ++i) distance[i][0] = i;
    for (std::size_t j = 0; j <= hypothesis.size(); ++j) distance[0][j] = j;
    for (std::size_t i = 1; i <= reference.size(); ++i)
        for (std::size_t j = 1; j <= hypothesis.size(); ++j)
            distance[i][j] = std::min({distance[i - 1][j] + 1, distance[i][j - 1] + 1,
                                       distance[i - 1][j - 1] + (reference[i - 1] == hypothesis[j - 1] ? 0 : 1)});
    return 1.0 - double(distance[reference.size()][hypothesis.size()]) / double(reference.size());
}

} // namespace SpeechTest

// A new user's first export, in the real application: a take recorded with the shortcut opens in its editor, and a
// screen reader presses "Save to file", "Save…" and the save dialog's "Save", accepting every default. The dialog
// proposes the take's name in the videos folder; the export writes that new movie there, and the take's own files in
// the recordings folder stay as they were, byte for byte.

#include "tests/PallimorApp/ApplicationEnvFixture.h"
#include "tests/PallimorApp/ScreenReaderRun.h"
#include "tests/support/MediaProbe.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace fs = std::filesystem;
using ApplicationEnvSupport::ApplicationEnv;
using ApplicationEnvSupport::readScreen;
using ApplicationEnvSupport::waitUntil;

namespace {

// Each file of a folder by name, with its size and SHA-256.
std::map<std::string, std::pair<std::uintmax_t, std::string>> filesOf(const fs::path& folder) {
    std::map<std::string, std::pair<std::uintmax_t, std::string>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        QFile file(QString::fromStdString(entry.path().string()));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (file.open(QIODevice::ReadOnly)) hash.addData(&file);
        files[entry.path().filename().string()] = {fs::file_size(entry.path()), hash.result().toHex().toStdString()};
    }
    return files;
}

class FirstExportEnv : public ApplicationEnv {
protected:
    void SetUp() override {
        ApplicationEnv::SetUp();
        accessible = true;
    }
};

} // namespace

TEST_F(FirstExportEnv, AcceptingEveryDefaultWritesANewMovieAndLeavesTheTake) {
    const fs::path videos = temp / "home" / "Videos";
    const fs::path recordings = videos / "Pallimor";
    const std::optional<fs::path> marker = startATakeByShortcut();
    ASSERT_TRUE(marker) << application.readAllStandardError().toStdString();
    const fs::path take = fs::path(*marker).replace_extension(".mp4");
    // The take is under way once its first fragment is on the disk: a stop before that ends a take still starting.
    ASSERT_TRUE(waitUntil([&] { return fs::exists(take) && !TestSupport::boxesOfType(take, "moof").empty(); }))
        << "a fragment is written";
    xdotool({"key", "ctrl+shift+r"});
    ASSERT_TRUE(waitUntil([&] { return !fs::exists(*marker); })) << "the take finished";
    ASSERT_EQ(waitForOurWindows("Pallimor \u2014 " + take.stem().string(), 90'000).size(), 1u)
        << "the take opened in its editor: " << application.readAllStandardError().toStdString();
    const auto before = filesOf(recordings);

    const auto run = readScreen(environment(), {"!Save to file", "!Save\u2026", "!Save As > Save"});
    ASSERT_TRUE(run.completed) << run.output << application.readAllStandardError().toStdString();

    std::error_code ignored;
    const fs::path exported = videos / take.filename();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(exported); }, 120'000))
        << "the export wrote the proposed file: " << application.readAllStandardError().toStdString();
    const auto movie = TestSupport::probe(exported);
    EXPECT_TRUE(movie.opened) << movie.errors;
    EXPECT_FALSE(movie.streams.empty());
    const auto after = filesOf(recordings);
    EXPECT_EQ(after, before) << "the take's files are as they were";

    std::cout << "proposed and written: " << exported.string() << " (" << fs::file_size(exported, ignored)
              << " bytes)\n";
    for (const auto& [when, files] : {std::pair{"before", before}, std::pair{"after", after}})
        for (const auto& [name, file] : files)
            std::cout << "take " << when << ": " << name << " " << file.first << " bytes, sha256 " << file.second
                      << "\n";
}

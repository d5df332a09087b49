// The file the export's save dialog proposes: the recording's name in the first of its folders that is one, numbered
// past whatever stands there and past the project's own files, so that accepting it as it stands writes a new movie.
// A take's movie sits in the recordings folder under the very name an export of it proposes.

#include "Editor/Export/RunningExports.h"
#include "Editor/Export/VideoExportCancellationToken.h"
#include "app/Common/RecordingsLocation.h"
#include "app/Editor/Export/EditorExportPanel.h"
#include "app/Editor/Export/EditorExportProposal.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

TEST(EditorExportProposal, ProposesAFileThatIsNeitherThereNorTheProjects) {
    struct Row {
        const char* name;
        std::string fileName;
        // The folder of the last export, tried first: the recordings folder "Takes", the videos folder "Videos" (both
        // there, as is the take), or another ("Exports", there when the row makes it).
        const char* lastFolder;
        std::function<void(const fs::path&)> arrange;
        fs::path proposed; // under the temporary folder
    };
    auto file = [](const fs::path& path) { std::ofstream(path) << "taken"; };
    const std::string take = "Recording 2026-03-14T09-26-53Z";
    const Row rows[] = {
        {"nothing there", take + ".mp4", "Exports",
         [](const fs::path& temp) { fs::create_directories(temp / "Exports"); }, fs::path("Exports") / (take + ".mp4")},
        {"the last export's folder is gone: the videos folder", take + ".mp4", "Exports", [](const fs::path&) {},
         fs::path("Videos") / (take + ".mp4")},
        {"the last export went beside the take, whose own movie has the name", take + ".mp4", "Takes",
         [](const fs::path&) {}, fs::path("Takes") / (take + " 2.mp4")},
        {"earlier exports of the same name", take + ".mp4", "Videos",
         [&](const fs::path& temp) {
             file(temp / "Videos" / (take + ".mp4"));
             file(temp / "Videos" / (take + " 2.mp4"));
         },
         fs::path("Videos") / (take + " 3.mp4")},
        {"a link to nothing and a folder take a name too", "Demo.mp4", "Videos",
         [](const fs::path& temp) {
             fs::create_symlink(temp / "nowhere.mp4", temp / "Videos" / "Demo.mp4");
             fs::create_directory(temp / "Videos" / "Demo 2.mp4");
         },
         fs::path("Videos") / "Demo 3.mp4"},
        {"the take's folder reached through a link", take + ".mp4", "Exports",
         [](const fs::path& temp) { fs::create_directory_symlink(temp / "Takes", temp / "Exports"); },
         fs::path("Exports") / (take + " 2.mp4")},
        {"a name of the take's own files whatever its number: the next folder", take + ".source-clip.mp4", "Takes",
         [](const fs::path&) {}, fs::path("Videos") / (take + ".source-clip.mp4")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir temp;
        fs::create_directories(temp / "Takes");
        fs::create_directories(temp / "Videos");
        const fs::path recording = temp / "Takes" / (take + ".mp4");
        file(recording);
        file(temp / "Takes" / (take + ".cursor.json"));
        row.arrange(temp.path());
        const std::vector<fs::path> folders{temp / row.lastFolder, temp / "Videos", temp / "Home"};
        EXPECT_EQ(App::EditorExportProposal::make(folders, row.fileName, recording).file, temp / row.proposed);
    }
}

// Without a recording (a project that failed to open) only what stands in the folder counts; with no folder at all
// the dialog is handed the name in the last one.
TEST(EditorExportProposal, WithoutARecordingOrAFolder) {
    TestSupport::TempDir temp;
    std::ofstream(temp / "Demo.mp4") << "an earlier export";
    EXPECT_EQ(App::EditorExportProposal::make({temp.path()}, "Demo.mp4", std::nullopt).file, temp / "Demo 2.mp4");
    EXPECT_EQ(App::EditorExportProposal::make({temp / "gone", temp / "also gone"}, "Demo.mp4", std::nullopt).file,
              temp / "also gone" / "Demo.mp4");
}

// A file an export under way is writing has no name on the disk yet: a second export proposed meanwhile skips it
// all the same, and the name is proposed again once that export has ended.
TEST(EditorExportProposal, SkipsTheFileOfAnExportUnderWay) {
    TestSupport::TempDir temp;
    {
        const Editor::RunningExports::Hold first(std::make_shared<Editor::VideoExportCancellationToken>(),
                                                 temp / "Demo.mp4");
        EXPECT_EQ(App::EditorExportProposal::make({temp.path()}, "Demo.mp4", std::nullopt).file, temp / "Demo 2.mp4");
        const Editor::RunningExports::Hold second(std::make_shared<Editor::VideoExportCancellationToken>(),
                                                  temp / "." / "Demo 2.mp4");
        EXPECT_EQ(App::EditorExportProposal::make({temp.path()}, "Demo.mp4", std::nullopt).file, temp / "Demo 3.mp4");
    }
    EXPECT_EQ(App::EditorExportProposal::make({temp.path()}, "Demo.mp4", std::nullopt).file, temp / "Demo.mp4");
}

// Two save panels open at once (two editors of projects with one title) never propose one file: each proposal keeps
// its file from the others until it is let go, when the export has ended or the panel was cancelled.
TEST(EditorExportProposal, TwoPanelsOpenAtOnceProposeTwoFiles) {
    TestSupport::TempDir temp;
    auto first = App::EditorExportProposal::make({temp.path()}, "Demo.mp4", std::nullopt);
    EXPECT_EQ(first.file, temp / "Demo.mp4");
    {
        const auto second = App::EditorExportProposal::make({temp.path()}, "Demo.mp4", std::nullopt);
        EXPECT_EQ(second.file, temp / "Demo 2.mp4");
        EXPECT_EQ(App::EditorExportProposal::make({temp.path()}, "Demo.mp4", std::nullopt).file, temp / "Demo 3.mp4");
    }
    EXPECT_EQ(App::EditorExportProposal::make({temp.path()}, "Demo.mp4", std::nullopt).file, temp / "Demo 2.mp4");
    first.claim = {};
    EXPECT_EQ(App::EditorExportProposal::make({temp.path()}, "Demo.mp4", std::nullopt).file, temp / "Demo.mp4");
}

// A title longer than a file name holds is proposed cut at a whole character, its number and extension kept whole, so
// that the export it leads to can be saved.
TEST(EditorExportProposal, ALongTitleIsProposedWithinAFileNamesLength) {
    std::string accented;
    for (int i = 0; i < 240; ++i) accented += "\u00E9";
    struct Row {
        const char* name;
        std::string title;
        std::string proposed;
    };
    const Row rows[] = {
        {"300 letters", std::string(300, 'a'), std::string(249, 'a') + " 2.mp4"},
        {"240 two-byte letters", accented, accented.substr(0, 2 * 124) + " 2.mp4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir temp;
        const std::string fileName = App::EditorExportPanelState::fileNameFor(row.title);
        std::ofstream(temp / fileName) << "an earlier export";
        ASSERT_TRUE(std::filesystem::exists(temp / fileName));
        EXPECT_EQ(App::EditorExportProposal::make({temp.path()}, fileName, std::nullopt).file, temp / row.proposed);
    }
}

// A title holding what shows nothing (a byte-order mark, which a window drops from a name's start; a zero-width space)
// or a double quote (which a save dialog takes for the bounds of a name) wherever it stands: the name proposed is the
// clean one, numbered past the file of that name already there, and the dialog handed it shows that very name.
TEST(EditorExportProposal, ATitlesInvisibleCharactersNeverHideATakenName) {
    const std::pair<const char*, std::string> characters[] = {
        {"byte-order mark", "\uFEFF"},
        {"zero-width space", "\u200B"},
        {"zero-width joiner", "\u200D"},
        {"zero-width non-joiner", "\u200C"},
        {"word joiner", "\u2060"},
        {"line separator", "\u2028"},
        {"paragraph separator", "\u2029"},
        {"soft hyphen", "\u00AD"},
        {"Hangul filler", "\u3164"},
        {"invisible plus", "\u2064"},
        {"emoji presentation selector", "\uFE0F"},
        {"tag latin small letter a", "\U000E0061"},
        {"interlinear annotation anchor", "\uFFF9"},
    };
    struct Row {
        std::string name;
        std::string title;
        std::string clean; // the file already there
    };
    std::vector<Row> rows;
    for (const auto& [name, character] : characters) {
        rows.push_back({std::string(name) + " at the start", character + "victim", "victim.mp4"});
        rows.push_back({std::string(name) + " in the middle", "vic" + character + "tim", "victim.mp4"});
        rows.push_back({std::string(name) + " at the end", "victim" + character, "victim.mp4"});
    }
    rows.push_back({"double quotes", "say \"victim\"", "say 'victim'.mp4"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir temp;
        std::ofstream(temp / row.clean) << "the user's";
        const std::string fileName = App::EditorExportPanelState::fileNameFor(row.title);
        EXPECT_EQ(fileName, row.clean);
        const fs::path proposed = App::EditorExportProposal::make({temp.path()}, fileName, std::nullopt).file;
        EXPECT_EQ(proposed, temp / (fs::path(row.clean).stem().string() + " 2.mp4"));
        const std::string shown = QString::fromStdString(proposed.filename().string()).toStdString();
        EXPECT_EQ(shown, proposed.filename().string()) << "the dialog shows the name proposed";
    }
}

// The folders tried are the last export's, the videos folder and the home folder, each once: with none remembered, or
// one remembered that is the videos or the home folder, it is not tried twice.
TEST(EditorExportProposal, TriesEachFolderOnce) {
    const fs::path videos = App::RecordingsLocation::videosFolder();
    const fs::path home = QDir::homePath().toStdString();
    ASSERT_NE(videos, home);
    struct Row {
        const char* name;
        std::optional<fs::path> lastExportFolder;
        std::vector<fs::path> tried;
    };
    const Row rows[] = {
        {"none remembered", std::nullopt, {videos, home}},
        {"the videos folder", videos, {videos, home}},
        {"the home folder", home, {home, videos}},
        {"another", "/srv/exports", {"/srv/exports", videos, home}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(App::EditorExportProposal::folders(row.lastExportFolder), row.tried) << row.name;
}
